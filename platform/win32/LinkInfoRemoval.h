#pragma once
// The Windows step of a save through IShellLinkW: the file the shell link
// object wrote is read back, and rewritten without its LinkInfo where that
// names the target only as "?"s of the system's code page
// (linkfile/LinkInfoRemoval.h says when).

#include <string>

namespace platform {

// Reads the shortcut file `path` and, where its LinkInfo does not name
// `target` (the object's own UTF-16 target), writes it again in place without
// that LinkInfo; a file that keeps it is left untouched. False when the file
// cannot be read or rewritten; each open is tried again while another program
// holds the file for a moment (RetriedWhileShared).
bool RemoveLinkInfoNotNamingTarget(const std::u16string& path, const std::u16string& target);

}  // namespace platform
