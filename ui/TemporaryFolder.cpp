/*
 * Tests whether a path lies in the temporary folder by bringing both to one spelling, then
 * comparing a prefix. IsInTemporaryFolder passes each through LongFullPath, which builds on
 * FullPath, and hands the results to IsInFolder. Where a conversion fails, its input goes on
 * unchanged.
 */
#include "ui/TemporaryFolder.h"

#include <windows.h>

#include "platform/Platform.h"
#include "text/Wide.h"
#include "winapi/SystemPath.h"

namespace ui {

namespace {

bool IsSeparator(wchar_t c) noexcept { return c == L'\\' || c == L'/'; }

// `path` if the system gives nothing.
std::wstring OrGiven(std::wstring result, const std::wstring& path) { return result.empty() ? path : result; }

}  // namespace

std::wstring FullPath(const std::wstring& path) {
  return OrGiven(winapi::SystemPath([&path](wchar_t* buffer, unsigned long wcharCount) {
                   return GetFullPathNameW(path.c_str(), wcharCount, buffer, nullptr);
                 }),
                 path);
}

std::wstring LongFullPath(const std::wstring& path) {
  const std::wstring full = FullPath(path);
  // GetLongPathNameW fails for an item that doesn't exist; the absolute path then stands.
  return OrGiven(winapi::SystemPath([&full](wchar_t* buffer, unsigned long wcharCount) {
                   return GetLongPathNameW(full.c_str(), buffer, wcharCount);
                 }),
                 full);
}

bool IsInFolder(std::wstring_view path, std::wstring_view folder) {
  while (!folder.empty() && IsSeparator(folder.back())) folder.remove_suffix(1);
  // A folder of separators alone is empty by now and contains nothing.
  if (folder.empty() || path.size() < folder.size()) return false;
  // For "C:\Temp", 7 characters, path[7] must be a separator; equal lengths skip this.
  if (path.size() > folder.size() && !IsSeparator(path[folder.size()])) return false;
  return platform::CompareFileNames(text::FromWide(path.substr(0, folder.size())), text::FromWide(folder)) == 0;
}

bool IsInTemporaryFolder(const std::wstring& path) {
  const std::wstring temporary = winapi::SystemPath(
      [](wchar_t* buffer, unsigned long wcharCount) { return GetTempPathW(wcharCount, buffer); });
  return !temporary.empty() && IsInFolder(LongFullPath(path), LongFullPath(temporary));
}

}  // namespace ui
