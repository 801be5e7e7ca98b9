#include "platform/win32/LinkInfoRemoval.h"

#include <windows.h>

#include <optional>
#include <string>

#include "linkfile/LinkInfoRemoval.h"
#include "platform/Platform.h"
#include "platform/win32/SharedFileSteps.h"
#include "text/Wide.h"
#include "winapi/FileHandle.h"

namespace platform {

namespace {

// A shell link object writes a few hundred bytes; its longest file, five
// texts of 0xFFFF UTF-16 units, stays far below this. A larger file is no
// shortcut the object wrote.
constexpr LONGLONG kLargestLinkFile = 16 * 1024 * 1024;

std::optional<std::string> ReadWhole(const std::u16string& path) {
  std::optional<std::string> bytes;
  const bool read = RetriedWhileShared([&] {
    const winapi::UniqueFile file(CreateFileW(text::AsWide(path.c_str()), GENERIC_READ,
                                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                              FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.Valid()) return false;
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.Get(), &size)) return false;
    if (size.QuadPart > kLargestLinkFile) {
      SetLastError(ERROR_FILE_TOO_LARGE);  // not a sharing violation: not tried again
      return false;
    }
    std::string content(static_cast<std::size_t>(size.QuadPart), '\0');
    DWORD got = 0;
    if (!ReadFile(file.Get(), content.data(), static_cast<DWORD>(content.size()), &got, nullptr) ||
        got != content.size()) {
      return false;
    }
    bytes = std::move(content);
    return true;
  });
  return read ? bytes : std::nullopt;
}

bool WriteWhole(const std::u16string& path, const std::string& bytes) {
  return RetriedWhileShared([&] {
    // No sharing while it is rewritten: nobody reads half of it.
    const winapi::UniqueFile file(CreateFileW(text::AsWide(path.c_str()), GENERIC_WRITE, 0, nullptr,
                                              TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.Valid()) return false;
    DWORD written = 0;
    return WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) != FALSE &&
           written == bytes.size();
  });
}

}  // namespace

bool RemoveLinkInfoNotNamingTarget(const std::u16string& path, const std::u16string& target) {
  const std::optional<std::string> written = ReadWhole(path);
  if (!written) return false;
  const std::optional<std::string> without = linkfile::WithoutLinkInfoNotNamingTarget(
      *written, target, [](std::string_view ansi) { return AnsiToUtf16(ansi); });
  return !without || WriteWhole(path, *without);
}

}  // namespace platform
