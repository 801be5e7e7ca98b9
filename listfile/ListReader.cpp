#include "listfile/ListReader.h"

#include <cstring>
#include <limits>
#include <memory>
#include <new>

#include "listfile/ByteSpan.h"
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
//
// The file is read whole into one buffer before the scan; each field is
// decoded from a bounds-checked view of it (ByteSpan).

namespace {

constexpr std::int64_t kLargestFileBytes = std::numeric_limits<std::int32_t>::max();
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

// A record's tail: a word, then six numbers of 12 bytes each (the value
// first), then the flag byte. False when `tail` is too short for it.
bool ReadTail(ByteSpan& tail, TItemRecord& item) {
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
std::string_view ReadCountedText(ByteSpan& bytes) {
  const std::int32_t length = bytes.ReadI32LE();
  const auto textBytes = static_cast<std::size_t>(length > 0 ? length - 1 : 0);
  // One check for the text and what follows it.
  const unsigned char* const at = bytes.ReadBytes(textBytes + kTextTrailBytes);
  return at == nullptr ? std::string_view() : std::string_view(reinterpret_cast<const char*>(at), textBytes);
}

// The record's fields after its length field, decoded from `fields` (which
// ends at the record's end), the texts seen where they lie. False when they
// do not all lie in it.
bool ReadFields(ByteSpan fields, TItemRecord& item) {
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

// Scans a list held whole in memory from its start: finds each chunk by its
// tag and decodes its header and records from views of the list's bytes.
class ListScanner {
 public:
  ListScanner(ByteSpan list, const std::u16string& path, IListConsumer& consumer)
      : list_(list), fileBytes_(static_cast<std::int64_t>(list.Remaining())), path_(path), consumer_(consumer) {}

  void Run() {
    bool firstChunk = true;
    // A last 1 to 3 bytes cannot hold a tag: the list simply ends there.
    while (StepOverNextTag()) {
      ReadChunk(firstChunk);
      firstChunk = false;
    }
    consumer_.OnProgress(fileBytes_, fileBytes_);
  }

 private:
  [[noreturn]] void Malformed() const { throw ListFormatError(path_); }

  // The list's bytes from `position` to its end; empty beyond the end.
  ByteSpan From(std::int64_t position) const {
    if (position >= fileBytes_) return {};
    return ByteSpan(list_.Data() + position, static_cast<std::size_t>(fileBytes_ - position));
  }

  // Steps on 4 bytes at a time from the position until it has stepped over a
  // tag (true) or fewer than 4 bytes are left (false). Only a step that
  // starts with the tag's first byte can be one, and memchr finds those at
  // once: long stretches without chunks cost little.
  bool StepOverNextTag() {
    const ByteSpan rest = From(position_);
    const unsigned char* const steps = rest.Data();
    const std::size_t stepBytes = rest.Remaining() / kTagBytes * kTagBytes;
    for (std::size_t from = 0; from < stepBytes;) {
      const void* found = std::memchr(steps + from, kChunkTagFirstByte, stepBytes - from);
      if (found == nullptr) break;
      const auto offset = static_cast<std::size_t>(static_cast<const unsigned char*>(found) - steps);
      if (offset % kTagBytes == 0 && ByteSpan::I32LEAt(steps + offset) == kChunkTag) {
        position_ += static_cast<std::int64_t>(offset + kTagBytes);
        return true;
      }
      from = offset / kTagBytes * kTagBytes + kTagBytes;  // the next step
    }
    return false;
  }

  // The chunk whose tag lies just before the position; the position is then
  // at its end.
  void ReadChunk(bool firstChunk) {
    // The header may reach beyond the chunk's end: only the list's end bounds it.
    ByteSpan header = From(position_);
    const std::int32_t chunkLength = header.ReadI32LE();
    const std::int64_t chunkEnd = position_ + 4 + chunkLength;
    header.SkipBytes(4);
    const std::string_view name = ReadCountedText(header);
    if (header.Failed() || chunkLength < kLowestForwardLength) Malformed();
    // The first chunk's stored name is never used.
    groupName_.assign(firstChunk ? std::string_view(kFirstGroupFolder) : name);
    consumer_.OnGroup(groupName_);
    std::int64_t recordStart = fileBytes_ - static_cast<std::int64_t>(header.Remaining());
    consumer_.OnProgress(recordStart, fileBytes_);

    if (chunkLength > kLargestChunkWithoutItems) {
      for (;;) {
        const std::int64_t recordEnd = ReadRecord(recordStart, chunkEnd);
        consumer_.OnItem(item_);
        consumer_.OnProgress(recordEnd, fileBytes_);
        if (recordEnd == chunkEnd) break;
        // The word between two records must lie in the list.
        if (fileBytes_ - recordEnd < 4) Malformed();
        recordStart = recordEnd + 4;
      }
    }
    position_ = chunkEnd;
  }

  // Decodes the record at `recordStart` into item_; returns its end.
  std::int64_t ReadRecord(std::int64_t recordStart, std::int64_t chunkEnd) {
    // The chain has passed the chunk's end when the next length field no
    // longer lies inside the chunk.
    if (chunkEnd - recordStart < 4) Malformed();
    ByteSpan record = From(recordStart);
    const std::int32_t recordLength = record.ReadI32LE();
    const std::int64_t recordEnd = recordStart + 4 + recordLength;
    // Not even the first field fits, or the record ends beyond its chunk or
    // the list.
    if (record.Failed() || recordLength <= 0 || recordEnd > chunkEnd ||
        static_cast<std::size_t>(recordLength) > record.Remaining()) {
      Malformed();
    }
    if (!ReadFields(record.First(static_cast<std::size_t>(recordLength)), item_)) Malformed();
    return recordEnd;
  }

  const ByteSpan list_;
  const std::int64_t fileBytes_;
  const std::u16string& path_;
  IListConsumer& consumer_;
  std::int64_t position_ = 0;
  // One group name and one item in hand; the item's texts lie in the list.
  std::string groupName_;
  TItemRecord item_;
};

void Scan(ByteSpan list, const std::u16string& path, IListConsumer& consumer) {
  ListScanner scanner(list, path, consumer);
  try {
    scanner.Run();
  } catch (const std::bad_alloc&) {
    throw errors::OutOfMemoryError();
  }
}

}  // namespace

void ReadListBytes(std::string_view bytes, const std::u16string& path, IListConsumer& consumer) {
  if (static_cast<std::int64_t>(bytes.size()) > kLargestFileBytes) throw ListFormatError(path);
  Scan(ByteSpan(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()), path, consumer);
}

TListFile LoadListFile(const std::u16string& path) {
  platform::ReadOnlyFile file = platform::ReadOnlyFile::Open(path);
  const std::int64_t fileBytes = file.Size();
  // Positions in the list are 32-bit: a larger file cannot be a list, and
  // scanning only a part of it would pass off a partial result as complete.
  if (fileBytes > kLargestFileBytes) throw ListFormatError(path);
  const auto byteCount = static_cast<std::size_t>(fileBytes);
  std::unique_ptr<unsigned char[]> bytes;
  try {
    bytes.reset(new unsigned char[byteCount]);
  } catch (const std::bad_alloc&) {
    throw errors::OutOfMemoryError();
  }
  // Fewer bytes than the size said: the file has shrunk since, and zeros must
  // not stand in for what it held.
  if (file.ReadAt(0, bytes.get(), byteCount) != byteCount) throw errors::FileReadError(path);
  return TListFile(std::move(file), path, std::move(bytes), byteCount);
}

void ReadListFile(const TListFile& list, IListConsumer& consumer) {
  const std::string_view bytes = list.Bytes();
  Scan(ByteSpan(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()), list.Path(), consumer);
}

void ReadListFile(const std::u16string& path, IListConsumer& consumer) { ReadListFile(LoadListFile(path), consumer); }
