#pragma once
// The bytes of a shortcut (.lnk) file, built from a shortcut's properties.
// Plain C++ with no call into the system: the two code-page services it needs
// are handed in, so the same writer runs in every build and in the tests.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace linkfile {

// The ANSI code page as the writer sees it: callers pass platform::AnsiToUtf16
// and platform::IsLeadByte, tests may pass their own.
struct AnsiCodePageFunctions {
  std::function<std::u16string(std::string_view)> ToUtf16;
  std::function<bool(unsigned char)> IsLeadByte;
  // True when every byte below 0x80 stands for the character of the same code,
  // as in the ANSI code pages of Windows (932 among them). The writer then
  // widens texts made only of such bytes itself, without ToUtf16: the same
  // bytes, written at the speed of a copy.
  bool AsciiIsItself = false;
};

// What one shortcut carries. Texts are ANSI bytes, each taken up to its first
// zero byte. A new shell link object starts with these defaults.
struct ShellLinkProperties {
  std::string Path;
  std::string Arguments;
  std::string WorkingDirectory;
  std::string IconFile;
  std::int32_t IconIndex = 0;
  std::uint32_t ShowCommand = 1;  // SW_SHOWNORMAL: a normal window
};

// The longest text the file can count (its count field has 16 bits), in UTF-16
// code units. Longer texts are cut there, never inside a surrogate pair.
inline constexpr std::size_t kMaxLinkTextUnits = 0xFFFF;

// The whole file for `properties`.
std::string SerializeShellLink(const ShellLinkProperties& properties, const AnsiCodePageFunctions& codePage);

}  // namespace linkfile
