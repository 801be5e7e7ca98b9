#pragma once
// Owners for the window system's handles and the thread's COM apartment.
// std::unique_ptr clears its slot before it closes the old handle, which
// matters for a window: destroying it re-enters its owner (WM_NCDESTROY),
// which must find the slot empty.

#include <windows.h>
#include <objbase.h>

#include <memory>
#include <type_traits>

namespace toolkit {

template <typename Handle, auto Close>
struct HandleCloser {
  void operator()(Handle handle) const noexcept { Close(handle); }
};

template <typename Handle, auto Close>
using UniqueHandle = std::unique_ptr<std::remove_pointer_t<Handle>, HandleCloser<Handle, Close>>;

using UniqueWindow = UniqueHandle<HWND, &DestroyWindow>;
using UniqueFont = UniqueHandle<HFONT, &DeleteObject>;
// For icons loaded without LR_SHARED, which the system does not release itself.
using UniqueIcon = UniqueHandle<HICON, &DestroyIcon>;

// The thread's COM apartment for the guard's lifetime. A failure to enter it
// is kept, not thrown: only the shell's objects will fail. Every successful
// CoInitialize (S_FALSE included) needs its CoUninitialize, a failed one not.
class TComApartment {
 public:
  TComApartment() noexcept : result_(CoInitialize(nullptr)) {}
  ~TComApartment() {
    if (SUCCEEDED(result_)) CoUninitialize();
  }
  TComApartment(const TComApartment&) = delete;
  TComApartment& operator=(const TComApartment&) = delete;

 private:
  HRESULT result_;
};

}  // namespace toolkit
