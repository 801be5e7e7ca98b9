/*
 * Checks what ReadListFile and ScanBytes yield from lists that are odd but not damaged, and how a
 * scan ends when the file, the memory or the consumer fails. ListFileBuilder lays out the bytes
 * and the consumer records each callback as a string, "G:" for a group and "I:" for an item, which
 * the tests compare in order. EdgeCases feeds one parameterized test, while the tests after it set
 * up a single situation each, many of them with a real file in a temporary folder. Items are read
 * only from chunks whose stored length is above 300, so a case that expects items has to make its
 * chunk that long.
 */
#include "listfile/ListReader.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>
#include <stdexcept>
#include <string>
#include <vector>

#include "errors/Error.h"
#include "platform/Platform.h"
#include "text/Text.h"
#include "tests/listfile/AllocationLimit.h"
#include "tests/listfile/RecordingConsumer.h"
#include "tests/support/CaseNames.h"
#include "listbuilder/ListFileBuilder.h"
#include "tests/support/ListItems.h"
#include "tests/support/TempFolder.h"

using listfiletest::ExpectedItemEvent;
using listfiletest::GroupEvent;
using listfiletest::ScanBytes;
using testsupport::BareItem;
using testsupport::Group;
using listbuilder::ListChunk;
using listbuilder::ListFileBuilder;
using listbuilder::ListRecord;
using listbuilder::ListText;
using listbuilder::MakeListRecord;
using testsupport::Roomy;

namespace {

using Events = std::vector<std::string>;

// One list and what it has to yield: `bytes` is the whole file, and `expected` holds all the
// events in the order they are raised, so an extra event fails the case as much as a lost one.
struct ListCase {
  std::string label;
  std::string bytes;
  Events expected;
};

// Lists that must scan without a format error. K in the labels is a chunk's stored length, counted
// from just after the length field, so a chunk ends at its tag + 8 + K. Where a case sets `length`
// itself, the stored value no longer follows from the bytes that the builder writes.
std::vector<ListCase> EdgeCases() {
  std::vector<ListCase> cases;

  cases.push_back({"empty file", "", {}});
  // The scan looks for a tag every 4 bytes: here it sees "abcd", "xPGD" and "Txyz", and the tag at
  // offset 5 falls between two steps.
  cases.push_back({"no tag on a step", "abcdxPGDTxyz\x01\x02\x03", {}});
  cases.push_back({"tag in lower case", ListFileBuilder().Raw("pgdt").Word(20).Raw(std::string(20, '\0')).Bytes(), {}});
  // Three bytes cannot hold a tag, so they end the scan quietly; only a whole tag commits the
  // reader to a complete header.
  cases.push_back({"a last partial tag", ListFileBuilder().Chunk(Group("g")).Raw("PGD").Bytes(), {"G:_static"}});

  {
    const ListRecord item = BareItem("a");
    cases.push_back({"one small chunk yields _static and no items",
                     ListFileBuilder().Chunk(Group("stored")).Bytes(),
                     {"G:_static"}});
    ListChunk capped = Group("stored", {item});
    // The record's bytes are still written, but the stored length puts the chunk on the unread
    // side of the limit. The scan goes on from offset 308 and finds no further tag.
    capped.length = 300;
    cases.push_back({"K = 300 reads no records even when they follow",
                     ListFileBuilder().Chunk(capped).Bytes(),
                     {"G:_static"}});
    ListChunk small = Group("stored");
    // The chunk claims to end at offset 308 in a file of 28 bytes. Its header is complete and no
    // record is due, so the scan just ends; with K above 300 the same claim would be damage.
    small.length = 300;
    cases.push_back({"K <= 300 whose end lies beyond the file is no damage",
                     ListFileBuilder().Chunk(small).Raw("x").Bytes(),
                     {"G:_static"}});
  }

  {
    // 170 + name + texts: a one-item chunk with 131 such bytes is 301 long.
    ListRecord exact = MakeListRecord(std::string(100, 'n'), std::string(30, 'p'));
    // The count is 1 for the group name "g", 100 for the item's name and 30 for its path: 170 +
    // 131 = 301, the shortest chunk whose records are read.
    ListFileBuilder at301;
    at301.Chunk(Group("g", {exact}));
    EXPECT_EQ(at301.Chunks()[0].length, 301);
    cases.push_back({"K = 301 reads its record", at301.Bytes(), {"G:_static", ExpectedItemEvent(exact)}});

    // One byte less in the name gives 170 + 130 = 300. The record is whole, yet the limit hides
    // it, so the pair of cases pins the limit from both sides.
    ListRecord shorter = MakeListRecord(std::string(99, 'n'), std::string(30, 'p'));
    ListFileBuilder at300;
    at300.Chunk(Group("g", {shorter}));
    EXPECT_EQ(at300.Chunks()[0].length, 300);
    cases.push_back({"a well-formed one-item chunk of 300 bytes hides its item", at300.Bytes(), {"G:_static"}});
  }

  {
    const ListRecord a = BareItem("a");
    const ListRecord b = BareItem("b");
    const ListRecord c = BareItem("c");
    cases.push_back({"the first chunk's stored name is never used; a later one with the same name keeps it",
                     ListFileBuilder().Chunk(Group("same", {a})).Chunk(Group("same", {b, c})).Bytes(),
                     {"G:_static", ExpectedItemEvent(a), "G:same", ExpectedItemEvent(b), ExpectedItemEvent(c)}});
    // Groups are not merged by name: each chunk raises its own group event, and the item belongs
    // to the second "dup".
    cases.push_back({"two later chunks with the same name give two groups",
                     ListFileBuilder().Chunk(Group("first")).Chunk(Group("dup")).Chunk(Group("dup", {a})).Bytes(),
                     {"G:_static", "G:dup", "G:dup", ExpectedItemEvent(a)}});
    cases.push_back({"a chunk without items is yielded between others",
                     ListFileBuilder().Chunk(Group("x", {a})).Chunk(Group("empty")).Chunk(Group("y", {b})).Bytes(),
                     {"G:_static", ExpectedItemEvent(a), "G:empty", "G:y", ExpectedItemEvent(b)}});
  }

  {
    // Lengths of 1, 0 and below give empty texts of 9 bytes each; the reader
    // stays in step, as the fields after them and the next record show.
    for (const std::int32_t length : {1, 0, -1, INT_MIN}) {
      // All eight texts of the record get the odd length, and so do both group names below. The
      // numbers are all different, so a reader that lost its place by even one byte would show
      // wrong values in the item event.
      ListRecord empties = Roomy(ListRecord{});
      for (ListText& text : empties.texts) text = ListText("", length);
      empties.numbers = {10, 11, 12, 13, 14, 15};
      empties.flag = 1;
      const ListRecord after = BareItem("after");
      cases.push_back({"text lengths of " + std::to_string(length),
                       ListFileBuilder().Chunk(Group(ListText("", length))).Chunk(Group(ListText("", length), {empties, after})).Bytes(),
                       {"G:_static", "G:", "I:||||||11|13|1", ExpectedItemEvent(after)}});
    }
  }

  {
    // With no text bytes at all, a one-item chunk named "g" would be 171 bytes long, so the record
    // needs at least 130 bytes of padding before it is read.
    const ListRecord blank = Roomy(ListRecord{});
    cases.push_back({"an item with every field empty is yielded",
                     ListFileBuilder().Chunk(Group("g", {blank})).Bytes(),
                     {"G:_static", "I:||||||0|0|0"}});
  }

  {
    // The bytes between the flag byte and the record's end are skipped, even
    // when they look like a chunk.
    ListRecord longer = BareItem("long");
    // If the padding were searched for tags, the group "inner" would turn up between the two
    // items. The next record is found from this record's stored length, not from where its fields
    // end.
    longer.padding = ListFileBuilder().Raw("PGDT").Word(0).Word(0).Text("inner").Raw(std::string(200, 'z')).Bytes();
    const ListRecord next = BareItem("next");
    cases.push_back({"a record longer than its fields",
                     ListFileBuilder().Chunk(Group("g", {longer, next})).Bytes(),
                     {"G:_static", ExpectedItemEvent(longer), ExpectedItemEvent(next)}});
  }

  {
    const ListRecord a = BareItem("a");
    const ListRecord b = BareItem("b");
    for (const std::string& junk : {std::string("1234"), std::string("12345678"), std::string("PGD"),
                                    std::string("1"), std::string("12345")}) {
      // Only junk of a multiple of 4 bytes leaves the next tag on a step. After "PGD" the scan
      // sees "PGDP" and then "GDT" with one more byte, so the chunk "y" is passed over without an
      // error.
      const bool onStep = junk.size() % 4 == 0;
      cases.push_back({"junk of " + std::to_string(junk.size()) + " bytes between chunks",
                       ListFileBuilder().Chunk(Group("x", {a})).Raw(junk).Chunk(Group("y", {b})).Bytes(),
                       onStep ? Events{"G:_static", ExpectedItemEvent(a), "G:y", ExpectedItemEvent(b)}
                              : Events{"G:_static", ExpectedItemEvent(a)}});
    }
    // Steps count from the previous chunk's end, not from the file's start.
    ListChunk odd = Group("x");
    // The header of "x" takes 22 bytes and the padding makes the chunk 23 long, so the second tag
    // lies at 23 + 4 = 27. Steps from the file's start would miss it.
    odd.padding = "o";
    ListFileBuilder afterOdd;
    afterOdd.Chunk(odd).Raw("1234").Chunk(Group("y", {b}));
    EXPECT_NE(afterOdd.Chunks()[1].tag % 4, 0u);
    cases.push_back({"steps count from the chunk's end", afterOdd.Bytes(),
                     {"G:_static", "G:y", ExpectedItemEvent(b)}});
  }

  {
    const ListRecord a = BareItem("a");
    const ListRecord b = BareItem("b");
    ListFileBuilder offStep;
    // The two bytes put this chunk's tag at offset 2. No chunk has been found yet, so the steps
    // still count from the file's start and pass it by.
    offStep.Raw("ab").Chunk(Group("hidden", {a}));
    // Adds 1 to 4 dashes, which brings the next tag to a multiple of 4. It is then the first chunk
    // found, so "_static" replaces its name "found".
    offStep.Raw(std::string(4 - offStep.Size() % 4, '-')).Chunk(Group("found", {b}));
    cases.push_back({"a tag off the steps is not found and is not the first chunk", offStep.Bytes(),
                     {"G:_static", ExpectedItemEvent(b)}});
  }

  {
    // K = -4 ends the chunk at its own length field; the scan steps on from
    // there, through the header, to the chunk after it.
    ListChunk back = Group("abc");
    back.length = -4;
    ListChunk lowest = Group("abc");
    // The chunk ends at tag + 1. The extra byte "1" written after it puts the next tag at 25, 24
    // bytes or 6 steps further on. One less, K = -8, would end the chunk at its own tag, and the
    // scan would not move forward.
    lowest.length = -7;
    const ListRecord b = BareItem("b");
    cases.push_back({"K = -4 steps on from inside the header",
                     ListFileBuilder().Chunk(back).Chunk(Group("next", {b})).Bytes(),
                     {"G:_static", "G:next", ExpectedItemEvent(b)}});
    cases.push_back({"K = -7 ends the chunk one byte after its tag",
                     ListFileBuilder().Chunk(lowest).Raw("1").Chunk(Group("next", {b})).Bytes(),
                     {"G:_static", "G:next", ExpectedItemEvent(b)}});
  }

  {
    cases.push_back({"terminating bytes and words are not interpreted",
                     ListFileBuilder()
                         .Chunk(Group(ListText{"n"}))
                         .Chunk([] {
                           // Each text is followed by a terminating byte and a word. Neither has
                           // its usual value here, and the fields must still come out the same.
                           ListRecord odd = BareItem("odd");
                           for (ListText& text : odd.texts) {
                             text.terminator = 'T';
                             text.word = -1;
                           }
                           ListChunk chunk = Group(ListText{"named"}, {odd});
                           chunk.name.terminator = 'Q';
                           // Stored low byte first, this word is the bytes "PGDT". It belongs to
                           // the header, so it must not be taken for the start of a chunk.
                           chunk.name.word = 0x54444750;
                           return chunk;
                         }())
                         .Bytes(),
                     {"G:_static", "G:named", "I:odd|C:\\odd.exe|||||0|0|0"}});
  }

  return cases;
}

}  // namespace

namespace {

// Shown in test lists by what it is, not as bytes.
void PrintTo(const ListCase& c, std::ostream* out) { *out << c.label; }

class ListReaderEdgeCases : public testing::TestWithParam<ListCase> {};

// The error flag is checked as well as the events, since a scan could yield everything expected
// and still fail at the end.
TEST_P(ListReaderEdgeCases, ReadWithoutError) {
  const auto result = ScanBytes(GetParam().bytes);
  EXPECT_FALSE(result.formatError);
  EXPECT_EQ(result.events, GetParam().expected);
}

// GoogleTest calls EdgeCases while it registers the tests, before any of them runs, so a failed
// length check in there is not reported under one of these cases.
INSTANTIATE_TEST_SUITE_P(ListReader, ListReaderEdgeCases, testing::ValuesIn(EdgeCases()), testsupport::LabelName());

}  // namespace

// Every field gets its own value, so two fields that changed places would show. The expected event
// has texts 0 to 4 and 6, the second and fourth numbers and the flag; the other values must not
// appear in it.
TEST(ListReader, MapsEveryItemField) {
  ListRecord record;
  for (std::size_t i = 0; i < record.texts.size(); ++i) record.texts[i] = "text" + std::to_string(i);
  record.numbers = {100, 101, -102, 103, 104, 105};
  record.flag = 1;
  // The eight texts of 5 bytes and the group name bring the chunk to 170 + 41 = 211 bytes; 100
  // more make it 311, enough for the record to be read.
  record.padding = std::string(100, '\0');
  const auto result = ScanBytes(ListFileBuilder().Chunk(Group("g", {record})).Bytes());
  ASSERT_FALSE(result.formatError);
  EXPECT_EQ(result.events, (Events{"G:_static", "I:text0|text1|text2|text3|text4|text6|101|103|1"}));
}

// A negative number keeps its sign, and a flag byte of 0xFF arrives as 255, neither reduced to 1
// nor read as -1.
TEST(ListReader, YieldsFlagAndShowModeAsStored) {
  ListRecord record = BareItem("m");
  record.numbers = {0, -5, 0, 2, 0, 0};
  record.flag = 0xFF;
  const auto result = ScanBytes(ListFileBuilder().Chunk(Group("g", {record})).Bytes());
  ASSERT_FALSE(result.formatError);
  EXPECT_EQ(result.events, (Events{"G:_static", "I:m|C:\\m.exe|||||-5|2|255"}));
}

TEST(ListReader, KeepsShiftJisBytesUnchanged) {
  // 表示 and ソフト: second bytes 0x5C ("\") and 0x74 stay as they are.
  const std::string group = "\x95\x5C\x8E\xA6";
  const std::string name = "\x83\x5C\x83\x74\x83\x67";
  const std::string path = "C:\\\x83\x5C\x83\x74\x83\x67\\\x95\x5C.exe";
  const ListRecord record = Roomy(MakeListRecord(name, path, "/x \x83\x5C", "C:\\\x95\x5C", path, "\x90\xE0\x96\xBE"));
  // The group under test comes second because the first chunk's name is replaced and would not
  // show its bytes.
  const auto result = ScanBytes(ListFileBuilder().Chunk(Group("first")).Chunk(Group(group, {record})).Bytes());
  ASSERT_FALSE(result.formatError);
  EXPECT_EQ(result.events, (Events{"G:_static", GroupEvent(group), "I:" + name + "|" + path + "|/x \x83\x5C|C:\\\x95\x5C|" +
                                                                       path + "|\x90\xE0\x96\xBE|0|0|0"}));
}

// The lengths are all above 65535, so one held in 16 bits would show: 70000 would become 4464. The
// texts alone take the chunk past 300 bytes, and the record needs no padding.
TEST(ListReader, ReadsLongTexts) {
  const std::string longName(200000, 'L');
  const std::string longPath(70000, 'P');
  const ListRecord record = MakeListRecord(longName, longPath);
  const auto result =
      ScanBytes(ListFileBuilder().Chunk(Group("a")).Chunk(Group(std::string(100000, 'g'), {record})).Bytes());
  ASSERT_FALSE(result.formatError);
  EXPECT_EQ(result.events, (Events{"G:_static", GroupEvent(std::string(100000, 'g')), ExpectedItemEvent(record)}));
}

// The five positions cover an error raised from a group and from an item, in the first chunk and
// in a later one.
TEST(ListReader, ConsumerErrorsEndTheScanAndTheFileIsClosed) {
  ListFileBuilder list;
  list.Chunk(Group("a", {BareItem("1"), BareItem("2")})).Chunk(Group("b", {BareItem("3")}));
  // Events: G:_static, I:1, I:2, G:b, I:3.
  for (const std::size_t throwAt : {0u, 1u, 2u, 3u, 4u}) {
    SCOPED_TRACE("consumer throws at event " + std::to_string(throwAt));
    testsupport::TempFolder folder;
    const std::u16string path = folder.Path() + u"\\qav.dat";
    testsupport::WriteFileBytes(path, list.Bytes());
    listfiletest::RecordingConsumer consumer;
    consumer.ThrowAtEvent(throwAt);
    EXPECT_THROW(ReadListFile(path, consumer), std::runtime_error);
    // The event that throws is not recorded, so the count equals its index, starting from 0.
    EXPECT_EQ(consumer.events.size(), throwAt) << "nothing is yielded after the consumer's error";
    // A handle still open without sharing would make these fail on Windows.
    EXPECT_NO_THROW(platform::ReadOnlyFile::Open(path));
    std::error_code removeError;
    // The result is true only if the file was there and was removed; the error_code overload
    // reports a failure in the message instead of throwing.
    EXPECT_TRUE(std::filesystem::remove(std::filesystem::path(text::Utf8ToUtf16(folder.HostPath() + "/qav.dat")),
                                        removeError))
        << removeError.message();
  }
}

TEST(ListReader, ClosesTheFileAfterAFormatError) {
  testsupport::TempFolder folder;
  const std::u16string path = folder.Path() + u"\\qav.dat";
  // The second header stops right after its length field. The first group is already out by then,
  // so the error comes in the middle of the scan with the file open.
  testsupport::WriteFileBytes(path, ListFileBuilder().Chunk(Group("a")).Raw("PGDT").Word(1000).Bytes());
  listfiletest::RecordingConsumer consumer;
  EXPECT_THROW(ReadListFile(path, consumer), ListFormatError);
  EXPECT_EQ(consumer.events, (Events{"G:_static"}));
  EXPECT_NO_THROW(platform::ReadOnlyFile::Open(path));
}

TEST(ListReader, FormatErrorNamesTheFile) {
  testsupport::TempFolder folder;
  // The second byte of this character is 0x5C, the code of a backslash. The message has to give
  // the path whole, not split or cut there.
  const std::u16string path = folder.Path() + platform::AnsiToUtf16("\\\x95\x5C.dat");  // 表.dat
  // A whole tag followed by one of the four bytes of its length: the smallest kind of cut that
  // counts as damage.
  testsupport::WriteFileBytes(path, "PGDT\x01");
  listfiletest::RecordingConsumer consumer;
  try {
    ReadListFile(path, consumer);
    FAIL() << "a header cut short was taken";
  } catch (const ListFormatError& error) {
    EXPECT_EQ(error.Message(), u"ファイル " + path + u" の形式が正しくありません");
  }
}

TEST(ListReader, MissingFileRaisesOpenErrorWithItsPath) {
  testsupport::TempFolder folder;
  // The second path is the folder itself, which exists but cannot be opened as a file. It must
  // raise the same error as a missing one.
  for (const std::u16string& path : {folder.Path() + u"\\nosuch.dat", folder.Path()}) {
    SCOPED_TRACE(text::Utf16ToUtf8(path));
    listfiletest::RecordingConsumer consumer;
    try {
      ReadListFile(path, consumer);
      FAIL() << "read a file that is not there";
    } catch (const errors::FileOpenError& error) {
      EXPECT_EQ(error.Argument(), path);
      EXPECT_EQ(error.Message(), u"ファイル " + path + u" は開けません");
    }
    EXPECT_TRUE(consumer.events.empty());
  }
}

TEST(ListReader, RefusesFilesOfTwoGibibytesOrMore) {
  testsupport::TempFolder folder;
  const std::u16string path = folder.Path() + u"\\huge.dat";
  // The list starts with a good chunk, so a reader that checked the size late would already have
  // yielded a group and an item.
  testsupport::WriteFileBytes(path, ListFileBuilder().Chunk(Group("a", {BareItem("1")})).Bytes());
  const std::filesystem::path hostPath(text::Utf8ToUtf16(folder.HostPath() + "/huge.dat"));
  std::error_code resizeError;
  // 1 << 31 is 2147483648, one more than a signed 32-bit offset can hold, and so the smallest size
  // to be refused.
  std::filesystem::resize_file(hostPath, std::uintmax_t{1} << 31, resizeError);  // sparse where the system allows
  if (resizeError) GTEST_SKIP() << "cannot make a 2 GiB file here: " << resizeError.message();
  listfiletest::RecordingConsumer consumer;
  EXPECT_THROW(ReadListFile(path, consumer), ListFormatError);
  EXPECT_TRUE(consumer.events.empty()) << "nothing is yielded from a file too large for a list";
}

// Progress as the reader reports it: after each group's header, after each
// item and once at the end, with the file's size each time.
TEST(ListReader, ReportsProgressAfterEachGroupAndItem) {
  // Adds the progress calls to what the base class records; the events themselves are not checked
  // here.
  class ProgressLog final : public listfiletest::RecordingConsumer {
   public:
    void OnProgress(std::int64_t bytesRead, std::int64_t fileBytes) override {
      reports.emplace_back(bytesRead, fileBytes);
    }
    std::vector<std::pair<std::int64_t, std::int64_t>> reports;
  };
  ListFileBuilder list;
  // 1100000 is a multiple of 4, so the second tag stays on a step. The long stretch without a
  // chunk must bring no report of its own.
  list.Chunk(Group("a", {BareItem("1"), BareItem("2")})).Raw(std::string(1100000, 'x'));
  list.Chunk(Group("b", {BareItem("3")})).Raw("tail");
  testsupport::TempFolder folder;
  const std::u16string path = folder.Path() + u"\\qav.dat";
  testsupport::WriteFileBytes(path, list.Bytes());
  ProgressLog consumer;
  ReadListFile(path, consumer);
  const auto size = static_cast<std::int64_t>(list.Size());
  const auto at = [&](std::size_t offset) { return std::make_pair(static_cast<std::int64_t>(offset), size); };
  const auto& first = list.Chunks()[0];
  const auto& second = list.Chunks()[1];
  // The last report is the file's size and not the end of the last record: the 4 bytes of "tail"
  // lie between the two.
  EXPECT_EQ(consumer.reports, (std::vector<std::pair<std::int64_t, std::int64_t>>{
                                  at(first.headerEnd), at(first.records[0].end), at(first.records[1].end),
                                  at(second.headerEnd), at(second.records[0].end), at(list.Size())}));
}

// The size, the allocation and the read all come before anything is
// yielded: a list that cannot be held or read ends with its error and
// nothing of it converted.
TEST(ListReader, ALargeListThatCannotBeHeldEndsWithOutOfMemoryBeforeAnything) {
  testsupport::TempFolder folder;
  const std::u16string path = folder.Path() + u"\\qav.dat";
  ListFileBuilder list;
  list.Chunk(Group("a", {BareItem("1")})).Raw(std::string(1 << 20, 'x'));
  testsupport::WriteFileBytes(path, list.Bytes());
  listfiletest::RecordingConsumer consumer;
  try {
    // The limit lasts only for the try block. It is gone before the handler runs, so building and
    // comparing the messages can allocate again.
    const listfiletest::LargeAllocationsFail limit(list.Size());
    ReadListFile(path, consumer);
    FAIL() << "read a list that could not be held";
  } catch (const errors::OutOfMemoryError& error) {
    EXPECT_EQ(error.Message(), u"メモリが足りません");
  }
  EXPECT_TRUE(consumer.events.empty());
  EXPECT_NO_THROW(platform::ReadOnlyFile::Open(path)) << "the file is closed";
  // Without the limit the same list reads.
  ReadListFile(path, consumer);
  EXPECT_EQ(consumer.events, (Events{"G:_static", ExpectedItemEvent(BareItem("1"))}));
}

// A file that holds fewer bytes than its size says, as one that has shrunk
// since its size was taken: the system's own files (sysfs) are such files.
TEST(ListReader, AFileShorterThanItsSizeEndsWithTheReadErrorNamingIt) {
  std::u16string path;
  // Each candidate is measured first, because whether such a file exists and what it holds depends
  // on the system; where none fits, the test is skipped.
  for (const char* candidate : {"/sys/kernel/uevent_seqnum", "/sys/kernel/mm/transparent_hugepage/enabled"}) {
    const std::u16string candidatePath = testsupport::ProgramPathOfHostPath(candidate);
    const std::filesystem::path fileSystemPath = testsupport::FileSystemPathOf(candidatePath);
    std::error_code error;
    const auto size = std::filesystem::file_size(fileSystemPath, error);
    std::ifstream in(fileSystemPath, std::ios::binary);
    const std::string held((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // On failure file_size returns the largest possible value, which would pass the comparison, so
    // the error is tested first. An empty result is left out because a file that cannot be opened
    // gives one too.
    if (!error && !held.empty() && held.size() < size) {
      path = candidatePath;
      break;
    }
  }
  if (path.empty()) GTEST_SKIP() << "no file here holds fewer bytes than its size says";
  listfiletest::RecordingConsumer consumer;
  try {
    ReadListFile(path, consumer);
    FAIL() << "took a file shorter than its size";
  } catch (const errors::FileReadError& error) {
    // A short read is reported as a read error with the path, not as a format error: the bytes
    // were never all there to be judged as a list.
    EXPECT_EQ(error.Argument(), path);
    EXPECT_EQ(error.Message(), u"ファイル " + path + u" を読み込めません");
  }
  EXPECT_TRUE(consumer.events.empty());
}
