// The tests' entry in the Windows build: the thread enters a single-threaded
// COM apartment first, as the program's main thread does, so that every test
// can create the shell's link objects.
#include <objbase.h>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
  const HRESULT com = CoInitialize(nullptr);
  testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  // Only a successful CoInitialize (S_OK or S_FALSE) is balanced.
  if (SUCCEEDED(com)) CoUninitialize();
  return result;
}
