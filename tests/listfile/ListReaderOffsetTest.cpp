// A chunk, a record or a text reads the same wherever it lies in the file:
// each case is moved on one byte at a time over two words, so that its
// fields start at every position within a word, and read from the file and
// from memory.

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

// Two words: every position within a word, and a step past it.
constexpr std::size_t kShiftBytes = 8;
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

struct SubjectCase {
  std::string label;
  ListChunk subject;
};

std::vector<SubjectCase> SubjectCases() {
  std::vector<SubjectCase> cases;
  cases.push_back({"a chunk with items", Group("moved", {Item("a", 3), Item(kJapanese, 0), Item("c", 21)})});
  // Its padding keeps the chunk above 300 bytes, so that its record is read.
  cases.push_back({"a record", Group("r", {Item(kJapanese + "\x95\x5C\x8E\xA6", 120)})});
  ListRecord longText = Item("long", 2);
  longText.texts[6] = std::string(1500, 'd') + kJapanese;
  cases.push_back({"a long text", Group("t", {longText})});
  return cases;
}

// Shown in test lists by what it is, not as bytes.
void PrintTo(const SubjectCase& c, std::ostream* out) { *out << c.label; }

// A chunk, a record or a text.
class ListReaderOffsets : public testing::TestWithParam<SubjectCase> {};

TEST_P(ListReaderOffsets, ReadTheSameWhereverTheyLie) {
  const SubjectCase& testCase = GetParam();
  Events expected = {"G:_static", "", GroupEvent(testCase.subject.name.bytes)};
  for (const ListRecord& record : testCase.subject.records) expected.push_back(ExpectedItemEvent(record));
  for (std::size_t shift = 0; shift < kShiftBytes; ++shift) {
    SCOPED_TRACE(testing::Message() << "moved on by " << shift << " bytes");
    const ListFileBuilder shifted = ListWithLead(140 + shift, testCase.subject);
    ASSERT_EQ(shifted.Chunks()[1].tag, ListWithLead(140, testCase.subject).Chunks()[1].tag + shift);
    expected[1] = ExpectedItemEvent(Item("lead", 140 + shift));
    const auto fromFile = ScanBytes(shifted.Bytes());
    const auto fromMemory = ScanMemory(shifted.Bytes());
    ASSERT_FALSE(fromFile.formatError);
    ASSERT_FALSE(fromMemory.formatError);
    ASSERT_EQ(fromFile.events, expected);
    ASSERT_EQ(fromMemory.events, expected);
  }
}

INSTANTIATE_TEST_SUITE_P(ListReaderOffsets, ListReaderOffsets, testing::ValuesIn(SubjectCases()),
                         testsupport::LabelName());

}  // namespace

TEST(ListReaderOffsets, MemoryAndFileReadTheSameDamagedList) {
  // A list whose second record is cut: both sources yield the same events and
  // the same error, here with the cut beyond the first megabyte.
  constexpr std::size_t kLeadBytes = 1 << 20;
  ListFileBuilder list = ListWithLead(kLeadBytes, Group("g", {Item("a", 5), Item("b", 5)}));
  const std::string cut = list.Bytes().substr(0, list.Chunks()[1].records[1].fieldsEnd - 3);
  const auto fromFile = ScanBytes(cut);
  const auto fromMemory = ScanMemory(cut);
  EXPECT_TRUE(fromFile.formatError);
  EXPECT_TRUE(fromMemory.formatError);
  EXPECT_EQ(fromMemory.events, fromFile.events);
  EXPECT_EQ(fromMemory.events, (Events{"G:_static", ExpectedItemEvent(Item("lead", kLeadBytes)), "G:g",
                                       ExpectedItemEvent(Item("a", 5))}));
}
