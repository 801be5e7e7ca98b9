#include <windows.h>

#include <climits>

#include "errors/Error.h"
#include "platform/Platform.h"
#include "text/Wide.h"
#include "winapi/SystemPath.h"

namespace platform {

namespace {
// CreateFile's "no handle" is INVALID_HANDLE_VALUE, not NULL: the class's
// kNoHandle is its value.
static_assert(sizeof(std::intptr_t) == sizeof(HANDLE));

HANDLE AsHandle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }
}  // namespace

ReadOnlyFile ReadOnlyFile::Open(const std::u16string& path) {
  // Share mode 0: while the list is being read nobody else may open it, and a
  // list that another program holds open cannot be opened here.
  HANDLE file = CreateFileW(text::AsWide(path.c_str()), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) throw errors::FileOpenError(path);
  return ReadOnlyFile(reinterpret_cast<std::intptr_t>(file), path);
}

void ReadOnlyFile::Close() noexcept {
  if (handle_ != kNoHandle) CloseHandle(AsHandle(handle_));
  handle_ = kNoHandle;
}

std::int64_t ReadOnlyFile::Size() const {
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(AsHandle(handle_), &size)) throw errors::FileSizeError(path_);
  return size.QuadPart;
}

std::size_t ReadOnlyFile::ReadAt(std::int64_t offset, void* buffer, std::size_t byteCount) const {
  std::size_t done = 0;
  auto* out = static_cast<char*>(buffer);
  while (done < byteCount) {
    LARGE_INTEGER at{};
    at.QuadPart = offset + static_cast<std::int64_t>(done);
    if (!SetFilePointerEx(AsHandle(handle_), at, nullptr, FILE_BEGIN)) throw errors::FileReadError(path_);
    const std::size_t left = byteCount - done;
    const DWORD want = left > 0x40000000u ? 0x40000000u : static_cast<DWORD>(left);
    DWORD got = 0;
    if (!ReadFile(AsHandle(handle_), out + done, want, &got, nullptr)) throw errors::FileReadError(path_);
    if (got == 0) break;
    done += got;
  }
  return done;
}

std::u16string ExecutablePath() {
  return text::FromWide(winapi::SystemPath(
      [](wchar_t* buffer, unsigned long wcharCount) { return GetModuleFileNameW(nullptr, buffer, wcharCount); }));
}

bool SetCurrentFolder(const std::u16string& path) { return SetCurrentDirectoryW(text::AsWide(path.c_str())) != FALSE; }

bool CreateFolder(const std::u16string& path) { return CreateDirectoryW(text::AsWide(path.c_str()), nullptr) != FALSE; }

int CompareFileNames(std::u16string_view a, std::u16string_view b) {
  // Names longer than an int can count are no file names; compare what fits.
  const auto count = [](std::u16string_view text) {
    return static_cast<int>(text.size() < INT_MAX ? text.size() : INT_MAX);
  };
  // An empty view may have no characters at all (a null pointer), which the
  // system refuses as a parameter.
  const auto characters = [](std::u16string_view text) {
    return text.empty() ? L"" : text::AsWide(text.data());
  };
  const int result = CompareStringOrdinal(characters(a), count(a), characters(b), count(b), TRUE);
  // CSTR_LESS_THAN, CSTR_EQUAL, CSTR_GREATER_THAN are 1, 2, 3; 0 is a
  // failure, which must still give an order (a name set relies on one):
  // the units' own, so that a pair the system would not compare is ordered
  // the same way in both directions.
  if (result == 0) return a < b ? -1 : (b < a ? 1 : 0);
  return result - CSTR_EQUAL;
}

}  // namespace platform
