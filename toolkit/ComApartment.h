#pragma once
// The main thread's COM apartment, for the lifetime of the guard.

#include <windows.h>

namespace toolkit {

class TComApartment {
 public:
  // Enters a single-threaded apartment (CoInitialize). A failure is kept, not
  // thrown: the program runs on and only the shell link objects will fail.
  TComApartment() noexcept;
  ~TComApartment();
  TComApartment(const TComApartment&) = delete;
  TComApartment& operator=(const TComApartment&) = delete;

  HRESULT Result() const noexcept { return result_; }

 private:
  HRESULT result_;
};

}  // namespace toolkit
