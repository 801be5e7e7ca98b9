#include "bench/BenchLists.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>

#include "listbuilder/ListFileBuilder.h"
#include "text/Text.h"

namespace bench {

namespace {

// The words of the texts, ASCII or Shift-JIS. Each Japanese word is its bytes
// alone, so that no hex escape runs into a digit that follows it.
struct Words {
  std::string group, item, description, programs, app, target, icons, argument;
};

const Words kAsciiWords{"Group", "Item", "Description of item", "Programs", "app", "app", "icons", "a b"};
const Words kJapaneseWords{
    "\x83\x4F\x83\x8B\x81\x5B\x83\x76",                  // グループ
    "\x8D\x80\x96\xDA",                                  // 項目
    "\x90\xE0\x96\xBE",                                  // 説明
    "\x83\x76\x83\x8D\x83\x4F\x83\x89\x83\x80",          // プログラム
    "\x83\x41\x83\x76\x83\x8A",                          // アプリ
    "\x95\x5C\x8E\xA6",                                  // 表示, whose second byte is that of "\\"
    "\x83\x41\x83\x43\x83\x52\x83\x93",                  // アイコン
    "\x8E\x91\x97\xBF \x83\x74\x83\x48\x83\x8B\x83\x5F\x81\x5B",  // 資料 フォルダー
};

// "-n NUMBER" and a quoted argument, then options up to `bytes` (a long
// command line of the kind an installer writes), or the usual short line when
// `bytes` is 0.
std::string Arguments(const std::string& number, const Words& words, int bytes) {
  std::string arguments = "-n " + number + " \"" + words.argument + "\"";
  if (bytes <= 0) return arguments;
  for (int option = 0; arguments.size() < static_cast<std::size_t>(bytes); ++option) {
    arguments += " --option" + std::to_string(option) + "=C:\\Data\\value" + std::to_string(option);
  }
  arguments.resize(static_cast<std::size_t>(bytes));
  return arguments;
}

// One group's chunk; items carry every field a conversion maps.
std::string GroupChunk(int group, int itemCount, int argumentBytes, const Words& words) {
  listbuilder::ListChunk chunk;
  chunk.name = words.group + " " + std::to_string(group);
  for (int item = 0; item < itemCount; ++item) {
    const std::string number = std::to_string(group) + "-" + std::to_string(item);
    const std::string folder = "C:\\" + words.programs + "\\" + words.app + number;
    listbuilder::ListRecord record = listbuilder::MakeListRecord(
        words.item + " " + number, folder + "\\" + words.target + ".exe", Arguments(number, words, argumentBytes),
        folder, folder + "\\" + words.icons + ".dll", words.description + " " + number);
    record.numbers = {0, item % 4, 0, item % 3, 0, 0};
    record.flag = item % 5 == 0 ? 1 : 0;
    // Bytes after the flag byte belong to the record and are skipped by the
    // reader; they keep even a one-item chunk above the 300-byte threshold.
    record.padding.assign(32, '\0');
    chunk.records.push_back(std::move(record));
  }
  return listbuilder::ListFileBuilder().Chunk(chunk).Bytes();
}

}  // namespace

std::int64_t WriteBenchList(const std::string& hostPath, BenchListShape shape) {
  std::ofstream file(hostPath, std::ios::binary | std::ios::trunc);
  if (!file) throw std::runtime_error("cannot write " + hostPath);
  std::int64_t total = 0;
  for (int group = 0; shape.targetBytes > 0 ? total < shape.targetBytes : group < shape.groupCount; ++group) {
    const std::string chunk =
        GroupChunk(group, shape.itemsPerGroup, shape.argumentBytes, shape.japanese ? kJapaneseWords : kAsciiWords);
    file.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    total += static_cast<std::int64_t>(chunk.size());
  }
  if (!file.flush()) throw std::runtime_error("cannot write " + hostPath);
  return total;
}

std::u16string ProgramPathOf(const std::filesystem::path& hostPath) {
  return text::ProgramPathOfNative(hostPath.string());
}

}  // namespace bench
