// The sample list shipped in examples/ reads completely, with its groups and
// items in order.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "listfile/ListReader.h"
#include "tests/support/TempFolder.h"

namespace {

// What the test looks at of an item, copied: the reader's texts last only
// as long as its call.
struct KeptItem {
  std::string Name;
  std::string Path;
  std::string Params;
  std::string IconFile;
  std::int32_t ShowMode = 0;
  std::uint8_t IconFlag = 0;
};

// Turns the reader's callbacks into lists that can be compared afterwards. `items` and
// `itemGroups` grow together, so itemGroups[i] is the index in `groups` of the group that items[i]
// came in.
class Collector : public IListConsumer {
 public:
  void OnGroup(const std::string& folderName) override { groups.push_back(folderName); }
  void OnItem(const TItemRecord& item) override {
    items.push_back({std::string(item.Name), std::string(item.Path), std::string(item.Params),
                     std::string(item.IconFile), item.ShowMode, item.IconFlag});
    // An item belongs to the group announced last. An item before any group would wrap around to
    // the largest std::size_t and so fail the comparison in the test.
    itemGroups.push_back(groups.size() - 1);
  }
  std::vector<std::string> groups;
  std::vector<KeptItem> items;
  std::vector<std::size_t> itemGroups;
};

}  // namespace

TEST(ExampleList, ReadsAllGroupsAndItems) {
  Collector list;
  ReadListFile(testsupport::ProgramPathOfHostPath(QAV2LNK_EXAMPLE_LIST_HOST_PATH), list);

  // Names stay in Shift-JIS bytes, here ツール and 表示 after the "_static" group.
  EXPECT_EQ(list.groups, (std::vector<std::string>{"_static", "\x83\x63\x81\x5B\x83\x8B", "\x95\x5C\x8E\xA6"}));
  // Has to stop the test on failure, since items are indexed below.
  ASSERT_EQ(list.items.size(), 8u);
  EXPECT_EQ(list.itemGroups, (std::vector<std::size_t>{0, 0, 0, 1, 1, 1, 2, 2}));

  EXPECT_EQ(list.items[0].Name, "\x83\x81\x83\x82\x92\xA0");  // メモ帳
  EXPECT_EQ(list.items[0].Path, "C:\\Windows\\notepad.exe");
  EXPECT_EQ(list.items[1].Path, "C:\\Windows\\system32\\calc.exe");
  int minimised = 0;
  int maximised = 0;
  int withIcon = 0;
  int withParams = 0;
  for (const KeptItem& item : list.items) {
    minimised += item.ShowMode == 1;
    maximised += item.ShowMode == 2;
    withIcon += item.IconFlag == 1 && !item.IconFile.empty();
    withParams += !item.Params.empty();
  }
  // Lower bounds only: the sample must show each feature at least once, while the number of groups
  // and items is fixed above.
  EXPECT_GE(minimised, 1);
  EXPECT_GE(maximised, 1);
  EXPECT_GE(withIcon, 1);
  EXPECT_GE(withParams, 1);
}
