/*
 * Decides whether a path lies in the system's temporary folder. Both paths are made full, then
 * given long names, so that an 8.3 spelling matches the long one, and are compared by prefix.
 */
#include "toolkit/TemporaryFolder.h"

#include <windows.h>

#include "platform/Platform.h"
#include "text/Wide.h"

namespace toolkit {

namespace {

// The same path with long names where its items exist; as given where the
// system cannot tell.
std::wstring LongPath(const std::wstring& path) {
  std::wstring longForm(path.size() + 1, L'\0');
  for (;;) {
    const DWORD length = GetLongPathNameW(path.c_str(), longForm.data(), static_cast<DWORD>(longForm.size()));
    if (length == 0) return path;
    // On success the length omits the closing zero; otherwise it is the size needed, zero
    // included, and the loop retries with that.
    if (length < longForm.size()) {
      longForm.resize(length);
      return longForm;
    }
    longForm.resize(length);
  }
}

bool IsSeparator(wchar_t c) noexcept { return c == L'\\' || c == L'/'; }

}  // namespace

std::wstring FullPath(const std::wstring& path) {
  std::wstring full(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length == 0) return path;
    if (length < full.size()) {
      full.resize(length);
      return full;
    }
    full.resize(length);
  }
}

bool IsInFolder(std::wstring_view path, std::wstring_view folder) {
  while (!folder.empty() && IsSeparator(folder.back())) folder.remove_suffix(1);
  if (folder.empty() || path.size() < folder.size()) return false;
  // The prefix must end at a separator: with folder "C:\Temp", "C:\Temp\a" passes, "C:\Tempo"
  // fails at its "o"; the folder itself counts as inside.
  if (path.size() > folder.size() && !IsSeparator(path[folder.size()])) return false;
  return platform::CompareFileNames(text::FromWide(path.substr(0, folder.size())), text::FromWide(folder)) == 0;
}

bool IsInTemporaryFolder(const std::wstring& path) {
  wchar_t temporary[MAX_PATH + 1] = {};
  const DWORD length = GetTempPathW(MAX_PATH + 1, temporary);
  // A length above MAX_PATH is a size needed, not a path written.
  if (length == 0 || length > MAX_PATH) return false;
  return IsInFolder(LongPath(FullPath(path)), LongPath(FullPath(std::wstring(temporary, length))));
}

}  // namespace toolkit
