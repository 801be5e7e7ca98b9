/*
 * Checks, through real Win32 handles, how reading a list interacts with file sharing. One test
 * holds the file itself and expects the reader to be refused; the other lets a loaded list hold it
 * and expects a writer to be refused. Each then ends the hold and shows that the file opens again.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include "listfile/ListReader.h"
#include "errors/Error.h"
#include "tests/listfile/RecordingConsumer.h"
#include "listbuilder/ListFileBuilder.h"
#include "tests/support/ListItems.h"
#include "tests/support/TempFolder.h"
#include "text/Wide.h"

TEST(ListReaderWin32, FileHeldWithoutSharingRaisesOpenError) {
  testsupport::TempFolder folder;
  const std::u16string path = folder.Path() + u"\\qav.dat";
  testsupport::WriteFileBytes(path, listbuilder::ListFileBuilder().Chunk(testsupport::Group("g")).Bytes());

  // Share mode 0 makes every further open of this file fail until the handle is closed, whatever
  // access is asked for.
  HANDLE held = CreateFileW(text::AsWide(path.c_str()), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  listfiletest::RecordingConsumer consumer;
  EXPECT_THROW(ReadListFile(path, consumer), errors::FileOpenError);
  EXPECT_TRUE(consumer.events.empty());
  CloseHandle(held);

  // The same consumer serves again: the refused read left it empty, so the events below come from
  // this read alone.
  ReadListFile(path, consumer);
  EXPECT_EQ(consumer.events, (std::vector<std::string>{"G:_static"}));
}

// From the read to the end of its last scan no other program can change the
// list (or save over it); once it goes, the file is free.
TEST(ListReaderWin32, ALoadedListIsHeldWithoutSharingUntilItGoes) {
  testsupport::TempFolder folder;
  const std::u16string path = folder.Path() + u"\\qav.dat";
  testsupport::WriteFileBytes(path, listbuilder::ListFileBuilder().Chunk(testsupport::Group("g")).Bytes());
  {
    const TListFile list = LoadListFile(path);
    // This open shares everything, so a refusal can only come from how the list holds the file,
    // not from the writer's own demands.
    const HANDLE writer =
        CreateFileW(text::AsWide(path.c_str()), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // Taken at once, since later calls may overwrite the thread's last error.
    const DWORD refusal = GetLastError();
    EXPECT_EQ(writer, INVALID_HANDLE_VALUE) << "opened for writing while held";
    if (writer != INVALID_HANDLE_VALUE) CloseHandle(writer);
    EXPECT_EQ(refusal, static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    listfiletest::RecordingConsumer consumer;
    ReadListFile(list, consumer);
    EXPECT_EQ(consumer.events, (std::vector<std::string>{"G:_static"}));
  }
  // With share mode 0 this succeeds only if no handle with read, write or delete access is left
  // open.
  const HANDLE writer = CreateFileW(text::AsWide(path.c_str()), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  EXPECT_NE(writer, INVALID_HANDLE_VALUE) << "still held after the list went";
  if (writer != INVALID_HANDLE_VALUE) CloseHandle(writer);
}
