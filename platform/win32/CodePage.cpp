/*
 * Converts between UTF-16 and the system's ANSI code page, or from a code page the caller names,
 * by asking Win32 for the output size first and then filling a string of that size.
 */
#include <windows.h>

#include <climits>

#include "platform/Platform.h"
#include "text/Wide.h"

namespace platform {

unsigned AnsiCodePage() { return GetACP(); }

bool IsLeadByte(unsigned char byte) { return IsDBCSLeadByte(byte) != FALSE; }

bool IsLeadByteIn(unsigned codePage, unsigned char byte) { return IsDBCSLeadByteEx(codePage, byte) != FALSE; }

std::u16string TextToUtf16(unsigned codePage, std::string_view text) {
  // Win32 takes the length as an int and fails on zero, so empty and oversized text both give an
  // empty string.
  if (text.empty() || text.size() > INT_MAX) return {};
  const int length = static_cast<int>(text.size());
  // The explicit length keeps a terminator out of the count: in CP932 the bytes 0x82 0xA0 give 1
  // unit.
  const int units = MultiByteToWideChar(codePage, 0, text.data(), length, nullptr, 0);
  if (units <= 0) return {};
  std::u16string out(static_cast<std::size_t>(units), u'\0');
  MultiByteToWideChar(codePage, 0, text.data(), length, text::AsWide(out.data()), units);
  return out;
}

std::u16string AnsiToUtf16(std::string_view ansi) { return TextToUtf16(CP_ACP, ansi); }

std::string Utf16ToAnsi(std::u16string_view utf16) {
  if (utf16.empty() || utf16.size() > INT_MAX / 2) return {};
  const wchar_t* wide = text::AsWide(utf16.data());
  const int length = static_cast<int>(utf16.size());
  // With these flags a character the code page lacks becomes a similar one or the system's default
  // character, and the caller is not told.
  const int bytes = WideCharToMultiByte(CP_ACP, 0, wide, length, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return {};
  std::string out(static_cast<std::size_t>(bytes), '\0');
  WideCharToMultiByte(CP_ACP, 0, wide, length, out.data(), bytes, nullptr, nullptr);
  return out;
}

}  // namespace platform
