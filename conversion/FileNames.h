#pragma once
// The naming rules of a conversion run: the output root, each shortcut's base
// name, and safe path components. All texts are ANSI (Shift-JIS) bytes: "\" is
// a separator only where it is not the second byte of a double-byte character.

#include <string>
#include <string_view>

#include "conversion/ConvertList.h"
#include "listfile/ListReader.h"

// The folder part of the program path `path`: everything before its last "\"
// or ":", keeping that "\" only where it follows ":" or another "\" (a drive's
// root: C:\), and keeping a ":" (C:x.exe gives C:). Empty when `path` has
// neither. UTF-16, so no second byte can pass for a separator.
std::u16string FolderPart(std::u16string_view path);

// What follows the last "\" or ":" of `path`; the whole of `path` without them.
std::string_view FileNamePart(std::string_view path);

// `fileName` without the part from its last "." on; unchanged without a ".".
std::string_view WithoutExtension(std::string_view fileName);

// The shortcut's base name: the first non-empty of the two name fields in the
// order of `preference`, else the file-name part of the item's path without
// its extension. A text of blanks counts as a name; empty means zero bytes.
std::string ChooseBaseName(const TItemRecord& item, TNamePreference preference);

// The longest file or folder name Windows takes, in UTF-16 units.
inline constexpr std::size_t kMaxNameUnits = 255;

// `name` made into one folder name that Windows makes as it is and that stays
// where it is put: cut at its first zero byte (the system would stop reading
// there anyway); every character a file name cannot hold (< > : " / \ | ? *
// and the control bytes 1 to 31, each where it is a character of its own, so
// 表 and ソ keep their 0x5C second byte) and every lead byte without its second
// byte replaced by "_"; a device name of Windows (NUL, COM1.x, ...) gets a "_"
// in front; cut to kMaxNameUnits, never inside a double-byte character; then
// trailing dots and spaces replaced by "_", since Windows would drop them and
// make another folder than the one the shortcuts are saved into (this also
// turns "." and ".." into "_" and "__"). Everything else stays as it is.
std::string SafeFolderName(std::string_view name);

// `name` made into a shortcut's base name by the same rules, except that dots
// and blanks stay as they are: ".lnk" always follows, so "..", "   " and "Ver."
// give the sound names "...lnk", "   .lnk" and "Ver..lnk". Cut to at most
// `maxUnits` UTF-16 units, never inside a double-byte character.
std::string SafeBaseName(std::string_view name, std::size_t maxUnits);

// The number of UTF-16 units `ansi` takes once converted: one per character,
// a double-byte character of CP932 being one unit.
std::size_t Utf16UnitCount(std::string_view ansi);
