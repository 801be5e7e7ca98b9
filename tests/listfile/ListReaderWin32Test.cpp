/*
 * Checks that a list file held by another handle without sharing raises FileOpenError before the
 * consumer gets an event, and that it reads normally once released.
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

  // Share mode 0 makes Windows refuse every other open until this handle is closed.
  HANDLE held = CreateFileW(text::AsWide(path.c_str()), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  listfiletest::RecordingConsumer consumer;
  EXPECT_THROW(ReadListFile(path, consumer), errors::FileOpenError);
  EXPECT_TRUE(consumer.events.empty());
  CloseHandle(held);

  // The same consumer serves again, so an exact match needs the failed read to have left nothing.
  ReadListFile(path, consumer);
  EXPECT_EQ(consumer.events, (std::vector<std::string>{"G:_static"}));
}
