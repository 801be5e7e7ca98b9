// A list read into memory once and held: every scan of it yields what the
// file held when it was read.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "errors/Error.h"
#include "listbuilder/ListFileBuilder.h"
#include "listfile/ListReader.h"
#include "tests/listfile/RecordingConsumer.h"
#include "tests/support/ListItems.h"
#include "tests/support/TempFolder.h"

namespace {

using listbuilder::ListFileBuilder;
using testsupport::BareItem;
using testsupport::Group;
using Events = std::vector<std::string>;

// Each call records into a new consumer, so the events of two scans can be compared without one
// adding to the other. A format error leaves through here and takes the recorded events with it.
Events Scan(const TListFile& list) {
  listfiletest::RecordingConsumer consumer;
  ReadListFile(list, consumer);
  return consumer.events;
}

TEST(ListFile, EveryScanYieldsWhatTheFileHeldWhenItWasRead) {
  testsupport::TempFolder folder;
  const std::u16string path = folder.Path() + u"\\qav.dat";
  const std::string bytes = ListFileBuilder().Chunk(Group("a", {BareItem("1")})).Chunk(Group("b", {BareItem("2")})).Bytes();
  testsupport::WriteFileBytes(path, bytes);
  const TListFile list = LoadListFile(path);
  EXPECT_EQ(list.Path(), path);
  EXPECT_EQ(list.Bytes(), bytes);
  // The same bytes scanned from memory give the expected events, with no file involved.
  const Events expected = listfiletest::ScanMemory(bytes).events;
  // Two groups of one item each give 2 + 2 = 4 events; without this check, scans that all yield
  // nothing would compare equal.
  ASSERT_EQ(expected.size(), 4u);
  EXPECT_EQ(Scan(list), expected);
  EXPECT_EQ(Scan(list), expected) << "a second scan of the same bytes";
}

TEST(ListFile, ADamagedListYieldsWhatLiesBeforeTheDamageAtEveryScan) {
  testsupport::TempFolder folder;
  const std::u16string path = folder.Path() + u"\\qav.dat";
  // One whole chunk comes first, then a tag and the number 1000, after which the file ends.
  testsupport::WriteFileBytes(path, ListFileBuilder().Chunk(Group("a", {BareItem("1")})).Raw("PGDT").Word(1000).Bytes());
  const TListFile list = LoadListFile(path);
  for (int scan = 0; scan < 2; ++scan) {
    // Declared outside the try so that its events outlive the exception, and anew for each pass so
    // that the second also counts 2, not 4.
    listfiletest::RecordingConsumer consumer;
    try {
      ReadListFile(list, consumer);
      // Unlike FAIL, this does not return, so the event count below is still checked.
      ADD_FAILURE() << "no format error";
    } catch (const ListFormatError& error) {
      EXPECT_NE(error.Message().find(path), std::u16string::npos);
    }
    EXPECT_EQ(consumer.events.size(), 2u) << "the group and its item before the damage";
  }
}

TEST(ListFile, AMissingFileFailsToLoadWithItsPath) {
  testsupport::TempFolder folder;
  const std::u16string path = folder.Path() + u"\\missing.dat";
  try {
    static_cast<void>(LoadListFile(path));
    ADD_FAILURE() << "loaded a missing file";
  } catch (const errors::FileOpenError& error) {
    EXPECT_NE(error.Message().find(path), std::u16string::npos);
  }
}

TEST(ListFile, AnEmptyFileIsAListWithoutGroups) {
  testsupport::TempFolder folder;
  const std::u16string path = folder.Path() + u"\\qav.dat";
  testsupport::WriteFileBytes(path, "");
  // Zero bytes must load without an exception, unlike the missing file above.
  const TListFile list = LoadListFile(path);
  EXPECT_TRUE(list.Bytes().empty());
  EXPECT_TRUE(Scan(list).empty());
}

}  // namespace
