#pragma once
// The user's temporary folder: what Windows puts there may go at any time.
// Explorer runs a program double-clicked inside a zip from a copy in it
// (%TEMP%\Temp1_<zip name>\), so whatever that program writes beside itself
// goes with the copy.

#include <string>
#include <string_view>

namespace ui {

// `path` made absolute as the system does it (GetFullPathNameW), against the
// current folder for a relative one; as given where the system cannot.
std::wstring FullPath(const std::wstring& path);

// FullPath(path) with long names where its items exist (GetLongPathNameW),
// as the user knows it: the program may have been started by a short 8.3
// name (C:\PROGRA~1\...). Where the system cannot tell, the full path.
std::wstring LongFullPath(const std::wstring& path);

// Whether the folder `path` is the temporary folder (GetTempPathW) or lies
// inside it. Both are taken in their LongFullPath form first (GetTempPathW
// may give a short 8.3 name such as C:\Users\TANAKA~1\...).
bool IsInTemporaryFolder(const std::wstring& path);

// Whether `path` is `folder` or lies inside it, both full paths in one form,
// compared as Windows compares file names (platform::CompareFileNames) and
// only at a separator ("C:\Temp1" does not lie in "C:\Temp").
bool IsInFolder(std::wstring_view path, std::wstring_view folder);

}  // namespace ui
