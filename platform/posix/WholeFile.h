#pragma once
// Saving a file as a whole or not at all, for the posix shell link object.

#include <string>

namespace platform {

// Writes `bytes` to the host path `path` as a whole or not at all; true when
// it was written. A failure leaves an earlier file at `path` as it was and no
// other file behind. A file this process holds open as a ReadOnlyFile is not
// replaced, as Windows refuses to replace a file open without sharing.
bool SaveWholeFile(const std::string& path, const std::string& bytes);

}  // namespace platform
