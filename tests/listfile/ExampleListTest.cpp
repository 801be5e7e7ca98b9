// The sample list shipped in examples/ reads completely, with its groups and
// items in order.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "listfile/ListReader.h"

namespace {

class Collector : public IListConsumer {
 public:
  void OnGroup(const std::string& folderName) override { groups.push_back(folderName); }
  void OnItem(const TItemRecord& item) override {
    items.push_back(item);
    itemGroups.push_back(groups.size() - 1);
  }
  std::vector<std::string> groups;
  std::vector<TItemRecord> items;
  std::vector<std::size_t> itemGroups;
};

}  // namespace

TEST(ExampleList, ReadsAllGroupsAndItems) {
  Collector list;
  ReadListFile(u"" QAV2LNK_EXAMPLE_LIST, list);

  EXPECT_EQ(list.groups, (std::vector<std::string>{"_static", "\x83\x63\x81\x5B\x83\x8B", "\x95\x5C\x8E\xA6"}));
  ASSERT_EQ(list.items.size(), 8u);
  EXPECT_EQ(list.itemGroups, (std::vector<std::size_t>{0, 0, 0, 1, 1, 1, 2, 2}));

  EXPECT_EQ(list.items[0].Name, "\x83\x81\x83\x82\x92\xA0");  // メモ帳
  EXPECT_EQ(list.items[0].Path, "C:\\Windows\\notepad.exe");
  EXPECT_EQ(list.items[1].Path, "C:\\Windows\\system32\\calc.exe");
  int minimised = 0;
  int maximised = 0;
  int withIcon = 0;
  int withParams = 0;
  for (const TItemRecord& item : list.items) {
    minimised += item.ShowMode == 1;
    maximised += item.ShowMode == 2;
    withIcon += item.IconFlag == 1 && !item.IconFile.empty();
    withParams += !item.Params.empty();
  }
  EXPECT_GE(minimised, 1);
  EXPECT_GE(maximised, 1);
  EXPECT_GE(withIcon, 1);
  EXPECT_GE(withParams, 1);
}
