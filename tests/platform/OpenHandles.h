#pragma once
// How many handles (Windows) or file descriptors (posix) the test process has
// open, to tell that a call let go of what it opened.

#include <cstddef>

namespace platformtest {

std::size_t OpenHandleCount();

}  // namespace platformtest
