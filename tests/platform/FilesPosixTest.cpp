// Where the posix files imitate Windows' behaviour on purpose.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>

#include "errors/Error.h"
#include "platform/Platform.h"
#include "text/Text.h"
#include "tests/support/TempFolder.h"

TEST(ReadOnlyFilePosix, RefusesWhatIsNotAPlainFileWithoutWaiting) {
  testsupport::TempFolder folder;
  // A named pipe without a writer: opening it to read would wait forever.
  ASSERT_EQ(::mkfifo((folder.HostPath() + "/pipe.dat").c_str(), 0600), 0);
  EXPECT_THROW(platform::ReadOnlyFile::Open(folder.Path() + u"\\pipe.dat"), errors::FileOpenError);
  EXPECT_THROW(platform::ReadOnlyFile::Open(folder.Path()), errors::FileOpenError) << "a folder";
  EXPECT_THROW(platform::ReadOnlyFile::Open(u"\\dev\\null"), errors::FileOpenError) << "a device";
}
