#pragma once
// Move-only owners for the window system's handles. Each owner closes its
// handle exactly once; a moved-from owner holds none.

#include <windows.h>

#include <utility>

namespace toolkit {

template <typename Traits>
class UniqueHandle {
 public:
  using pointer = typename Traits::pointer;

  UniqueHandle() noexcept = default;
  explicit UniqueHandle(pointer handle) noexcept : handle_(handle) {}
  UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.release()) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  ~UniqueHandle() { reset(); }

  pointer get() const noexcept { return handle_; }
  explicit operator bool() const noexcept { return handle_ != nullptr; }

  // Gives up ownership without closing.
  pointer release() noexcept { return std::exchange(handle_, nullptr); }

  // The slot is cleared before the old handle is closed: closing a window
  // re-enters the owner (WM_NCDESTROY), which must find it empty.
  void reset(pointer handle = nullptr) noexcept {
    pointer old = std::exchange(handle_, handle);
    if (old != nullptr) Traits::Close(old);
  }

 private:
  pointer handle_ = nullptr;
};

struct WindowTraits {
  using pointer = HWND;
  static void Close(HWND handle) noexcept { DestroyWindow(handle); }
};

struct FontTraits {
  using pointer = HFONT;
  static void Close(HFONT handle) noexcept { DeleteObject(handle); }
};

// For icons loaded without LR_SHARED, which the system does not release itself.
struct IconTraits {
  using pointer = HICON;
  static void Close(HICON handle) noexcept { DestroyIcon(handle); }
};

using UniqueWindow = UniqueHandle<WindowTraits>;
using UniqueFont = UniqueHandle<FontTraits>;
using UniqueIcon = UniqueHandle<IconTraits>;

}  // namespace toolkit
