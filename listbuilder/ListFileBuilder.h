#pragma once
// Builds launcher list files byte by byte for the tests: little-endian words,
// counted strings, raw bytes, whole chunks and item records. Every length field
// is computed from what is written unless the test sets it, so a test can damage
// exactly one field. The builder remembers where it put each chunk and record.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace listbuilder {

// A counted string as the list stores it: length L, the text, a terminating
// byte, then a 4-byte word.
struct ListText {
  ListText() = default;
  ListText(std::string text) : bytes(std::move(text)) {}  // NOLINT: implicit on purpose
  ListText(const char* text) : bytes(text) {}             // NOLINT: implicit on purpose
  ListText(std::string text, std::int32_t lengthField) : bytes(std::move(text)), length(lengthField) {}

  std::string bytes;                   // written as they stand
  std::optional<std::int32_t> length;  // L; bytes + 1 unless set
  char terminator = '\0';
  std::int32_t word = 0;
};

// One item record. Numbers 0 to 5 in file order (1: icon index, 3: show mode).
struct ListRecord {
  std::array<ListText, 8> texts;
  std::array<std::int32_t, 6> numbers{};
  std::uint8_t flag = 0;
  std::string padding;                 // after the flag byte, inside the record
  std::optional<std::int32_t> length;  // N; the bytes that follow it unless set
};

// One group chunk; its records are written one after another with a 4-byte word
// between them.
struct ListChunk {
  ListText name;
  std::vector<ListRecord> records;
  std::string padding;                 // after the header and the records, inside the chunk
  std::optional<std::int32_t> length;  // K; the bytes that follow it unless set
};

// Offsets into the built bytes.
struct RecordLayout {
  std::size_t start = 0;      // the record's length field
  std::size_t fieldsEnd = 0;  // just after the flag byte
  std::size_t end = 0;        // just after the record's bytes (what a computed N reaches)
};

struct ChunkLayout {
  std::size_t tag = 0;        // first byte of "PGDT"
  std::size_t headerEnd = 0;  // just after the word that follows the group name
  std::size_t end = 0;        // just after the chunk's bytes (what a computed K reaches)
  std::int32_t length = 0;    // K as written
  std::vector<RecordLayout> records;
};

class ListFileBuilder {
 public:
  ListFileBuilder& Word(std::int32_t value);  // 32-bit little-endian
  ListFileBuilder& Raw(std::string_view bytes);
  ListFileBuilder& Text(const ListText& text);
  ListFileBuilder& Record(const ListRecord& record);
  ListFileBuilder& Chunk(const ListChunk& chunk);

  const std::string& Bytes() const { return bytes_; }
  std::size_t Size() const { return bytes_.size(); }
  // The chunks written by Chunk(), in order.
  const std::vector<ChunkLayout>& Chunks() const { return chunks_; }

 private:
  RecordLayout WriteRecord(const ListRecord& record);
  void PatchWord(std::size_t offset, std::int32_t value);

  std::string bytes_;
  std::vector<ChunkLayout> chunks_;
};

// A record with texts 0 to 4 and 6 set (5 and 7 empty), as items usually are.
ListRecord MakeListRecord(std::string name, std::string path, std::string params = {}, std::string workDir = {},
                          std::string iconFile = {}, std::string description = {});

// The text a reader takes from `text`: L - 1 bytes of it, none when L <= 1.
std::string TextAsRead(const ListText& text);

}  // namespace listbuilder
