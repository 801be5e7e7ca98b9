#pragma once
// Allocations that fail on purpose in this test program: while a
// LargeAllocationsFail is alive, every allocation through operator new of at
// least its bytes throws std::bad_alloc, as on a system that has no room for
// it. The program's operator new and delete are replaced for this (in
// AllocationLimit.cpp); without a limit they allocate as usual.

#include <cstddef>

namespace listfiletest {

class LargeAllocationsFail {
 public:
  explicit LargeAllocationsFail(std::size_t bytes);
  ~LargeAllocationsFail();
  LargeAllocationsFail(const LargeAllocationsFail&) = delete;
  LargeAllocationsFail& operator=(const LargeAllocationsFail&) = delete;
};

}  // namespace listfiletest
