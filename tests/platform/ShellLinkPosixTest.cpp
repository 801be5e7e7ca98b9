// The posix build's own shell link object.
#include <signal.h>
#include <sys/resource.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/Platform.h"
#include "linkfile/ShellLinkFile.h"
#include "text/Text.h"
#include "tests/support/TempFolder.h"

using testsupport::TempFolder;

namespace {

// Lets writes past `byteCount` fail for as long as it lives (also for root,
// unlike a read-only folder). SIGXFSZ is ignored so the write reports EFBIG.
class FileSizeLimit {
 public:
  // The signal is ignored before the limit drops, because SIGXFSZ ends the process by default and
  // a write past the limit would then kill the test program instead of failing.
  explicit FileSizeLimit(rlim_t byteCount) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    previous_ = signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    // Only the soft limit is lowered. The hard limit stays as it was, so the destructor may raise
    // the soft one again without privileges.
    limit.rlim_cur = byteCount;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    // Undone in reverse order: the limit goes up while the signal is still ignored.
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, previous_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_{};
  void (*previous_)(int) = nullptr;
};

// Counts hidden names too, so a temporary file starting with a dot shows up as one entry more.
std::size_t EntriesIn(const std::string& hostFolder) {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(hostFolder)) ++count;
  return count;
}

}  // namespace

// The expected bytes come from the same serialiser, so this checks that each setter reaches its
// property and that Save writes the result unchanged. It does not check the file format itself.
TEST(PosixShellLink, WritesTheSerialisedPropertiesOfItsSetters) {
  TempFolder folder;
  const auto link = platform::CreateShellLink(platform::AnsiCodePage());
  platform::SaveRun run;
  link->SetArguments("-x foo");
  link->SetPath("C:\\Tools\\calc.exe");
  link->SetWorkingDirectory("C:\\Tools");
  link->SetShowCmd(7);
  link->SetIconLocation("C:\\Tools\\icons.dll", 3);
  EXPECT_TRUE(link->Save(folder.Path() + u"\\calc.lnk", run));

  linkfile::ShellLinkProperties expected;
  expected.Path = "C:\\Tools\\calc.exe";
  expected.Arguments = "-x foo";
  expected.WorkingDirectory = "C:\\Tools";
  expected.IconFile = "C:\\Tools\\icons.dll";
  expected.IconIndex = 3;
  expected.ShowCommand = 7;
  EXPECT_EQ(testsupport::ReadFileBytes(folder.Path() + u"\\calc.lnk"),
            linkfile::SerializeShellLink(expected, {platform::AnsiToUtf16, platform::IsLeadByte}));
}

TEST(PosixShellLink, AFailedSaveKeepsTheOldFileAndLeavesNoTemporaryFile) {
  TempFolder folder;
  const std::u16string path = folder.Path() + u"\\a.lnk";
  testsupport::WriteFileBytes(path, "old shortcut");
  const auto link = platform::CreateShellLink(platform::AnsiCodePage());
  platform::SaveRun run;
  // The path alone is 3 + 200 = 203 characters, well over the 64 bytes allowed below.
  link->SetPath(("C:\\" + std::string(200, 'x')).c_str());
  {
    // The limit holds for the whole process, so its scope contains the save and nothing else that
    // writes a file.
    const FileSizeLimit limit(64);  // the file is larger, so its write fails halfway
    EXPECT_FALSE(link->Save(path, run));
  }
  EXPECT_EQ(testsupport::ReadFileBytes(path), "old shortcut");
  // The one entry is the old a.lnk; a second would be a temporary file.
  EXPECT_EQ(EntriesIn(folder.HostPath()), 1u);

  // The same object and the same run are used again, so a failed save must leave both usable.
  EXPECT_TRUE(link->Save(path, run));
  EXPECT_NE(testsupport::ReadFileBytes(path), "old shortcut") << "without the limit the same save succeeds";
}

TEST(PosixShellLink, AFailedSaveOfANewFileLeavesNothing) {
  TempFolder folder;
  const std::u16string path = folder.Path() + u"\\new.lnk";
  const auto link = platform::CreateShellLink(platform::AnsiCodePage());
  platform::SaveRun run;
  link->SetPath(("C:\\" + std::string(200, 'x')).c_str());
  {
    // Here no old file exists, so even an empty or partly written new.lnk would be counted below.
    const FileSizeLimit limit(64);
    EXPECT_FALSE(link->Save(path, run));
  }
  EXPECT_EQ(EntriesIn(folder.HostPath()), 0u);

  EXPECT_TRUE(link->Save(path, run));
  EXPECT_EQ(EntriesIn(folder.HostPath()), 1u) << "without the limit the same save succeeds";
}

TEST(PosixShellLink, ASaveOverAFolderFailsAndKeepsIt) {
  TempFolder folder;
  const std::u16string path = folder.Path() + u"\\taken.lnk";
  // A rename cannot put a file in the place of a directory, so the save gets as far as its last
  // step before it fails.
  ASSERT_TRUE(platform::CreateFolder(path));
  const auto link = platform::CreateShellLink(platform::AnsiCodePage());
  platform::SaveRun run;
  link->SetPath("C:\\a.exe");
  EXPECT_FALSE(link->Save(path, run));
  EXPECT_TRUE(std::filesystem::is_directory(folder.HostPath() + "/taken.lnk"));
  EXPECT_EQ(EntriesIn(folder.HostPath()), 1u) << "no temporary file left behind";
}
