// The tests' entry in the Windows build: the thread enters a single-threaded
// COM apartment first, as the program's main thread does, so that every test
// can create the shell's link objects. A program run in another locale for
// its tests (QAV2LNK_EXPECTED_ANSI_CODE_PAGE) first makes sure it got that
// locale's code page: on any other its tests would prove nothing.
#include <windows.h>
#include <objbase.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
  if (const char* expected = std::getenv("QAV2LNK_EXPECTED_ANSI_CODE_PAGE"); expected != nullptr && *expected != '\0') {
    if (std::to_string(GetACP()) != expected) {
      std::fprintf(stderr, "the tests expect the ANSI code page %s, and run on %u\n", expected, GetACP());
      return 1;
    }
  }
  const HRESULT com = CoInitialize(nullptr);
  testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  // Only a successful CoInitialize (S_OK or S_FALSE) is balanced.
  if (SUCCEEDED(com)) CoUninitialize();
  return result;
}
