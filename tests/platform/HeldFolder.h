#pragma once
// Whether this process still holds a folder open (a search of its files, a
// descriptor), to tell that a call let go of what it opened.

#include <string>

namespace platformtest {

// Windows: the folder cannot be opened without sharing. posix: one of the
// process's descriptors is the folder.
bool FolderIsHeld(const std::u16string& path);

}  // namespace platformtest
