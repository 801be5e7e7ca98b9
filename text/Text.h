#pragma once
// The program's texts, their kinds and conversions: plain C++, the same in
// every build, used by the product, the tests, the benchmarks and the fuzzers.
//
// Texts of the list file (names, targets, arguments, folders) are ANSI bytes,
// AnsiText, kept as the launcher wrote them. Every other text (paths,
// messages) is UTF-16, std::u16string; it becomes a std::wstring or wchar_t*
// only where a Win32 call takes it, through text/Wide.h.
//
// Program paths are UTF-16 with "\\" separators (Windows' own form). A native
// path is what a posix file system takes: UTF-8 with "/". Under Wine the
// Unix file system is drive Z:.

#include <string>
#include <string_view>

namespace text {

// Bytes of the ANSI code page (Shift-JIS on the systems the program serves),
// as the list file holds them; a double-byte character's second byte may be
// 0x5C, the byte of "\".
using AnsiText = std::string;
using AnsiView = std::string_view;

// Invalid UTF-8 sequences become U+FFFD.
std::u16string Utf8ToUtf16(std::string_view utf8);
// Unpaired surrogates become U+FFFD.
std::string Utf16ToUtf8(std::u16string_view utf16);

// The native form of a program path, taken up to a zero unit as the system
// would: UTF-8 with "/" for "\\".
std::string NativePathOf(std::u16string_view programPath);
// The program's form of a native path: UTF-16 with "\\" for "/".
std::u16string ProgramPathOfNative(std::string_view nativePath);
// The path by which a program under Wine reaches the Unix path `unixPath`:
// drive Z: and the program's form.
std::u16string WinePathOfUnixPath(std::string_view unixPath);

}  // namespace text
