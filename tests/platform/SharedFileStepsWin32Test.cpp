// The save's flush and rename when another program holds the new file, as a
// virus scanner or the search indexer does for a moment after it appears.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win32/SharedFileSteps.h"
#include "tests/support/CaseNames.h"
#include "tests/support/TempFolder.h"
#include "text/Wide.h"

namespace {

using testsupport::TempFolder;

// A reader's handle on the file at `path`, with the given sharing.
class HeldFile {
 public:
  HeldFile(const std::u16string& path, DWORD sharing)
      : handle_(CreateFileW(text::AsWide(path.c_str()), GENERIC_READ, sharing, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr)) {}
  ~HeldFile() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;
  bool Held() const { return handle_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE handle_;
};

constexpr DWORD kFullSharing = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

TEST(SharedFileSteps, AReaderThatSharesTheNewFileKeepsNeitherTheFlushNorTheReplaceFromIt) {
  TempFolder folder;
  const std::u16string written = folder.Path() + u"\\.qav2lnk-4-0.tmp";
  const std::u16string shortcut = folder.Path() + u"\\calc.lnk";
  testsupport::WriteFileBytes(written, "the new shortcut");
  testsupport::WriteFileBytes(shortcut, "the old shortcut");
  HeldFile reader(written, kFullSharing);
  ASSERT_TRUE(reader.Held());

  EXPECT_TRUE(platform::FlushFileAt(written));
  EXPECT_TRUE(platform::ReplaceFileAt(written, shortcut));
  EXPECT_EQ(testsupport::ReadFileBytes(shortcut), "the new shortcut");
}

TEST(SharedFileSteps, AFileThatIsNotThereIsNotFlushed) {
  TempFolder folder;
  EXPECT_FALSE(platform::FlushFileAt(folder.Path() + u"\\nosuch.tmp"));
}

// ---- The retries ------------------------------------------------------------

struct RetryCase {
  const char* label;
  std::vector<DWORD> failures;  // the error of each failed attempt, in order; then it succeeds
  bool succeeds;
  std::vector<DWORD> pauses;    // the waits between the attempts, in milliseconds
};

void PrintTo(const RetryCase& c, std::ostream* out) { *out << c.label; }

class SharingRetries : public testing::TestWithParam<RetryCase> {};

TEST_P(SharingRetries, AreMadeOnlyWhileTheFileIsHeldAndOnlyAFewTimes) {
  const RetryCase& c = GetParam();
  std::size_t attempts = 0;
  std::vector<DWORD> pauses;
  const bool succeeded = platform::RetriedWhileShared(
      [&] {
        if (attempts < c.failures.size()) {
          SetLastError(c.failures[attempts++]);
          return false;
        }
        ++attempts;
        return true;
      },
      [&](DWORD milliseconds) { pauses.push_back(milliseconds); });

  EXPECT_EQ(succeeded, c.succeeds);
  EXPECT_EQ(pauses, c.pauses);
  EXPECT_EQ(attempts, c.pauses.size() + 1);
  EXPECT_LE(attempts, static_cast<std::size_t>(platform::kSharingTries));
}

constexpr DWORD kShared = ERROR_SHARING_VIOLATION;

INSTANTIATE_TEST_SUITE_P(
    Cases, SharingRetries,
    testing::Values(RetryCase{"at once", {}, true, {}},
                    RetryCase{"held twice", {kShared, kShared}, true, {10, 20}},
                    RetryCase{"locked once", {ERROR_LOCK_VIOLATION}, true, {10}},
                    RetryCase{"access denied is not retried", {ERROR_ACCESS_DENIED}, false, {}},
                    RetryCase{"a disk full is not retried", {ERROR_DISK_FULL, kShared}, false, {}},
                    RetryCase{"held for longer than the last try",
                              {kShared, kShared, kShared, kShared, kShared, kShared}, false, {10, 20, 40, 80}}),
    testsupport::LabelName());

}  // namespace
