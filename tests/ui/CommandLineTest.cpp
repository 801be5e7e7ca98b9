// The paths on the program's command line: each made full, and the system's
// argument block freed also when memory runs out on the way.

#include <windows.h>

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "tests/listfile/AllocationLimit.h"
#include "ui/CommandLine.h"
#include "ui/TemporaryFolder.h"

namespace {

// The bytes the process heap has handed out and not had back. The system's
// argument block comes from it (LocalAlloc); the program's own strings come
// from the C runtime's heap, so they do not count.
SIZE_T ProcessHeapBytesInUse() {
  const HANDLE heap = GetProcessHeap();
  SIZE_T bytes = 0;
  if (!HeapLock(heap)) return 0;
  PROCESS_HEAP_ENTRY entry{};
  while (HeapWalk(heap, &entry)) {
    if ((entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) != 0) bytes += entry.cbData;
  }
  HeapUnlock(heap);
  return bytes;
}

TEST(CommandLine, EveryArgumentAfterTheProgramIsMadeFull) {
  const std::vector<std::wstring> paths = ui::ListPathsIn(L"\"C:\\x\\qav2lnk.exe\" qav.dat \"C:\\リスト\\a b.dat\"");
  ASSERT_EQ(paths.size(), 2u);
  EXPECT_EQ(paths[0], ui::FullPath(L"qav.dat"));
  EXPECT_NE(paths[0], L"qav.dat");
  EXPECT_EQ(paths[1], L"C:\\リスト\\a b.dat");
  EXPECT_TRUE(ui::ListPathsIn(L"qav2lnk.exe").empty());
}

// A path too long for the memory that is left: the exception goes on, and
// the argument block goes back to the system each time (a block of a few
// kilobytes a call, 200 calls: a leak would stand out from the heap's noise).
TEST(CommandLine, MemoryRunningOutFreesTheArgumentBlock) {
  const std::wstring longPath(4000, L'a');
  const std::wstring commandLine = L"qav2lnk.exe " + longPath + L" " + longPath;
  constexpr int kCalls = 200;
  const SIZE_T before = ProcessHeapBytesInUse();
  ASSERT_GT(before, 0u);
  int thrown = 0;
  for (int i = 0; i < kCalls; ++i) {
    const listfiletest::LargeAllocationsFail noRoom(longPath.size());
    try {
      ui::ListPathsIn(commandLine.c_str());
    } catch (const std::bad_alloc&) {
      ++thrown;
    }
  }
  EXPECT_EQ(thrown, kCalls);
  const SIZE_T after = ProcessHeapBytesInUse();
  const SIZE_T blockBytes = commandLine.size() * 2 * sizeof(wchar_t);
  EXPECT_LT(after, before + blockBytes * kCalls / 10) << "before " << before << ", after " << after;
}

}  // namespace
