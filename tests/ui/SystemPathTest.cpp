// The one loop for system calls that return a path: it grows the buffer
// until the path fits, whichever way the call says that it did not.

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/support/CaseNames.h"
#include "ui/TemporaryFolder.h"
#include "winapi/SystemPath.h"

namespace {

// How a call answers a buffer too small for its path.
enum class TooSmall { SaysWhatItNeeds, CutsAndSaysTheBuffersSize };

struct PathCase {
  const char* label;
  std::size_t pathLength;
  TooSmall tooSmall;
};

void PrintTo(const PathCase& c, std::ostream* out) { *out << c.label; }

class SystemPath : public testing::TestWithParam<PathCase> {};

TEST_P(SystemPath, GrowsTheBufferUntilThePathFits) {
  std::wstring path;
  for (std::size_t i = 0; i < GetParam().pathLength; ++i) path.push_back(static_cast<wchar_t>(L'a' + i % 26));
  int calls = 0;
  const std::wstring result = winapi::SystemPath([&](wchar_t* buffer, unsigned long wcharCount) -> unsigned long {
    ++calls;
    if (path.size() < wcharCount) {
      std::copy(path.begin(), path.end(), buffer);
      buffer[path.size()] = L'\0';
      return static_cast<unsigned long>(path.size());
    }
    if (GetParam().tooSmall == TooSmall::SaysWhatItNeeds) return static_cast<unsigned long>(path.size() + 1);
    std::copy_n(path.begin(), wcharCount - 1, buffer);
    buffer[wcharCount - 1] = L'\0';
    return wcharCount;
  });
  if (GetParam().pathLength >= 32768) {
    EXPECT_EQ(result, L"") << "longer than any path Windows has";
  } else {
    EXPECT_EQ(result, path);
  }
  EXPECT_LE(calls, 10);
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, SystemPath,
    testing::Values(PathCase{"empty", 0, TooSmall::SaysWhatItNeeds},
                    PathCase{"short", 20, TooSmall::SaysWhatItNeeds},
                    PathCase{"one short of the first buffer", 259, TooSmall::SaysWhatItNeeds},
                    PathCase{"as long as the first buffer", 260, TooSmall::SaysWhatItNeeds},
                    PathCase{"as long as the first buffer, cut", 260, TooSmall::CutsAndSaysTheBuffersSize},
                    PathCase{"long, told its need", 1000, TooSmall::SaysWhatItNeeds},
                    PathCase{"long, cut", 1000, TooSmall::CutsAndSaysTheBuffersSize},
                    PathCase{"the longest, cut", 32767, TooSmall::CutsAndSaysTheBuffersSize},
                    PathCase{"longer than any, told", 40000, TooSmall::SaysWhatItNeeds},
                    PathCase{"longer than any, cut", 40000, TooSmall::CutsAndSaysTheBuffersSize}),
    testsupport::LabelName());

TEST(SystemPath, AFailedCallGivesNothing) {
  EXPECT_EQ(winapi::SystemPath([](wchar_t*, unsigned long) -> unsigned long { return 0; }), L"");
}

// Through the system itself: a relative path that makes a full one longer
// than the first buffer.
TEST(SystemPath, MakesAFullPathLongerThanTheFirstBuffer) {
  const std::wstring name(300, L'n');
  const std::wstring full = ui::FullPath(L"x\\" + name);
  ASSERT_GT(full.size(), 302u);
  EXPECT_EQ(full.substr(full.size() - 302), L"x\\" + name);
  EXPECT_EQ(full[1], L':');
}

}  // namespace
