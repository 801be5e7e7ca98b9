#pragma once
// The Win32 edge: the program's UTF-16 texts as the wide strings that
// Windows' W functions take, and back. For the Windows build only, where
// wchar_t is a UTF-16 unit: these are the same units seen as another type.
// Every file that hands a text to Windows or takes one from it does so
// through these, and no other file deals in wide strings.

#include <string>
#include <string_view>

static_assert(sizeof(wchar_t) == sizeof(char16_t), "text/Wide.h is for Windows, where wchar_t is UTF-16");

namespace text {

// For a call that reads or fills a buffer of units in place.
inline const wchar_t* AsWide(const char16_t* units) noexcept { return reinterpret_cast<const wchar_t*>(units); }
inline wchar_t* AsWide(char16_t* units) noexcept { return reinterpret_cast<wchar_t*>(units); }
inline const char16_t* AsUtf16(const wchar_t* units) noexcept { return reinterpret_cast<const char16_t*>(units); }

// Copies, for the window layer's std::wstring texts.
inline std::wstring ToWide(std::u16string_view utf16) { return std::wstring(AsWide(utf16.data()), utf16.size()); }
inline std::u16string FromWide(std::wstring_view wide) { return std::u16string(AsUtf16(wide.data()), wide.size()); }

}  // namespace text
