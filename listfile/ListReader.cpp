#include "listfile/ListReader.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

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

// The fuzzing build makes the window small, so that its refills happen all
// the time in inputs of a few kilobytes.
#ifndef QAV2LNK_LIST_WINDOW_BYTES
#define QAV2LNK_LIST_WINDOW_BYTES (64 * 1024)
#endif

constexpr std::int64_t kLargestFileBytes = std::numeric_limits<std::int32_t>::max();
constexpr std::size_t kWindowBytes = QAV2LNK_LIST_WINDOW_BYTES;
constexpr std::int32_t kLargestChunkWithoutItems = 300;
// A length of -8 would lead back to the field's own start, anything lower to
// before it.
constexpr std::int32_t kLowestForwardLength = -7;
// "PGDT" as a little-endian word.
constexpr std::int32_t kChunkTag = 'P' | 'G' << 8 | 'D' << 16 | 'T' << 24;
constexpr int kChunkTagFirstByte = 'P';
constexpr char kFirstGroupFolder[] = "_static";
constexpr std::size_t kRecordTailBytes = 4 + 6 * 12 + 1;
// A record's tail and a chunk's tag are each taken from the window at once.
static_assert(kWindowBytes >= kRecordTailBytes);

std::int32_t ReadI32LE(const unsigned char* bytes) {
  const std::uint32_t value = std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 | std::uint32_t{bytes[2]} << 16 |
                              std::uint32_t{bytes[3]} << 24;
  return static_cast<std::int32_t>(value);
}

// The list through a window of kWindowBytes: every read is checked against
// what remains of the list, and the bytes come from the window, refilled only
// when a read leaves it.
class ListCursor {
 public:
  ListCursor(const IListBytes& source, std::int64_t fileBytes, const std::u16string& path, IListConsumer& consumer)
      : source_(source), fileBytes_(fileBytes), path_(path), consumer_(consumer) {
    try {
      window_.resize(kWindowBytes);
    } catch (const std::bad_alloc&) {
      throw errors::OutOfMemoryError();
    }
  }

  std::int64_t Position() const { return position_; }
  std::int64_t FileBytes() const { return fileBytes_; }
  // Negative once the scan has been sent beyond the end of the file.
  std::int64_t Remaining() const { return fileBytes_ - position_; }
  void Seek(std::int64_t position) { position_ = position; }

  [[noreturn]] void Malformed() const { throw ListFormatError(path_); }

  // The next `byteCount` bytes (at most kWindowBytes), after which the
  // position lies past them. Malformed when the file has fewer left.
  const unsigned char* Take(std::size_t byteCount) {
    if (!InWindow(byteCount)) Refill(byteCount);
    const unsigned char* bytes = window_.data() + static_cast<std::size_t>(position_ - windowStart_);
    position_ += static_cast<std::int64_t>(byteCount);
    return bytes;
  }

  // The bytes from the position to the end of the window, for a caller that
  // reads several fields at once; empty when the position lies outside it.
  const unsigned char* WindowAtPosition() const {
    return window_.data() + static_cast<std::size_t>(position_ - windowStart_);
  }
  std::int64_t BytesInWindow() const {
    return position_ >= windowStart_ && position_ <= windowEnd_ ? windowEnd_ - position_ : 0;
  }
  void Advance(std::int64_t byteCount) { position_ += byteCount; }

  // Steps on 4 bytes at a time until it has stepped over a tag (true) or
  // fewer than 4 bytes are left (false). Only a step that starts with the
  // tag's first byte can be one, and memchr finds those in the window's
  // bytes at once: long stretches without chunks cost little.
  bool NextTag() {
    while (Remaining() >= 4) {
      if (!InWindow(4)) Refill(4);
      const unsigned char* const steps = window_.data() + static_cast<std::size_t>(position_ - windowStart_);
      const auto stepBytes = static_cast<std::size_t>((windowEnd_ - position_) / 4 * 4);
      for (std::size_t from = 0; from < stepBytes;) {
        const void* found = std::memchr(steps + from, kChunkTagFirstByte, stepBytes - from);
        if (found == nullptr) break;
        const auto offset = static_cast<std::size_t>(static_cast<const unsigned char*>(found) - steps);
        if (offset % 4 == 0 && ::ReadI32LE(steps + offset) == kChunkTag) {
          position_ += static_cast<std::int64_t>(offset) + 4;
          return true;
        }
        from = offset / 4 * 4 + 4;  // the next step
      }
      position_ += static_cast<std::int64_t>(stepBytes);
    }
    return false;
  }

  std::int32_t ReadI32LE() { return ::ReadI32LE(Take(4)); }

  void Skip(std::int64_t byteCount) {
    if (byteCount > Remaining()) Malformed();
    position_ += byteCount;
  }

  // Malformed unless the next `byteCount` bytes end at or before `limit`
  // (which lies at or before the end of the list).
  void Within(std::int64_t limit, std::int64_t byteCount) const {
    if (byteCount > limit - position_) Malformed();
  }

  // Reads a counted string's length and text into `text` (its capacity reused),
  // then steps over the terminating byte and the word after it. All of it
  // must end at or before `limit` (at most the end of the list).
  void ReadCountedText(std::string& text, std::int64_t limit) {
    // Nearly always the length, the text and the five bytes after it lie in
    // the window: one check for all of them.
    if (InWindow(4)) {
      const unsigned char* at = window_.data() + static_cast<std::size_t>(position_ - windowStart_);
      const std::int64_t inWindow = TextBytes(::ReadI32LE(at));
      if (std::min(windowEnd_, limit) - position_ - 4 - 5 >= inWindow) {
        text.assign(reinterpret_cast<const char*>(at + 4), static_cast<std::size_t>(inWindow));
        position_ += 4 + inWindow + 5;
        return;
      }
    }
    Within(limit, 4);
    const std::int64_t textBytes = TextBytes(ReadI32LE());
    Within(limit, textBytes + 5);  // before any allocation
    const auto byteCount = static_cast<std::size_t>(textBytes);
    try {
      if (InWindow(byteCount + 5)) {
        text.assign(reinterpret_cast<const char*>(Take(byteCount + 5)), byteCount);
        return;
      }
      text.clear();
      for (std::size_t left = byteCount; left > 0;) {
        const std::size_t piece = std::min(left, kWindowBytes);
        text.append(reinterpret_cast<const char*>(Take(piece)), piece);
        left -= piece;
      }
    } catch (const std::bad_alloc&) {
      throw errors::OutOfMemoryError();
    }
    Skip(5);
  }

  void SkipCountedText(std::int64_t limit) {
    Within(limit, 4);
    const std::int64_t textBytes = TextBytes(ReadI32LE());
    Within(limit, textBytes + 5);
    position_ += textBytes + 5;
  }

 private:
  static std::int64_t TextBytes(std::int32_t length) { return length > 0 ? std::int64_t{length} - 1 : 0; }

  // The window never reaches beyond the end of the file, so bytes found in it
  // need no further check.
  bool InWindow(std::size_t byteCount) const {
    return position_ >= windowStart_ && windowEnd_ - position_ >= static_cast<std::int64_t>(byteCount);
  }

  void Refill(std::size_t byteCount) {
    if (static_cast<std::int64_t>(byteCount) > Remaining()) Malformed();
    const std::size_t want = static_cast<std::size_t>(std::min<std::int64_t>(Remaining(), kWindowBytes));
    windowStart_ = position_;
    windowEnd_ = position_;
    const std::size_t got = source_.ReadAt(position_, window_.data(), want);
    // The size was taken at the start; a file that has since shrunk cannot be
    // read as it was measured, and zeros must not stand in for its bytes.
    if (got < byteCount) throw errors::Error("ファイルを読めません");
    windowEnd_ = windowStart_ + static_cast<std::int64_t>(got);
    consumer_.OnProgress(windowStart_, fileBytes_);
  }

  const IListBytes& source_;  // one virtual call per refill
  const std::int64_t fileBytes_;
  const std::u16string& path_;
  IListConsumer& consumer_;  // told of the progress at every refill
  std::vector<unsigned char> window_;
  std::int64_t windowStart_ = 0;
  std::int64_t windowEnd_ = 0;
  std::int64_t position_ = 0;
};

class ListScanner {
 public:
  ListScanner(ListCursor& cursor, IListConsumer& consumer) : cursor_(cursor), consumer_(consumer) {}

  void Run() {
    bool firstChunk = true;
    // A last 1 to 3 bytes cannot hold a tag: the list simply ends there.
    while (cursor_.NextTag()) {
      ReadChunk(firstChunk);
      firstChunk = false;
    }
  }

 private:
  void ReadChunk(bool firstChunk) {
    const std::int32_t chunkLength = cursor_.ReadI32LE();
    if (chunkLength < kLowestForwardLength) cursor_.Malformed();
    const std::int64_t chunkEnd = cursor_.Position() + chunkLength;

    cursor_.Skip(4);
    // The first chunk's stored name is never used, so it is only stepped over.
    // The header may reach beyond the chunk's end: only the list's end bounds it.
    if (firstChunk) {
      cursor_.SkipCountedText(cursor_.FileBytes());
      consumer_.OnGroup(kFirstGroupFolder);
    } else {
      cursor_.ReadCountedText(groupName_, cursor_.FileBytes());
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
    const std::int32_t recordLength = cursor_.ReadI32LE();
    if (recordLength < kLowestForwardLength) cursor_.Malformed();
    const std::int64_t recordEnd = cursor_.Position() + recordLength;
    if (recordEnd > chunkEnd) cursor_.Malformed();
    if (recordEnd - cursor_.Position() > cursor_.Remaining()) cursor_.Malformed();

    if (!ReadFieldsInWindow(recordEnd)) ReadFields(recordEnd);
    return recordEnd;
  }

  // The record's fields after its length field, where they all lie in the
  // window and in the record: one bounds check per field against a pointer
  // held in a register. False, with the position unchanged, when they do not;
  // the caller then reads them field by field and finds which it is.
  bool ReadFieldsInWindow(std::int64_t recordEnd) {
    const std::int64_t available = std::min(cursor_.BytesInWindow(), recordEnd - cursor_.Position());
    if (available <= 0) return false;
    const unsigned char* const start = cursor_.WindowAtPosition();
    const unsigned char* at = start;
    const unsigned char* const end = start + available;
    std::string* const texts[8] = {&item_.Name,     &item_.Path, &item_.Params,      &item_.WorkDir,
                                   &item_.IconFile, nullptr,     &item_.Description, nullptr};
    if (end - at < 4) return false;
    at += 4;
    for (std::string* text : texts) {
      if (end - at < 4) return false;
      const std::int32_t length = ReadI32LE(at);
      const std::int64_t textBytes = length > 0 ? std::int64_t{length} - 1 : 0;
      if (end - at - 9 < textBytes) return false;
      if (text != nullptr) AssignText(*text, at + 4, textBytes);
      at += 9 + textBytes;
    }
    if (end - at < static_cast<std::ptrdiff_t>(kRecordTailBytes)) return false;
    ReadTail(at);
    cursor_.Advance(at + kRecordTailBytes - start);
    return true;
  }

  static void AssignText(std::string& text, const unsigned char* bytes, std::int64_t byteCount) {
    try {
      text.assign(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(byteCount));
    } catch (const std::bad_alloc&) {
      throw errors::OutOfMemoryError();
    }
  }

  void ReadTail(const unsigned char* tail) {
    // A word, then six numbers of 12 bytes each (the value first), then the
    // flag byte.
    item_.IconIndex = ReadI32LE(tail + 4 + 1 * 12);  // number 1
    item_.ShowMode = ReadI32LE(tail + 4 + 3 * 12);   // number 3
    item_.IconFlag = tail[4 + 6 * 12];
  }

  // The same field by field; malformed at the first field that does not end
  // at or before `recordEnd` (which lies in the list).
  void ReadFields(std::int64_t recordEnd) {
    cursor_.Within(recordEnd, 4);
    cursor_.Skip(4);
    cursor_.ReadCountedText(item_.Name, recordEnd);         // text 0
    cursor_.ReadCountedText(item_.Path, recordEnd);         // text 1
    cursor_.ReadCountedText(item_.Params, recordEnd);       // text 2
    cursor_.ReadCountedText(item_.WorkDir, recordEnd);      // text 3
    cursor_.ReadCountedText(item_.IconFile, recordEnd);     // text 4
    cursor_.SkipCountedText(recordEnd);                     // text 5, not used
    cursor_.ReadCountedText(item_.Description, recordEnd);  // text 6
    cursor_.SkipCountedText(recordEnd);                     // text 7, not used
    cursor_.Within(recordEnd, static_cast<std::int64_t>(kRecordTailBytes));
    ReadTail(cursor_.Take(kRecordTailBytes));
  }

  ListCursor& cursor_;
  IListConsumer& consumer_;
  // One group name and one item in hand, their texts' storage reused from
  // record to record.
  std::string groupName_;
  TItemRecord item_;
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
