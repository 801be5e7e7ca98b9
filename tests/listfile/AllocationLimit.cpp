/*
 * Replaces the global operator new and delete with versions over malloc and free that refuse
 * requests from a shared threshold on. A LargeAllocationsFail object sets the threshold and its
 * destructor lifts it.
 */
#include "tests/listfile/AllocationLimit.h"

#include <cstdlib>
#include <limits>
#include <new>

namespace {
// Initialised with a constant, so it is valid for allocations made during static initialisation.
// It applies to every thread.
std::size_t failingFrom = std::numeric_limits<std::size_t>::max();

void* Allocate(std::size_t bytes) {
  if (bytes >= failingFrom) throw std::bad_alloc();
  // malloc(0) may return null, but operator new has to return a pointer that is not null.
  void* const memory = std::malloc(bytes == 0 ? 1 : bytes);
  if (memory == nullptr) throw std::bad_alloc();
  return memory;
}

// The exception must end here: leaving a noexcept function would terminate the program.
void* AllocateOrNull(std::size_t bytes) noexcept {
  try {
    return Allocate(bytes);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
}  // namespace

namespace listfiletest {
LargeAllocationsFail::LargeAllocationsFail(std::size_t bytes) { failingFrom = bytes; }
// Removes the limit altogether; an outer object's limit does not come back.
LargeAllocationsFail::~LargeAllocationsFail() { failingFrom = std::numeric_limits<std::size_t>::max(); }
}  // namespace listfiletest

// Every form that allocates or frees with malloc's heap, so that each pair
// matches whichever form a caller uses.
void* operator new(std::size_t bytes) { return Allocate(bytes); }
void* operator new[](std::size_t bytes) { return Allocate(bytes); }
void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept { return AllocateOrNull(bytes); }
void* operator new[](std::size_t bytes, const std::nothrow_t&) noexcept { return AllocateOrNull(bytes); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
