#pragma once
// A move-only owner of one COM reference. Part of winapi/, the pieces of
// Windows plumbing that both the window layer (toolkit/) and the platform
// layer's Windows side (platform/win32/) include: no program logic, no text.

#include <utility>

namespace winapi {

// Releases its reference at the end of its life; moving hands it on.
template <typename T>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(ComPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  ComPtr& operator=(ComPtr&& other) noexcept {
    if (this != &other) {
      Reset();
      p_ = std::exchange(other.p_, nullptr);
    }
    return *this;
  }
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  ~ComPtr() { Reset(); }

  T* operator->() const { return p_; }
  T* Get() const { return p_; }
  // The slot for a call that hands out a new reference; the old one goes first.
  void** Put() {
    Reset();
    return reinterpret_cast<void**>(&p_);
  }
  void Reset() {
    if (p_ != nullptr) std::exchange(p_, nullptr)->Release();
  }

 private:
  T* p_ = nullptr;
};

}  // namespace winapi
