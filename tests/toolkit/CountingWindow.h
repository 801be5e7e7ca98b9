#pragma once
// A hidden window of the main thread that counts the messages posted to it:
// a test learns from its count that the thread has dispatched them.

#include <windows.h>

#include <atomic>

#include "tests/ui/WindowDriver.h"

namespace toolkittest {

class CountingWindow {
 public:
  static constexpr UINT kCounted = WM_APP + 7;
  CountingWindow() {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &Proc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"CountingWindow";
    RegisterClassW(&windowClass);  // a second registration fails, harmlessly
    window_ = CreateWindowExW(0, L"CountingWindow", L"", 0, 0, 0, 0, 0, nullptr, nullptr, GetModuleHandleW(nullptr),
                              nullptr);
  }
  ~CountingWindow() { DestroyWindow(window_); }
  CountingWindow(const CountingWindow&) = delete;
  CountingWindow& operator=(const CountingWindow&) = delete;

  HWND Handle() const { return window_; }
  static int Count() { return count_; }

  // Waits (from another thread) until everything posted to the window's
  // thread so far has been dispatched: what is posted after it comes after.
  bool WaitForWhatWasPosted() const {
    const int before = count_;
    PostMessageW(window_, kCounted, 0, 0);
    return guidriver::WaitUntil([&] { return count_ > before; });
  }

 private:
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kCounted) {
      ++count_;
      return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
  }
  static inline std::atomic<int> count_{0};
  HWND window_ = nullptr;
};

}  // namespace toolkittest
