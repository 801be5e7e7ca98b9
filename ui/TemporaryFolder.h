#pragma once
// The user's temporary folder, where Explorer runs a program double-clicked
// inside a zip (%TEMP%\Temp1_<zip name>\): what it writes beside itself goes.

#include <string>
#include <string_view>

namespace ui {

// `path` made absolute as the system does it (GetFullPathNameW), against the
// current folder for a relative one; as given where the system cannot.
std::wstring FullPath(const std::wstring& path);

// FullPath(path) with long names (GetLongPathNameW) where its items exist, as
// the user knows it, not the 8.3 name it may have been started by.
std::wstring LongFullPath(const std::wstring& path);

// Whether the folder `path` is the temporary folder (GetTempPathW) or lies
// inside it, both in their LongFullPath form (GetTempPathW may give 8.3 names).
bool IsInTemporaryFolder(const std::wstring& path);

// Whether `path` is `folder` or lies inside it, compared as Windows compares
// file names and only at a separator ("C:\Temp1" does not lie in "C:\Temp").
bool IsInFolder(std::wstring_view path, std::wstring_view folder);

}  // namespace ui
