// The list's bytes in blocks, read ahead on a thread of their own for a list
// longer than one block: every byte in order, the block before the last one
// handed out left alone, a new start where the scanner jumps, and a read
// error or a source that shrank reported where the scan meets it.

#include "listfile/ListBlocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "errors/Error.h"
#include "listbuilder/ListFileBuilder.h"
#include "listfile/ListBytes.h"
#include "tests/listfile/RecordingConsumer.h"
#include "tests/support/CaseNames.h"
#include "tests/support/ListItems.h"

using listbuilder::ListFileBuilder;
using listfile::ListBlocks;
using testsupport::BareItem;
using testsupport::Group;

namespace {

constexpr std::size_t kHeadroomBytes = 16;

// Bytes that tell their offsets apart.
std::string Numbered(std::size_t byteCount) {
  std::string bytes(byteCount, '\0');
  for (std::size_t i = 0; i < byteCount; ++i) bytes[i] = static_cast<char>(i * 7 + i / 251);
  return bytes;
}

// `bytes` as a source. It can fail from an offset on, serve fewer bytes
// than its size says (a file that shrank after it was measured), take its
// time over each read, and it counts reads that overlap.
class TestSource final : public IListBytes {
 public:
  explicit TestSource(std::string bytes) : bytes_(std::move(bytes)), size_(static_cast<std::int64_t>(bytes_.size())) {}

  std::int64_t Size() const override { return size_; }
  std::size_t ReadAt(std::int64_t offset, void* buffer, std::size_t byteCount) const override {
    if (inside_.fetch_add(1) != 0) overlapped_ = true;
    std::this_thread::sleep_for(readTime_);
    const auto end = std::min<std::int64_t>(offset + static_cast<std::int64_t>(byteCount), servedBytes_);
    std::size_t got = 0;
    if (offset >= failFrom_ || end > failFrom_) {
      inside_.fetch_sub(1);
      throw errors::Error("読み取りエラー");
    }
    if (end > offset) {
      got = static_cast<std::size_t>(end - offset);
      std::memcpy(buffer, bytes_.data() + offset, got);
    }
    ++reads_;
    inside_.fetch_sub(1);
    return got;
  }

  void FailFrom(std::int64_t offset) { failFrom_ = offset; }
  void ServeOnly(std::int64_t byteCount) { servedBytes_ = byteCount; }
  void TakeTime(std::chrono::milliseconds readTime) { readTime_ = readTime; }
  bool Overlapped() const { return overlapped_; }
  int Reads() const { return reads_; }
  const std::string& Bytes() const { return bytes_; }

 private:
  std::string bytes_;
  std::int64_t size_;
  std::int64_t failFrom_ = INT64_MAX;
  std::int64_t servedBytes_ = INT64_MAX;
  std::chrono::milliseconds readTime_{0};
  mutable std::atomic<int> inside_{0};
  mutable std::atomic<bool> overlapped_{false};
  mutable std::atomic<int> reads_{0};
};

struct BlockCase {
  const char* label;
  std::size_t sourceBytes;
  std::size_t blockBytes;
};

void PrintTo(const BlockCase& c, std::ostream* out) { *out << c.label; }

class ListBlocksInOrder : public testing::TestWithParam<BlockCase> {};

// Each block follows the one before; together they are the source; past its
// end come blocks of no bytes. The block before the last one handed out is
// unchanged while the thread reads on and while the caller writes into the
// headroom of the new one.
TEST_P(ListBlocksInOrder, AreTheSourceByteForByte) {
  const BlockCase& c = GetParam();
  TestSource source(Numbered(c.sourceBytes));
  ListBlocks blocks(source, source.Size(), c.blockBytes, kHeadroomBytes);
  std::string joined;
  ListBlocks::Block previous;
  for (;;) {
    const ListBlocks::Block block = blocks.Next();
    if (block.byteCount == 0) break;
    ASSERT_EQ(block.offset, static_cast<std::int64_t>(joined.size()));
    ASSERT_LE(block.byteCount, c.blockBytes);
    std::memset(block.bytes - kHeadroomBytes, 0xA5, kHeadroomBytes);
    if (previous.bytes != nullptr) {
      ASSERT_EQ(std::string(reinterpret_cast<const char*>(previous.bytes), previous.byteCount),
                source.Bytes().substr(static_cast<std::size_t>(previous.offset), previous.byteCount))
          << "the block before, at " << previous.offset;
    }
    joined.append(reinterpret_cast<const char*>(block.bytes), block.byteCount);
    previous = block;
  }
  EXPECT_EQ(joined, source.Bytes());
  EXPECT_EQ(blocks.Next().byteCount, 0u) << "still nothing past the end";
  EXPECT_FALSE(source.Overlapped());
}

INSTANTIATE_TEST_SUITE_P(ListBlocks, ListBlocksInOrder,
                         testing::Values(BlockCase{"empty source", 0, 64}, BlockCase{"shorter than a block", 50, 64},
                                         BlockCase{"exactly one block", 64, 64},
                                         BlockCase{"one byte more than a block", 65, 64},
                                         BlockCase{"many blocks, the last one short", 64 * 37 + 5, 64},
                                         BlockCase{"many blocks, all whole", 64 * 40, 64}),
                         testsupport::LabelName());

TEST(ListBlocks, StartAgainWhereTheCallerJumps) {
  TestSource source(Numbered(1000));
  ListBlocks blocks(source, source.Size(), 64, kHeadroomBytes);
  ASSERT_EQ(blocks.Next().offset, 0);
  ASSERT_EQ(blocks.Next().offset, 64);
  for (const std::int64_t jump : {std::int64_t{333}, std::int64_t{70}, std::int64_t{999}}) {
    SCOPED_TRACE("from " + std::to_string(jump));
    blocks.StartAt(jump);
    std::int64_t expected = jump;
    for (int i = 0; i < 3 && expected < source.Size(); ++i) {
      const ListBlocks::Block block = blocks.Next();
      ASSERT_EQ(block.offset, expected);
      ASSERT_EQ(std::string(reinterpret_cast<const char*>(block.bytes), block.byteCount),
                source.Bytes().substr(static_cast<std::size_t>(expected), block.byteCount));
      expected += static_cast<std::int64_t>(block.byteCount);
    }
  }
  EXPECT_FALSE(source.Overlapped());
}

TEST(ListBlocks, AReadErrorComesWithTheBlockItBroke) {
  for (const std::size_t sourceBytes : {std::size_t{60}, std::size_t{640}}) {
    SCOPED_TRACE(std::to_string(sourceBytes) + " bytes in blocks of 64");
    TestSource source(Numbered(sourceBytes));
    source.FailFrom(sourceBytes > 64 ? 300 : 10);
    ListBlocks blocks(source, source.Size(), 64, kHeadroomBytes);
    std::int64_t reached = 0;
    try {
      for (;;) reached = blocks.Next().offset + 64;
      FAIL() << "no error";
    } catch (const errors::Error& error) {
      EXPECT_EQ(error.Message(), u"読み取りエラー");
    }
    EXPECT_EQ(reached, sourceBytes > 64 ? 256 : 0) << "every block before the broken one arrived";
  }
}

TEST(ListBlocks, WaitForTheReadInProgressBeforeTheyEnd) {
  TestSource source(Numbered(6400));
  source.TakeTime(std::chrono::milliseconds(30));
  {
    ListBlocks blocks(source, source.Size(), 64, kHeadroomBytes);
    ASSERT_EQ(blocks.Next().byteCount, 64u);
    // The thread is now reading ahead into buffers that end with `blocks`.
  }
  const int readsAtTheEnd = source.Reads();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(source.Reads(), readsAtTheEnd) << "a read went on after the blocks had ended";
  EXPECT_LE(readsAtTheEnd, 4) << "the thread reads only a few blocks ahead";
}

// Through the reader: a list of several blocks whose source breaks or comes
// up short after its first chunk yields that chunk and then the error.
TEST(ListBlocks, TheScanYieldsWhatCameBeforeAReadErrorOrAShortRead) {
  ListFileBuilder list;
  list.Chunk(Group("a", {BareItem("1"), BareItem("2")}));
  const std::size_t firstChunkEnd = list.Size();
  list.Raw(std::string(600 * 1024, 'x')).Chunk(Group("b", {BareItem("3")}));
  const std::vector<std::string> firstChunk = {"G:_static", listfiletest::ExpectedItemEvent(BareItem("1")),
                                               listfiletest::ExpectedItemEvent(BareItem("2"))};
  struct Fault {
    const char* label;
    bool shortRead;
    std::u16string message;
  };
  for (const Fault& fault :
       {Fault{"read error", false, u"読み取りエラー"}, Fault{"short read", true, u"ファイルを読めません"}}) {
    SCOPED_TRACE(fault.label);
    TestSource source(list.Bytes());
    const auto at = static_cast<std::int64_t>(firstChunkEnd + 300 * 1024);
    if (fault.shortRead) {
      source.ServeOnly(at);
    } else {
      source.FailFrom(at);
    }
    listfiletest::RecordingConsumer consumer;
    try {
      ReadListBytes(source, u"qav.dat", consumer);
      FAIL() << "the scan ended without an error";
    } catch (const ListFormatError&) {
      FAIL() << "reported as a damaged list";
    } catch (const errors::Error& error) {
      EXPECT_EQ(error.Message(), fault.message);
    }
    EXPECT_EQ(consumer.events, firstChunk);
    EXPECT_FALSE(source.Overlapped());
  }
}

}  // namespace
