#pragma once
// The naming rules of a conversion run: the output root, each shortcut's base
// name, and safe path components. All texts are ANSI (Shift-JIS) bytes: "\" is
// a separator only where it is not the second byte of a double-byte character.

#include <string>
#include <string_view>

#include "conversion/ConvertList.h"
#include "listfile/ListReader.h"

// The folder part of `path`: everything before its last "\" or ":", keeping
// that "\" only where it follows ":" or another "\" (a drive's root: C:\),
// and keeping a ":" (C:x.exe gives C:). Empty when `path` has neither.
std::string FolderPart(std::string_view path);

// What follows the last "\" or ":" of `path`; the whole of `path` without them.
std::string_view FileNamePart(std::string_view path);

// `fileName` without the part from its last "." on; unchanged without a ".".
std::string_view WithoutExtension(std::string_view fileName);

// The shortcut's base name: the first non-empty of the two name fields in the
// order of `preference`, else the file-name part of the item's path without
// its extension. A text of blanks counts as a name; empty means zero bytes.
std::string ChooseBaseName(const TItemRecord& item, TNamePreference preference);

// `name` made into one path component that stays where it is put: cut at its
// first zero byte (the platform would stop reading there anyway); every real
// "\", every "/", every ":" and every lead byte without its second byte
// replaced by "_"; a name made only of dots and spaces ("..", ". .") has each
// of its characters replaced by "_"; a device name of Windows (NUL, COM1.x,
// ...) gets a "_" in front. Everything else stays as it is.
std::string SafePathComponent(std::string_view name);
