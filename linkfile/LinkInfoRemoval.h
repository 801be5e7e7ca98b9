#pragma once
// The one change the program makes to a shortcut file that the system's
// shell link object wrote: the removal of a LinkInfo whose only path is the
// target in the system's ANSI code page, where that code page could not hold
// the target's characters (they came out as "?"). Plain C++ over the file's
// bytes, so the decision runs and is tested in every build.
//
// Why: on a system whose code page is not 932, a run that reads the list as
// Shift-JIS hands the link object the Japanese texts in UTF-16. The object
// under Wine writes the ID list with the Unicode names, but the LinkInfo's
// local path only in the system's code page, "C:\???\??.exe", and no Unicode
// path; a shell that starts the shortcut resolves that path and fails. Without
// the LinkInfo (and its flag) the shell resolves the ID list, which names the
// target. A LinkInfo that holds a Unicode path, or whose ANSI path names the
// target, is kept.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace linkfile {

// How the system reads the LinkInfo's ANSI path: MultiByteToWideChar(CP_ACP)
// on Windows (platform::AnsiToUtf16).
using AnsiPathReader = std::function<std::u16string(std::string_view)>;

// The file `link` without its LinkInfo and with HasLinkInfo (0x2) cleared,
// every other byte as it was, when all of these hold:
// - the file's header, its ID list and its LinkInfo lie whole inside `link`,
//   and the ID list holds at least one item (the shell then has a target to
//   resolve without the LinkInfo);
// - the LinkInfo has a volume and a local path, and no Unicode local path;
// - its local path and common path suffix, read by `readAnsi`, are not
//   `target` (letters A-Z compared without regard to case, as Windows
//   compares paths), the target as the link object holds it in UTF-16.
// Nothing otherwise, also for a file this reader cannot follow (too short, a
// size that runs past the end, ForceNoLinkInfo set): such a file is the
// object's, and it is kept as written. Never reads outside `link`.
std::optional<std::string> WithoutLinkInfoNotNamingTarget(std::string_view link, std::u16string_view target,
                                                          const AnsiPathReader& readAnsi);

}  // namespace linkfile
