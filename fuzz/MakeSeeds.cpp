// Writes a handful of well-formed lists into a folder, as the first corpus for
// the fuzzers of the list reader and of the whole conversion:
// list-seed-maker FOLDER

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "listbuilder/ListFileBuilder.h"

using listbuilder::ListChunk;
using listbuilder::ListFileBuilder;
using listbuilder::ListRecord;
using listbuilder::MakeListRecord;

namespace {

ListRecord Item(const std::string& name, std::size_t paddingBytes) {
  ListRecord record = MakeListRecord(name, "C:\\Windows\\" + name + ".exe", "/a", "C:\\Windows", "", "desc");
  record.numbers = {0, 1, 0, 2, 0, 0};
  record.flag = 1;
  record.padding = std::string(paddingBytes, '\0');
  return record;
}

ListChunk Chunk(const std::string& name, std::vector<ListRecord> records) {
  ListChunk chunk;
  chunk.name = name;
  chunk.records = std::move(records);
  return chunk;
}

void Write(const std::filesystem::path& folder, const std::string& name, const std::string& bytes) {
  std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: list-seed-maker FOLDER\n");
    return 2;
  }
  const std::filesystem::path folder(argv[1]);
  std::filesystem::create_directories(folder);

  Write(folder, "one-group", ListFileBuilder().Chunk(Chunk("g", {Item("notepad", 140)})).Bytes());
  Write(folder, "small-chunk", ListFileBuilder().Chunk(Chunk("empty", {})).Bytes());
  Write(folder, "three-groups",
        ListFileBuilder()
            .Raw("head")
            .Chunk(Chunk("first", {Item("a", 140), Item("b", 3)}))
            .Chunk(Chunk("\x83\x81\x83\x82", {}))
            .Raw("junk")
            .Chunk(Chunk("tools", {Item("c", 150), Item("d", 0), Item("e", 1)}))
            .Raw("xy")
            .Bytes());
  Write(folder, "misaligned",
        ListFileBuilder().Chunk(Chunk("x", {Item("a", 140)})).Raw("abc").Chunk(Chunk("y", {Item("b", 140)})).Bytes());
  // Names a conversion must make safe: separators, dots, device names, and
  // Shift-JIS pairs whose second byte is 0x5C (a real one and one without a
  // character; were its 0x5C a separator, the last group's folder would lie
  // in the one before).
  ListRecord awkward = Item("a\\b", 140);
  awkward.texts[6] = "..";
  ListRecord device = Item("NUL", 140);
  device.texts[6] = "\x95\x5C\x8E\xA6";
  ListRecord unmapped = Item("x", 140);
  unmapped.texts[6] = "\x85\x5C\x85\x5Cy";
  Write(folder, "names",
        ListFileBuilder()
            .Chunk(Chunk("first", {awkward}))
            .Chunk(Chunk("C:\\x\\..", {device, unmapped}))
            .Chunk(Chunk("\x85\x5C", {Item("z", 140)}))
            .Chunk(Chunk("\x85\x5C" "A", {Item("w", 140)}))
            .Bytes());
  // Several kilobytes of chunks, records and texts of many lengths and gaps
  // between chunks, for the fuzzer to cut and splice.
  ListFileBuilder longer;
  for (int chunk = 0; chunk < 6; ++chunk) {
    std::vector<ListRecord> records;
    for (int item = 0; item < 4; ++item) {
      ListRecord record = Item("item" + std::to_string(chunk) + std::to_string(item), static_cast<std::size_t>(item * 7));
      record.texts[2] = std::string(static_cast<std::size_t>(40 + 90 * item), 'p');
      records.push_back(std::move(record));
    }
    longer.Chunk(Chunk("group" + std::to_string(chunk), std::move(records))).Raw("gap!");
  }
  Write(folder, "several-chunks", longer.Bytes());
  return 0;
}
