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
  // A failed open does not throw; the test has to ask Held() before it relies on the file being in
  // use.
  HeldFile(const std::u16string& path, DWORD sharing)
      : handle_(CreateFileW(text::AsWide(path.c_str()), GENERIC_READ, sharing, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr)) {}
  ~HeldFile() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  // A copy would close the same handle a second time.
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;
  bool Held() const { return handle_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE handle_;
};

// FILE_SHARE_DELETE is the part that matters for the replace: Windows refuses to rename an open
// file unless each handle on it shares deletion.
constexpr DWORD kFullSharing = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

TEST(SharedFileSteps, AReaderThatSharesTheNewFileKeepsNeitherTheFlushNorTheReplaceFromIt) {
  TempFolder folder;
  const std::u16string written = folder.Path() + u"\\.qav2lnk-4-0.tmp";
  const std::u16string shortcut = folder.Path() + u"\\calc.lnk";
  testsupport::WriteFileBytes(written, "the new shortcut");
  testsupport::WriteFileBytes(shortcut, "the old shortcut");
  // The reader sits on the new file, not on the shortcut it is to replace, and stays open through
  // both steps. Being declared after the folder, it is closed before the folder object is
  // destroyed.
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
  int deniedTries;              // how often an access denial may be tried
  bool deniedMayPass;           // what the step says of an access denial
  bool succeeds;
  std::vector<DWORD> pauses;    // the waits between the attempts, in milliseconds
};

// Lets a failing case print its label; without it GoogleTest would dump the bytes of the struct.
void PrintTo(const RetryCase& c, std::ostream* out) { *out << c.label; }

class SharingRetries : public testing::TestWithParam<RetryCase> {};

// Runs the retry loop on a scripted file: each attempt takes the next error from the case, and the
// pause callback only notes the wait it is asked for. No time passes, so the whole series of waits
// can be checked exactly.
TEST_P(SharingRetries, AreMadeOnlyWhileTheFileIsHeldAndForAboutASecond) {
  const RetryCase& c = GetParam();
  std::size_t attempts = 0;
  std::vector<DWORD> pauses;
  const bool succeeded = platform::RetriedWhileShared(
      [&] {
        if (attempts < c.failures.size()) {
          // The retry loop learns the cause of a failure from the last error, so it has to be set
          // before the attempt returns false.
          SetLastError(c.failures[attempts++]);
          return false;
        }
        ++attempts;
        return true;
      },
      [&](DWORD milliseconds) { pauses.push_back(milliseconds); }, c.deniedTries,
      [&] {
        SetLastError(ERROR_FILE_NOT_FOUND);  // as a look at the file may leave it
        return c.deniedMayPass;
      });

  EXPECT_EQ(succeeded, c.succeeds);
  EXPECT_EQ(pauses, c.pauses);
  // A wait lies between two attempts and none follows the last one. "held twice" waits 25 and 50
  // and so makes three attempts.
  EXPECT_EQ(attempts, c.pauses.size() + 1);
  EXPECT_LE(attempts, static_cast<std::size_t>(platform::kSharingTries));
  if (!succeeded) {
    // The failed attempts are numbered from 0, so the last is attempts - 1. Its error has to
    // survive the callback above, which overwrites it with ERROR_FILE_NOT_FOUND.
    EXPECT_EQ(GetLastError(), c.failures[attempts - 1]) << "the last attempt's error";
  }
}

constexpr DWORD kShared = ERROR_SHARING_VIOLATION;
constexpr DWORD kDenied = ERROR_ACCESS_DENIED;
// Nine waits between ten attempts, each 25 longer than the one before: 1125 milliseconds in all,
// the second that the test's name speaks of.
const std::vector<DWORD> kAllPauses = {25, 50, 75, 100, 125, 150, 175, 200, 225};

// Nine sharing failures still end in success at the tenth attempt, ten do not. Denials have a
// limit of their own that counts attempts of every kind: with a limit of 2, two sharing failures
// are waited out, but a denial on the third attempt ends the loop at once. In the disk full case
// the second error is never reached.
INSTANTIATE_TEST_SUITE_P(
    Cases, SharingRetries,
    testing::Values(
        RetryCase{"at once", {}, 1, false, true, {}},
        RetryCase{"held twice", {kShared, kShared}, 1, false, true, {25, 50}},
        RetryCase{"locked once", {ERROR_LOCK_VIOLATION}, 1, false, true, {25}},
        RetryCase{"held for most of a second", std::vector<DWORD>(9, kShared), 1, false, true, kAllPauses},
        RetryCase{"held for longer than the last try", std::vector<DWORD>(10, kShared), 1, false, false, kAllPauses},
        RetryCase{"access denied without denied tries", {kDenied}, 1, true, false, {}},
        RetryCase{"access denied where no reader can be the cause", {kDenied}, 10, false, false, {}},
        RetryCase{"access denied while a reader may hold the file", {kDenied, kDenied, kDenied}, 10, true, true,
                  {25, 50, 75}},
        RetryCase{"access denied to the last of its tries", {kDenied, kDenied, kDenied}, 2, true, false, {25}},
        RetryCase{"access denied as long as a held file is tried", std::vector<DWORD>(10, kDenied), 10, true, false,
                  kAllPauses},
        RetryCase{"held, then denied past its tries", {kShared, kShared, kDenied}, 2, true, false, {25, 50}},
        RetryCase{"a disk full is not retried", {ERROR_DISK_FULL, kShared}, 10, true, false, {}}),
    testsupport::LabelName());

struct DeniedTriesCase {
  const char* label;
  // How many saves in a row ended in a refusal before this one.
  int refusedInARow;
  int tries;
};

void PrintTo(const DeniedTriesCase& c, std::ostream* out) { *out << c.label; }

class AccessDeniedTries : public testing::TestWithParam<DeniedTriesCase> {};

TEST_P(AccessDeniedTries, ShortenWithEachRefusalInARowDownToOneAttempt) {
  EXPECT_EQ(platform::AccessDeniedTries(GetParam().refusedInARow), GetParam().tries);
}

// The tries drop to 5, 2 and 1 and then stay at 1, since 0 would mean that the step is not even
// attempted once. A thousand refusals go far beyond the bits of an int, where a plain shift by the
// count would be undefined.
INSTANTIATE_TEST_SUITE_P(Cases, AccessDeniedTries,
                         testing::Values(DeniedTriesCase{"none refused", 0, platform::kSharingTries},
                                         DeniedTriesCase{"one refused", 1, 5},
                                         DeniedTriesCase{"two refused", 2, 2},
                                         DeniedTriesCase{"three refused", 3, 1},
                                         DeniedTriesCase{"a thousand refused", 1000, 1}),
                         testsupport::LabelName());

}  // namespace
