/*
 * Appends list data to one growing byte string. The length fields of records and chunks go in as
 * placeholders and are patched once the bytes they count are written. A chunk writes its records
 * through the same routine as a lone record, but only chunks leave their offsets behind for the
 * caller.
 */
#include "listbuilder/ListFileBuilder.h"

namespace listbuilder {

namespace {
constexpr std::int32_t kUnset = 0;

std::int32_t LengthOf(std::size_t byteCount) { return static_cast<std::int32_t>(byteCount); }
}  // namespace

ListFileBuilder& ListFileBuilder::Word(std::int32_t value) {
  // Unsigned, so that shifting a negative value brings in zero bits: -2 is written as FE FF FF FF.
  const auto bits = static_cast<std::uint32_t>(value);
  for (int shift = 0; shift < 32; shift += 8) bytes_.push_back(static_cast<char>((bits >> shift) & 0xFFu));
  return *this;
}

ListFileBuilder& ListFileBuilder::Raw(std::string_view bytes) {
  bytes_.append(bytes);
  return *this;
}

ListFileBuilder& ListFileBuilder::Text(const ListText& text) {
  // Counts the terminator but not the word after it: "abc" gives 4. A length set by the caller
  // changes this field alone, not the bytes that follow.
  Word(text.length.value_or(LengthOf(text.bytes.size() + 1)));
  Raw(text.bytes);
  bytes_.push_back(text.terminator);
  return Word(text.word);
}

ListFileBuilder& ListFileBuilder::Record(const ListRecord& record) {
  WriteRecord(record);
  return *this;
}

RecordLayout ListFileBuilder::WriteRecord(const ListRecord& record) {
  RecordLayout layout;
  layout.start = bytes_.size();
  Word(kUnset);
  Word(0);
  for (const ListText& text : record.texts) Text(text);
  Word(0);
  for (const std::int32_t number : record.numbers) {
    Word(number);
    Word(0);
    Word(0);
  }
  bytes_.push_back(static_cast<char>(record.flag));
  layout.fieldsEnd = bytes_.size();
  Raw(record.padding);
  layout.end = bytes_.size();
  // N leaves out its own 4 bytes: a default record takes 157 bytes and stores 153.
  PatchWord(layout.start, record.length.value_or(LengthOf(layout.end - layout.start - 4)));
  return layout;
}

ListFileBuilder& ListFileBuilder::Chunk(const ListChunk& chunk) {
  ChunkLayout layout;
  layout.tag = bytes_.size();
  Raw("PGDT");
  Word(kUnset);
  Word(0);
  Text(chunk.name);
  layout.headerEnd = bytes_.size();
  for (std::size_t i = 0; i < chunk.records.size(); ++i) {
    // Outside both neighbours' N, yet counted in the chunk's K.
    if (i > 0) Word(0);
    layout.records.push_back(WriteRecord(chunk.records[i]));
  }
  Raw(chunk.padding);
  layout.end = bytes_.size();
  // K leaves out the tag and itself, 4 bytes each.
  layout.length = chunk.length.value_or(LengthOf(layout.end - layout.tag - 8));
  PatchWord(layout.tag + 4, layout.length);
  chunks_.push_back(std::move(layout));
  return *this;
}

void ListFileBuilder::PatchWord(std::size_t offset, std::int32_t value) {
  const auto bits = static_cast<std::uint32_t>(value);
  for (std::size_t i = 0; i < 4; ++i) bytes_[offset + i] = static_cast<char>((bits >> (8 * i)) & 0xFFu);
}

ListRecord MakeListRecord(std::string name, std::string path, std::string params, std::string workDir,
                          std::string iconFile, std::string description) {
  ListRecord record;
  record.texts[0] = std::move(name);
  record.texts[1] = std::move(path);
  record.texts[2] = std::move(params);
  record.texts[3] = std::move(workDir);
  record.texts[4] = std::move(iconFile);
  record.texts[6] = std::move(description);
  return record;
}

std::string TextAsRead(const ListText& text) {
  const std::int32_t length = text.length.value_or(LengthOf(text.bytes.size() + 1));
  // Also keeps a negative length from turning into a huge unsigned count; one that is too large is
  // cut by substr.
  if (length <= 1) return {};
  return text.bytes.substr(0, static_cast<std::size_t>(length - 1));
}

}  // namespace listbuilder
