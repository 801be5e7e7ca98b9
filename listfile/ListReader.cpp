#include "listfile/ListReader.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "listfile/ByteSpan.h"
#include "listfile/ListBlocks.h"
#include "listfile/ListBytes.h"
#include "platform/Platform.h"

// The list file, as far as the reader uses it. All numbers are 32-bit
// little-endian two's-complement integers; positions fit in 32 bits, so the
// file is smaller than 2 GiB.
//
// Counted string: a length L that counts the text plus one terminating byte,
// then the text (L - 1 bytes, none when L <= 1), then the terminating byte.
// The texts are ANSI code page bytes, taken as they stand.
//
// Group chunk, offsets from its tag:
//   0       4  "PGDT"
//   4       4  chunk length K: bytes of the chunk after this field;
//              the chunk ends at E = 8 + K
//   8       4  word, not interpreted
//   12      4  group name length L; n = L - 1, or 0 when L <= 0
//   16      n  group name
//   16+n    1  terminating byte
//   17+n    4  word, not interpreted
//   21+n       first item record (only when K > 300)
//
// Item record, offsets from its length field:
//   0       4  record length N: bytes of the record after this field;
//              the record ends at R = 4 + N
//   4       4  word, not interpreted
//   8          eight texts 0..7: counted string + 4-byte word each (9 + n bytes)
//              then a 4-byte word, not interpreted
//              six numbers 0..5: 4-byte value + 8 bytes, not interpreted
//              flag byte
//              the rest up to R, not interpreted
// Records of a chunk are separated by one 4-byte word; the last one ends at E.
//
// Anything between chunks is stepped over 4 bytes at a time, counted from the
// start of the file and from the end of each chunk.
//
// A file that breaks these rules is taken up to the first damage and then
// reported as malformed (ListFormatError); everything yielded before stays.
// The damage the reader detects, in the order it meets it:
//   - a chunk header (K up to the word after the group name) that does not lie
//     wholly in the file;
//   - K <= -8: the chunk would end at or before its own tag, and the scan
//     would come back to that tag;
//   - in a chunk with K > 300, a record whose length field does not lie wholly
//     inside the chunk (the chain has passed E);
//   - N <= -8: the next record would start at or before this one;
//   - a record ending beyond E (the chain passes E) or beyond the end of the file;
//   - a text, skipped word, number or flag byte that does not lie in its
//     record (before R): a record shorter than its fields would make the
//     next one start among them, so that a run of junk bytes would yield an
//     item every few bytes.
// With these rules tag positions and record starts only ever grow, so the
// scan ends, and no byte beyond the end of the file is read.
//
// Not damage: a record longer than its fields (the rest is stepped over), a
// last 1 to 3 bytes too short for a tag, and a chunk with
// K <= 300 whose end lies beyond the end of the file (its body is never read).
// A chunk with -8 < K <= 300 whose end lies inside its own header makes the
// scan step on from there, over the header's bytes, as from any chunk end.

namespace {

// The fuzzing build makes the blocks small, so that refills happen all the
// time in inputs of a few kilobytes, and lets a record of a few hundred bytes
// still be decoded in one go, so that both ways of reading a record are
// taken there.
#ifndef QAV2LNK_LIST_BLOCK_BYTES
#define QAV2LNK_LIST_BLOCK_BYTES kListBlockBytes
#endif
#ifndef QAV2LNK_LIST_LARGEST_FILL_BYTES
#define QAV2LNK_LIST_LARGEST_FILL_BYTES (QAV2LNK_LIST_BLOCK_BYTES / 4)
#endif

constexpr std::int64_t kLargestFileBytes = std::numeric_limits<std::int32_t>::max();
// The list is read in blocks of this size. A caller of the cursor asks for
// at most kLargestFillBytes at once to lie in its window: a record up to that
// size is decoded in one go, larger ones field by field.
constexpr std::size_t kBlockBytes = QAV2LNK_LIST_BLOCK_BYTES;
constexpr std::size_t kLargestFillBytes = QAV2LNK_LIST_LARGEST_FILL_BYTES;
static_assert(kLargestFillBytes <= kBlockBytes);
constexpr std::int32_t kLargestChunkWithoutItems = 300;
// A length of -8 would lead back to the field's own start, anything lower to
// before it.
constexpr std::int32_t kLowestForwardLength = -7;
// "PGDT" as a little-endian word.
constexpr std::int32_t kChunkTag = 'P' | 'G' << 8 | 'D' << 16 | 'T' << 24;
constexpr int kChunkTagFirstByte = 'P';
constexpr std::size_t kTagBytes = 4;
constexpr char kFirstGroupFolder[] = "_static";
// After a counted string's text: its terminating byte and the word after it.
constexpr std::size_t kTextTrailBytes = 1 + 4;
constexpr std::size_t kRecordTailBytes = 4 + 6 * 12 + 1;
// A record's tail and a chunk's tag are each taken from the window at once.
static_assert(kLargestFillBytes >= kRecordTailBytes);

// The text bytes of a counted string whose length field holds `length`.
std::int64_t TextBytes(std::int32_t length) { return length > 0 ? std::int64_t{length} - 1 : 0; }

// The list's bytes through a window: the block the scan is in, with what was
// still ahead in the block before put in front of it, so that any stretch of
// up to kLargestFillBytes that a caller asks for lies in one piece. It
// decodes nothing: callers take spans of the window and read the fields from
// those.
class ListCursor {
 public:
  ListCursor(const IListBytes& source, std::int64_t fileBytes, const std::u16string& path, IListConsumer& consumer)
      : fileBytes_(fileBytes),
        path_(path),
        consumer_(consumer),
        blocks_(source, fileBytes, kBlockBytes, kLargestFillBytes) {}

  std::int64_t Position() const { return position_; }
  std::int64_t FileBytes() const { return fileBytes_; }
  // Negative once the scan has been sent beyond the end of the file.
  std::int64_t Remaining() const { return fileBytes_ - position_; }
  void Seek(std::int64_t position) { position_ = position; }
  // Moves on over bytes the caller has taken from Window() or Fill().
  void Advance(std::size_t byteCount) { position_ += static_cast<std::int64_t>(byteCount); }

  [[noreturn]] void Malformed() const { throw ListFormatError(path_); }

  // The bytes from the position to the end of the window; empty when the
  // position lies outside it. The window never reaches beyond the end of the
  // file, so bytes found in it need no further check against the file.
  ByteSpan Window() const {
    if (position_ < windowStart_ || position_ > windowEnd_) return {};
    return ByteSpan(windowBytes_ + static_cast<std::size_t>(position_ - windowStart_),
                    static_cast<std::size_t>(windowEnd_ - position_));
  }

  // The same, refilled first when it holds fewer than `byteCount` bytes (at
  // most kLargestFillBytes). Malformed when the file has fewer left.
  ByteSpan Fill(std::size_t byteCount) {
    ByteSpan bytes = Window();
    if (bytes.Remaining() >= byteCount) return bytes;
    Refill(byteCount);
    return Window();
  }

  // The next `byteCount` bytes (at most kLargestFillBytes), the position
  // moved past them. Malformed when the file has fewer left.
  ByteSpan Take(std::size_t byteCount) {
    const ByteSpan bytes = Fill(byteCount).First(byteCount);
    Advance(byteCount);
    return bytes;
  }

  // Steps over `byteCount` bytes without reading them. Malformed when the
  // file has fewer left.
  void Skip(std::int64_t byteCount) {
    if (byteCount > Remaining()) Malformed();
    position_ += byteCount;
  }

 private:
  // Makes the window start at the position and hold at least `byteCount`
  // bytes (the most kLargestFillBytes), from the next block on.
  void Refill(std::size_t byteCount) {
    if (static_cast<std::int64_t>(byteCount) > Remaining()) Malformed();
    // The window's bytes from the position on go in front of the next block
    // (fewer than `byteCount`, so they fit before it). From a position
    // outside the window (the scan stepped over a long text or a chunk) the
    // blocks start again there.
    std::size_t carryBytes = 0;
    if (position_ >= windowStart_ && position_ <= windowEnd_) {
      carryBytes = static_cast<std::size_t>(windowEnd_ - position_);
    } else {
      blocks_.StartAt(position_);
    }
    const listfile::ListBlocks::Block block = blocks_.Next();
    // The size was taken at the start; a file that has since shrunk cannot be
    // read as it was measured, and zeros must not stand in for its bytes.
    if (block.byteCount + carryBytes < byteCount) throw errors::Error("ファイルを読めません");
    // The window's bytes still lie in the block before, which stays valid
    // until the next block after this one is taken.
    if (carryBytes > 0) {
      std::memcpy(block.bytes - carryBytes, windowBytes_ + (windowEnd_ - windowStart_) - carryBytes, carryBytes);
    }
    windowBytes_ = block.bytes - carryBytes;
    windowStart_ = position_;
    windowEnd_ = block.offset + static_cast<std::int64_t>(block.byteCount);
    consumer_.OnProgress(windowStart_, fileBytes_);
  }

  const std::int64_t fileBytes_;
  const std::u16string& path_;
  IListConsumer& consumer_;  // told of the progress at every refill
  listfile::ListBlocks blocks_;
  const unsigned char* windowBytes_ = nullptr;  // the byte at windowStart_
  std::int64_t windowStart_ = 0;
  std::int64_t windowEnd_ = 0;
  std::int64_t position_ = 0;
};

// A record's tail: a word, then six numbers of 12 bytes each (the value
// first), then the flag byte. False when `tail` is too short for it.
[[gnu::always_inline]] inline bool ReadTail(ByteSpan& tail, TItemRecord& item) {
  const unsigned char* const bytes = tail.ReadBytes(kRecordTailBytes);
  if (bytes == nullptr) return false;
  item.IconIndex = ByteSpan::I32LEAt(bytes + 4 + 1 * 12);  // number 1
  item.ShowMode = ByteSpan::I32LEAt(bytes + 4 + 3 * 12);   // number 3
  item.IconFlag = bytes[4 + 6 * 12];
  return true;
}

// A counted string in `bytes`, its terminating byte and the word after it
// passed: its text, left where it lies. Fails the span, and gives an empty
// text, when the string does not lie wholly in it.
[[gnu::always_inline]] inline std::string_view ReadCountedText(ByteSpan& bytes) {
  const auto textBytes = static_cast<std::size_t>(TextBytes(bytes.ReadI32LE()));
  // One check for the text and what follows it.
  const unsigned char* const at = bytes.ReadBytes(textBytes + kTextTrailBytes);
  return at == nullptr ? std::string_view() : std::string_view(reinterpret_cast<const char*>(at), textBytes);
}

// The record's fields after its length field, decoded from `fields` (which
// ends at or before the record's end), the texts seen where they lie. False
// when they do not all lie in it.
[[gnu::always_inline]] inline bool ReadFields(ByteSpan fields, TItemRecord& item) {
  fields.SkipBytes(4);
  item.Name = ReadCountedText(fields);         // text 0
  item.Path = ReadCountedText(fields);         // text 1
  item.Params = ReadCountedText(fields);       // text 2
  item.WorkDir = ReadCountedText(fields);      // text 3
  item.IconFile = ReadCountedText(fields);     // text 4
  static_cast<void>(ReadCountedText(fields));  // text 5, not used
  item.Description = ReadCountedText(fields);  // text 6
  static_cast<void>(ReadCountedText(fields));  // text 7, not used
  return ReadTail(fields, item);
}

// Scans the list from its start: finds each chunk by its tag and reads its
// header and records from the cursor.
class ListScanner {
 public:
  ListScanner(ListCursor& cursor, IListConsumer& consumer) : cursor_(cursor), consumer_(consumer) {}

  void Run() {
    bool firstChunk = true;
    // A last 1 to 3 bytes cannot hold a tag: the list simply ends there.
    while (StepOverNextTag()) {
      ReadChunk(firstChunk);
      firstChunk = false;
    }
  }

 private:
  // Steps on 4 bytes at a time until it has stepped over a tag (true) or
  // fewer than 4 bytes are left (false). Only a step that starts with the
  // tag's first byte can be one, and memchr finds those in the window's
  // bytes at once: long stretches without chunks cost little.
  bool StepOverNextTag() {
    while (cursor_.Remaining() >= static_cast<std::int64_t>(kTagBytes)) {
      const ByteSpan window = cursor_.Fill(kTagBytes);
      const unsigned char* const steps = window.Data();
      const std::size_t stepBytes = window.Remaining() / kTagBytes * kTagBytes;
      for (std::size_t from = 0; from < stepBytes;) {
        const void* found = std::memchr(steps + from, kChunkTagFirstByte, stepBytes - from);
        if (found == nullptr) break;
        const auto offset = static_cast<std::size_t>(static_cast<const unsigned char*>(found) - steps);
        if (offset % kTagBytes == 0 && ByteSpan::I32LEAt(steps + offset) == kChunkTag) {
          cursor_.Advance(offset + kTagBytes);
          return true;
        }
        from = offset / kTagBytes * kTagBytes + kTagBytes;  // the next step
      }
      cursor_.Advance(stepBytes);
    }
    return false;
  }

  void ReadChunk(bool firstChunk) {
    const std::int32_t chunkLength = cursor_.Take(4).ReadI32LE();
    if (chunkLength < kLowestForwardLength) cursor_.Malformed();
    const std::int64_t chunkEnd = cursor_.Position() + chunkLength;

    cursor_.Skip(4);
    // The first chunk's stored name is never used, so it is only stepped over.
    // The header may reach beyond the chunk's end: only the list's end bounds it.
    if (firstChunk) {
      SkipTextAcrossRefills(cursor_.FileBytes());
      consumer_.OnGroup(kFirstGroupFolder);
    } else {
      static_cast<void>(ReadTextAcrossRefills(groupName_, cursor_.FileBytes()));
      consumer_.OnGroup(groupName_);
    }
    consumer_.OnProgress(cursor_.Position(), cursor_.FileBytes());

    if (chunkLength > kLargestChunkWithoutItems) {
      for (;;) {
        const std::int64_t recordEnd = ReadRecord(chunkEnd);
        consumer_.OnItem(item_);
        consumer_.OnProgress(recordEnd, cursor_.FileBytes());
        if (recordEnd == chunkEnd) break;
        cursor_.Seek(recordEnd);
        cursor_.Skip(4);
      }
    }
    cursor_.Seek(chunkEnd);
  }

  // Reads the record at the current position into item_; returns its end.
  std::int64_t ReadRecord(std::int64_t chunkEnd) {
    // The chain has passed the chunk's end when the next length field no
    // longer lies inside the chunk.
    if (chunkEnd - cursor_.Position() < 4) cursor_.Malformed();
    const std::int32_t recordLength = cursor_.Take(4).ReadI32LE();
    if (recordLength < kLowestForwardLength) cursor_.Malformed();
    const std::int64_t recordEnd = cursor_.Position() + recordLength;
    if (recordEnd > chunkEnd) cursor_.Malformed();
    if (recordLength > cursor_.Remaining()) cursor_.Malformed();
    // Not even the first field fits.
    if (recordLength <= 0) cursor_.Malformed();

    // A record that fits in the window is brought into it whole, and its
    // fields are decoded there at once: the item's texts are the window's
    // bytes. Only a record larger than the window whose fields reach beyond
    // it is read field by field, its texts copied into storage of the
    // reader's own as the window moves on.
    const auto recordBytes = static_cast<std::size_t>(recordLength);
    const ByteSpan window = cursor_.Fill(std::min(recordBytes, kLargestFillBytes));
    if (ReadFields(window.First(recordBytes), item_)) return recordEnd;
    if (window.Remaining() >= recordBytes) cursor_.Malformed();  // shorter than its fields
    ReadFieldsAcrossRefills(recordEnd);
    return recordEnd;
  }

  // The record's fields after its length field, one at a time with refills
  // between them; malformed at the first field that does not end at or before
  // `recordEnd` (which lies in the list).
  void ReadFieldsAcrossRefills(std::int64_t recordEnd) {
    SkipAcrossRefills(recordEnd, 4);
    item_.Name = ReadTextAcrossRefills(heldTexts_[0], recordEnd);         // text 0
    item_.Path = ReadTextAcrossRefills(heldTexts_[1], recordEnd);         // text 1
    item_.Params = ReadTextAcrossRefills(heldTexts_[2], recordEnd);       // text 2
    item_.WorkDir = ReadTextAcrossRefills(heldTexts_[3], recordEnd);      // text 3
    item_.IconFile = ReadTextAcrossRefills(heldTexts_[4], recordEnd);     // text 4
    SkipTextAcrossRefills(recordEnd);                                     // text 5, not used
    item_.Description = ReadTextAcrossRefills(heldTexts_[5], recordEnd);  // text 6
    SkipTextAcrossRefills(recordEnd);                                     // text 7, not used
    Within(recordEnd, kRecordTailBytes);
    ByteSpan tail = cursor_.Take(kRecordTailBytes);
    ReadTail(tail, item_);  // cannot fail: Take gave all of the tail
  }

  // Malformed unless the next `byteCount` bytes end at or before `limit`
  // (which lies at or before the end of the list).
  void Within(std::int64_t limit, std::int64_t byteCount) const {
    if (byteCount > limit - cursor_.Position()) cursor_.Malformed();
  }

  void SkipAcrossRefills(std::int64_t limit, std::int64_t byteCount) {
    Within(limit, byteCount);
    cursor_.Skip(byteCount);
  }

  // A counted string's text length; the position is then at the text.
  std::size_t TextBytesAcrossRefills(std::int64_t limit) {
    Within(limit, 4);
    const std::int64_t textBytes = TextBytes(cursor_.Take(4).ReadI32LE());
    Within(limit, textBytes + static_cast<std::int64_t>(kTextTrailBytes));  // before any allocation
    return static_cast<std::size_t>(textBytes);
  }

  // Reads a counted string into `text` (its capacity reused), a window at a
  // time, and returns it; all of it must end at or before `limit`.
  std::string_view ReadTextAcrossRefills(std::string& text, std::int64_t limit) {
    const std::size_t textBytes = TextBytesAcrossRefills(limit);
    text.clear();
    for (std::size_t left = textBytes; left > 0;) {
      const std::size_t pieceBytes = std::min(left, kLargestFillBytes);
      try {
        text.append(reinterpret_cast<const char*>(cursor_.Take(pieceBytes).Data()), pieceBytes);
      } catch (const std::bad_alloc&) {
        throw errors::OutOfMemoryError();
      }
      left -= pieceBytes;
    }
    cursor_.Skip(kTextTrailBytes);
    return text;
  }

  void SkipTextAcrossRefills(std::int64_t limit) {
    const std::size_t textBytes = TextBytesAcrossRefills(limit);
    cursor_.Skip(static_cast<std::int64_t>(textBytes + kTextTrailBytes));
  }

  ListCursor& cursor_;
  IListConsumer& consumer_;
  // One group name and one item in hand. The item's texts lie in the window,
  // or, for a record read across refills, in heldTexts_, whose storage is
  // reused from record to record.
  std::string groupName_;
  TItemRecord item_;
  std::string heldTexts_[6];
};

// The list file, read through the platform's file.
class FileBytes final : public IListBytes {
 public:
  explicit FileBytes(const platform::ReadOnlyFile& file) : file_(file) {}
  std::int64_t Size() const override { return file_.Size(); }
  std::size_t ReadAt(std::int64_t offset, void* buffer, std::size_t byteCount) const override {
    return file_.ReadAt(offset, buffer, byteCount);
  }

 private:
  const platform::ReadOnlyFile& file_;
};

class MemoryBytes final : public IListBytes {
 public:
  explicit MemoryBytes(std::string_view bytes) : bytes_(bytes) {}
  std::int64_t Size() const override { return static_cast<std::int64_t>(bytes_.size()); }
  std::size_t ReadAt(std::int64_t offset, void* buffer, std::size_t byteCount) const override {
    const auto start = static_cast<std::size_t>(std::clamp<std::int64_t>(offset, 0, Size()));
    const std::size_t count = std::min(byteCount, bytes_.size() - start);
    if (count > 0) std::memcpy(buffer, bytes_.data() + start, count);
    return count;
  }

 private:
  std::string_view bytes_;
};

}  // namespace

void ReadListBytes(const IListBytes& bytes, const std::u16string& path, IListConsumer& consumer) {
  const std::int64_t fileBytes = bytes.Size();
  // Positions in the list are 32-bit: a larger file cannot be a list, and
  // scanning only a part of it would pass off a partial result as complete.
  if (fileBytes > kLargestFileBytes) throw ListFormatError(path);
  ListCursor cursor(bytes, fileBytes, path, consumer);
  ListScanner scanner(cursor, consumer);
  scanner.Run();
  consumer.OnProgress(fileBytes, fileBytes);
}

void ReadListBytes(std::string_view bytes, const std::u16string& path, IListConsumer& consumer) {
  ReadListBytes(MemoryBytes(bytes), path, consumer);
}

void ReadListFile(const std::u16string& path, IListConsumer& consumer) {
  const platform::ReadOnlyFile file = platform::ReadOnlyFile::Open(path);
  ReadListBytes(FileBytes(file), path, consumer);
}
