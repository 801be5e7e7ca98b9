#include "toolkit/TemporaryFolder.h"

#include <windows.h>

namespace toolkit {

namespace {

// A path as the system spells it in full: absolute, with long names where
// the items exist; as given where the system cannot tell.
std::wstring LongFullPath(const std::wstring& path) {
  std::wstring full(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length == 0) return path;
    if (length < full.size()) {
      full.resize(length);
      break;
    }
    full.resize(length);
  }
  std::wstring longForm(full.size() + 1, L'\0');
  for (;;) {
    const DWORD length = GetLongPathNameW(full.c_str(), longForm.data(), static_cast<DWORD>(longForm.size()));
    if (length == 0) return full;
    if (length < longForm.size()) {
      longForm.resize(length);
      return longForm;
    }
    longForm.resize(length);
  }
}

bool IsSeparator(wchar_t c) noexcept { return c == L'\\' || c == L'/'; }

}  // namespace

bool IsInFolder(std::wstring_view path, std::wstring_view folder) {
  while (!folder.empty() && IsSeparator(folder.back())) folder.remove_suffix(1);
  if (folder.empty() || path.size() < folder.size()) return false;
  if (path.size() > folder.size() && !IsSeparator(path[folder.size()])) return false;
  return CompareStringOrdinal(path.data(), static_cast<int>(folder.size()), folder.data(),
                              static_cast<int>(folder.size()), TRUE) == CSTR_EQUAL;
}

bool IsInTemporaryFolder(const std::wstring& path) {
  wchar_t temporary[MAX_PATH + 1] = {};
  const DWORD length = GetTempPathW(MAX_PATH + 1, temporary);
  if (length == 0 || length > MAX_PATH) return false;
  return IsInFolder(LongFullPath(path), LongFullPath(std::wstring(temporary, length)));
}

}  // namespace toolkit
