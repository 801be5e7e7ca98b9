// Damaged lists: the scan yields everything before the damage, then raises
// ListFormatError; it never reads past the end of the file and always ends.

#include <gtest/gtest.h>

#include <climits>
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
using testsupport::Group;
using listbuilder::ListChunk;
using listbuilder::ListFileBuilder;
using listbuilder::ListRecord;
using listbuilder::ListText;
using listbuilder::MakeListRecord;
using testsupport::NamedItem;

namespace {

using Events = std::vector<std::string>;

struct DamageCase {
  std::string label;
  std::string bytes;
  Events expectedBefore;
};

std::vector<DamageCase> DamageCases() {
  const ListRecord a = NamedItem("a");
  const ListRecord b = NamedItem("b");
  const ListFileBuilder good = ListFileBuilder().Chunk(Group("first", {a}));
  const Events goodEvents = {"G:_static", ExpectedItemEvent(a)};
  std::vector<DamageCase> cases;

  cases.push_back({"tag without its chunk length", ListFileBuilder(good).Raw("PGDT\x10\x00").Bytes(), goodEvents});
  cases.push_back({"header ends inside the group name",
                   ListFileBuilder(good).Raw("PGDT").Word(400).Word(0).Word(10).Raw("abc").Bytes(), goodEvents});
  cases.push_back({"header ends before the word after the name",
                   ListFileBuilder(good).Raw("PGDT").Word(400).Word(0).Word(4).Raw("abc\0").Raw("\1\2").Bytes(),
                   goodEvents});
  cases.push_back({"first chunk's name runs past the end",
                   ListFileBuilder().Raw("PGDT").Word(100).Word(0).Word(1000).Raw(std::string(100, 'x')).Bytes(), {}});
  cases.push_back({"group name length 0x7FFFFFFF",
                   ListFileBuilder(good).Raw("PGDT").Word(400).Word(0).Word(INT_MAX).Raw(std::string(64, 'n')).Bytes(),
                   goodEvents});

  {
    ListRecord huge = NamedItem("h");
    huge.texts[2] = ListText("", INT_MAX);
    cases.push_back({"text length 0x7FFFFFFF",
                     ListFileBuilder(good).Chunk(Group("g", {b, huge})).Bytes(),
                     {"G:_static", ExpectedItemEvent(a), "G:g", ExpectedItemEvent(b)}});
    ListRecord over = NamedItem("o");
    over.texts[6] = ListText("abc", 1 << 20);
    cases.push_back({"text length past the end", ListFileBuilder(good).Chunk(Group("g", {over})).Bytes(),
                     {"G:_static", ExpectedItemEvent(a), "G:g"}});
  }

  for (const std::int32_t length : {-8, -9, -1000, INT_MIN}) {
    ListChunk back = Group("back", {b});
    back.length = length;
    cases.push_back({"chunk length " + std::to_string(length), ListFileBuilder(good).Chunk(back).Bytes(), goodEvents});
  }

  for (const std::int32_t length : {-8, -100, INT_MIN}) {
    ListRecord back = NamedItem("back");
    back.length = length;
    cases.push_back({"record length " + std::to_string(length), ListFileBuilder(good).Chunk(Group("g", {b, back})).Bytes(),
                     {"G:_static", ExpectedItemEvent(a), "G:g", ExpectedItemEvent(b)}});
  }

  {
    ListRecord beyondChunk = NamedItem("beyond");
    beyondChunk.length = static_cast<std::int32_t>(beyondChunk.padding.size()) + 157 + 40;
    ListFileBuilder next = ListFileBuilder(good).Chunk(Group("g", {b, beyondChunk}));
    next.Raw(std::string(200, '\0'));
    cases.push_back({"a record ending beyond its chunk", next.Bytes(),
                     {"G:_static", ExpectedItemEvent(a), "G:g", ExpectedItemEvent(b)}});

    ListRecord shortOfEnd = NamedItem("short");
    shortOfEnd.length = static_cast<std::int32_t>(shortOfEnd.padding.size()) + 157 + 16 - 4;
    ListFileBuilder shortList = ListFileBuilder(good).Chunk(Group("g", {shortOfEnd})).Raw(std::string(200, '\0'));
    cases.push_back({"the last record ends 4 bytes before the chunk's end", shortList.Bytes(),
                     {"G:_static", ExpectedItemEvent(a), "G:g", ExpectedItemEvent(shortOfEnd)}});

    ListChunk overlong = Group("g", {b});
    overlong.padding = "xy";
    // The next record would start 2 bytes past the chunk's end; its length
    // would bring its end back onto E, but it is no part of the chunk.
    cases.push_back({"two bytes after the last record inside the chunk",
                     ListFileBuilder(good).Chunk(overlong).Raw("--").Word(-6).Raw(std::string(200, '\0')).Bytes(),
                     {"G:_static", ExpectedItemEvent(a), "G:g", ExpectedItemEvent(b)}});
  }

  {
    ListChunk past = Group("g", {b});
    past.length = 5000;
    cases.push_back({"a chunk with records whose end lies beyond the file", ListFileBuilder(good).Chunk(past).Bytes(),
                     {"G:_static", ExpectedItemEvent(a), "G:g", ExpectedItemEvent(b)}});

    ListChunk crowded = Group(std::string(290, 'n'));
    crowded.length = 301;
    cases.push_back({"a header that leaves no room for a record in a chunk of 301",
                     ListFileBuilder(good).Chunk(crowded).Raw(std::string(400, '\0')).Bytes(),
                     {"G:_static", ExpectedItemEvent(a), GroupEvent(std::string(290, 'n'))}});
  }

  {
    // Before each record had to hold its fields, a run of 0xFF bytes read as
    // records of length -1 gave one item every 7 bytes.
    ListChunk ffRun = Group("ff");
    ffRun.padding = std::string(4000, '\xFF');
    cases.push_back({"a chunk whose body is a run of 0xFF bytes", ListFileBuilder(good).Chunk(ffRun).Bytes(),
                     {"G:_static", ExpectedItemEvent(a), "G:ff"}});

    // What follows a record's length field when it has no bytes beyond its fields.
    const auto fieldBytes = [](const ListRecord& record) {
      return static_cast<std::int32_t>(ListFileBuilder().Record(record).Size()) - 4;
    };
    ListRecord oneShort = NamedItem("short", 0);
    oneShort.length = fieldBytes(oneShort) - 1;
    cases.push_back({"a record one byte shorter than its fields",
                     ListFileBuilder(good).Chunk(Group("g", {b, oneShort, NamedItem("c")})).Bytes(),
                     {"G:_static", ExpectedItemEvent(a), "G:g", ExpectedItemEvent(b)}});

    ListRecord tailOut = NamedItem("tail", 0);
    tailOut.length = fieldBytes(tailOut) - 77;
    cases.push_back({"a record that ends where its numbers begin",
                     ListFileBuilder(good).Chunk(Group("g", {tailOut, NamedItem("c")})).Bytes(),
                     {"G:_static", ExpectedItemEvent(a), "G:g"}});

    // The text's length keeps it inside the chunk and the file, but not
    // inside its record.
    ListRecord spilling = NamedItem("spill", 10);
    spilling.texts[7] = ListText("", 200);
    ListFileBuilder spilled = ListFileBuilder(good).Chunk(Group("g", {b, spilling, NamedItem("c")}));
    cases.push_back({"a text running out of its record into the next", spilled.Bytes(),
                     {"G:_static", ExpectedItemEvent(a), "G:g", ExpectedItemEvent(b)}});
  }

  {
    // A record whose fields are all there but whose length reaches past the
    // end: the record is incomplete, so it is not yielded.
    ListFileBuilder cut = ListFileBuilder(good).Chunk(Group("g", {b}));
    const std::string bytes = cut.Bytes().substr(0, cut.Size() - 1);
    cases.push_back({"last record's padding cut", bytes, {"G:_static", ExpectedItemEvent(a), "G:g"}});
    const std::string atNumbers = cut.Bytes().substr(0, cut.Chunks()[1].records[0].fieldsEnd - 30);
    cases.push_back({"file ends among a record's numbers", atNumbers, {"G:_static", ExpectedItemEvent(a), "G:g"}});
  }

  return cases;
}

}  // namespace

namespace {

// Shown in test lists by what it is, not as bytes.
void PrintTo(const DamageCase& c, std::ostream* out) { *out << c.label; }

class DamagedLists : public testing::TestWithParam<DamageCase> {};

TEST_P(DamagedLists, EndWithFormatErrorAfterWhatCameBefore) {
  const auto result = ScanBytes(GetParam().bytes);
  EXPECT_TRUE(result.formatError);
  EXPECT_EQ(result.events, GetParam().expectedBefore);
}

INSTANTIATE_TEST_SUITE_P(ListReaderDamage, DamagedLists, testing::ValuesIn(DamageCases()), testsupport::LabelName());

}  // namespace

// Every prefix of a list of several chunks is read as far as it goes: it yields
// a prefix of the full list's events and raises the format error exactly when
// the cut leaves incomplete a chunk header or an item record that the scan
// reads. The expected outcome comes from where the builder put each part.
TEST(ListReaderDamage, EveryPrefixOfAListEndsCleanlyOrWithFormatError) {
  const std::string japanese = "\x83\x81\x83\x82\x92\xA0";  // メモ帳
  ListChunk first = Group("stored", {NamedItem("a", 3), NamedItem("b", 0)});
  ListChunk small = Group("small");
  small.padding = std::string(40, '_');  // an unread body: K stays under 300
  ListChunk third = Group(japanese, {NamedItem(japanese, 141), NamedItem("c"), NamedItem("d", 7)});
  ListFileBuilder list;
  list.Raw("JUNKjunk").Chunk(first).Chunk(small).Raw("gap!").Chunk(third).Raw("tail!!");

  ASSERT_EQ(list.Chunks().size(), 3u);
  ASSERT_GT(list.Chunks()[0].length, 300);
  ASSERT_LE(list.Chunks()[1].length, 300);
  ASSERT_GT(list.Chunks()[2].length, 300);

  const auto full = ScanBytes(list.Bytes());
  ASSERT_FALSE(full.formatError);
  ASSERT_EQ(full.events.size(), 8u);

  const std::vector<ListChunk> listChunks = {first, small, third};
  for (std::size_t cut = 0; cut <= list.Size(); ++cut) {
    Events expected;
    bool expectError = false;
    for (std::size_t c = 0; c < listChunks.size() && !expectError; ++c) {
      const auto& chunk = list.Chunks()[c];
      if (cut < chunk.tag + 4) break;  // a partial tag, or nothing, is the end
      if (cut < chunk.headerEnd) {
        expectError = true;
        break;
      }
      expected.push_back(c == 0 ? "G:_static" : GroupEvent(listChunks[c].name.bytes));
      if (chunk.length <= 300) continue;
      for (std::size_t r = 0; r < chunk.records.size(); ++r) {
        if (cut < chunk.records[r].end) {
          expectError = true;
          break;
        }
        expected.push_back(ExpectedItemEvent(listChunks[c].records[r]));
      }
    }
    SCOPED_TRACE("cut at " + std::to_string(cut));
    const auto result = ScanBytes(list.Bytes().substr(0, cut));
    ASSERT_EQ(result.formatError, expectError);
    ASSERT_EQ(result.events, expected);
  }
}
