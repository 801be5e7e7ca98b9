#pragma once
// A move-only owner of a handle whose "no handle" is INVALID_HANDLE_VALUE, as
// files and directory searches have, where a window's or a process's is NULL:
// an owner built on NULL would close INVALID_HANDLE_VALUE, or keep a search open.

#include <windows.h>

#include <utility>

namespace winapi {

template <BOOL(WINAPI* Close)(HANDLE)>
class InvalidIsNoHandle {
 public:
  explicit InvalidIsNoHandle(HANDLE handle) noexcept : handle_(handle) {}
  InvalidIsNoHandle(InvalidIsNoHandle&& other) noexcept
      : handle_(std::exchange(other.handle_, INVALID_HANDLE_VALUE)) {}
  InvalidIsNoHandle& operator=(InvalidIsNoHandle&&) = delete;
  InvalidIsNoHandle(const InvalidIsNoHandle&) = delete;
  InvalidIsNoHandle& operator=(const InvalidIsNoHandle&) = delete;
  ~InvalidIsNoHandle() {
    if (Valid()) Close(handle_);
  }

  bool Valid() const noexcept { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE Get() const noexcept { return handle_; }

 private:
  HANDLE handle_;
};

// CreateFileW's.
using UniqueFile = InvalidIsNoHandle<&CloseHandle>;
// FindFirstFileW's.
using UniqueSearch = InvalidIsNoHandle<&FindClose>;

}  // namespace winapi
