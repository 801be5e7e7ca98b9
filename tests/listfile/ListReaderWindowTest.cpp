// The reader takes the list in blocks of 256 KiB. Whatever of a chunk,
// a record or a text lies across the window's edge must read as it does
// anywhere else: each case is moved across offset 262,144 one byte at a time.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "listfile/ListReader.h"
#include "tests/listfile/RecordingConsumer.h"
#include "tests/support/CaseNames.h"
#include "listbuilder/ListFileBuilder.h"
#include "tests/support/ListItems.h"

using listfiletest::ExpectedItemEvent;
using listfiletest::GroupEvent;
using listfiletest::ScanBytes;
using listfiletest::ScanMemory;
using testsupport::Group;
using listbuilder::ListChunk;
using listbuilder::ListFileBuilder;
using listbuilder::ListRecord;
using testsupport::NamedItem;

namespace {

using Events = std::vector<std::string>;

constexpr std::size_t kWindowBytes = 256 * 1024;
const std::string kJapanese = "\x83\x81\x83\x82\x92\xA0";  // メモ帳

// An item with every field set: an icon file, numbers and the flag too.
ListRecord Item(const std::string& name, std::size_t paddingBytes) {
  ListRecord record = NamedItem(name, paddingBytes);
  record.texts[4] = "shell32.dll";
  record.numbers = {7, 3, 0, 2, 0, 9};
  record.flag = 1;
  return record;
}

// A first chunk whose one record is padded to `paddingBytes`, so that what
// follows starts wherever the test needs it; then the chunk under test.
ListFileBuilder ListWithLead(std::size_t paddingBytes, const ListChunk& subject) {
  ListFileBuilder list;
  list.Chunk(Group("lead", {Item("lead", paddingBytes)})).Chunk(subject).Raw("end!");
  return list;
}

struct StraddleCase {
  std::string label;
  ListChunk subject;
};

std::vector<StraddleCase> StraddleCases() {
  std::vector<StraddleCase> cases;
  cases.push_back({"a chunk with items", Group("window", {Item("a", 3), Item(kJapanese, 0), Item("c", 21)})});
  // Its padding keeps the chunk above 300 bytes, so that its record is read.
  cases.push_back({"a record", Group("r", {Item(kJapanese + "\x95\x5C\x8E\xA6", 120)})});
  ListRecord longText = Item("long", 2);
  longText.texts[6] = std::string(1500, 'd') + kJapanese;
  cases.push_back({"a long text", Group("t", {longText})});
  return cases;
}

// Shown in test lists by what it is, not as bytes.
void PrintTo(const StraddleCase& c, std::ostream* out) { *out << c.label; }

// A chunk, a record or a text.
class ListReaderWindowEdge : public testing::TestWithParam<StraddleCase> {};

TEST_P(ListReaderWindowEdge, ReadsTheSameAtEveryPositionAcrossIt) {
  const StraddleCase& testCase = GetParam();
  const ListFileBuilder unshifted = ListWithLead(140, testCase.subject);
  Events expected = {"G:_static", ExpectedItemEvent(Item("lead", 140)), GroupEvent(testCase.subject.name.bytes)};
  for (const ListRecord& record : testCase.subject.records) expected.push_back(ExpectedItemEvent(record));
  const auto fromFile = ScanBytes(unshifted.Bytes());
  ASSERT_FALSE(fromFile.formatError);
  ASSERT_EQ(fromFile.events, expected);

  const ListFileBuilder withoutPadding = ListWithLead(0, testCase.subject);
  const std::size_t subjectStart = withoutPadding.Chunks()[1].tag;
  const std::size_t subjectBytes = withoutPadding.Chunks()[1].end - subjectStart;
  // `inside` bytes of the subject lie before the window's edge.
  for (std::size_t inside = 0; inside <= subjectBytes; ++inside) {
    const ListFileBuilder shifted = ListWithLead(kWindowBytes - inside - subjectStart, testCase.subject);
    ASSERT_EQ(shifted.Chunks()[1].tag + inside, kWindowBytes);
    SCOPED_TRACE(std::to_string(inside) + " bytes of it before the edge");
    const auto result = ScanMemory(shifted.Bytes());
    ASSERT_FALSE(result.formatError);
    ASSERT_EQ(result.events, expected);
  }
}

INSTANTIATE_TEST_SUITE_P(ListReaderWindow, ListReaderWindowEdge, testing::ValuesIn(StraddleCases()),
                         testsupport::LabelName());

}  // namespace

TEST(ListReaderWindow, MemoryAndFileReadTheSameDamagedList) {
  // A list whose second record is cut: both sources yield the same events and
  // the same error, here with the cut beyond the first window.
  ListFileBuilder list = ListWithLead(kWindowBytes, Group("g", {Item("a", 5), Item("b", 5)}));
  const std::string cut = list.Bytes().substr(0, list.Chunks()[1].records[1].fieldsEnd - 3);
  const auto fromFile = ScanBytes(cut);
  const auto fromMemory = ScanMemory(cut);
  EXPECT_TRUE(fromFile.formatError);
  EXPECT_TRUE(fromMemory.formatError);
  EXPECT_EQ(fromMemory.events, fromFile.events);
  EXPECT_EQ(fromMemory.events, (Events{"G:_static", ExpectedItemEvent(Item("lead", kWindowBytes)), "G:g",
                                       ExpectedItemEvent(Item("a", 5))}));
}
