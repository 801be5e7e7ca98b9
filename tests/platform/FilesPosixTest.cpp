// Where the posix files imitate Windows' behaviour on purpose.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/Error.h"
#include "platform/Platform.h"
#include "platform/Text.h"
#include "tests/support/TempFolder.h"

TEST(ReadOnlyFilePosix, RefusesWhatIsNotAPlainFileWithoutWaiting) {
  testsupport::TempFolder folder;
  // A named pipe without a writer: opening it to read would wait forever.
  ASSERT_EQ(::mkfifo((folder.HostPath() + "/pipe.dat").c_str(), 0600), 0);
  EXPECT_THROW(platform::ReadOnlyFile::Open(folder.Path() + u"\\pipe.dat"), platform::FileOpenError);
  EXPECT_THROW(platform::ReadOnlyFile::Open(folder.Path()), platform::FileOpenError) << "a folder";
  EXPECT_THROW(platform::ReadOnlyFile::Open(u"\\dev\\null"), platform::FileOpenError) << "a device";
}
