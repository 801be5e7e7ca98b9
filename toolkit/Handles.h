#pragma once
// Move-only owners for the window system's handles: each closes its handle
// exactly once. std::unique_ptr clears its slot before it closes the old
// handle, which matters for a window: destroying it re-enters its owner
// (WM_NCDESTROY), which must find the slot empty.

#include <windows.h>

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

}  // namespace toolkit
