// Writes a sample launcher list: make-example-list [--items COUNT] OUTPUT
//
// Without --items: three groups with eight items between them: Japanese names
// (Shift-JIS bytes, one with a 0x5C second byte), arguments, working folders, a
// minimised and a maximised item and items with icons of their own. The first
// group's stored name is never shown (it becomes "_static").
//
// With --items COUNT: a large list for watching a long run, COUNT items in
// groups of 100, each a numbered copy of one of the sample items.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "listbuilder/ListFileBuilder.h"

namespace {

// Show modes as the launcher stores them.
constexpr std::int32_t kNormal = 0;
constexpr std::int32_t kMinimised = 1;
constexpr std::int32_t kMaximised = 2;
// Chunks up to this length hold no items as far as readers are concerned.
constexpr std::int32_t kLargestChunkWithoutItems = 300;

struct Item {
  std::string name;
  std::string path;
  std::string params;
  std::string workDir;
  std::string iconFile;
  std::string description;
  std::int32_t iconIndex = 0;
  std::int32_t showMode = kNormal;
  bool hasIcon = false;
};

struct Group {
  std::string name;
  std::vector<Item> items;
};

listbuilder::ListRecord Record(const Item& item) {
  listbuilder::ListRecord record = listbuilder::MakeListRecord(item.name, item.path, item.params, item.workDir,
                                                               item.iconFile, item.description);
  record.numbers = {0, item.iconIndex, 0, item.showMode, 0, 0};
  record.flag = item.hasIcon ? 1 : 0;
  return record;
}

// A chunk must be longer than 300 bytes for its items to be read; a short one
// gets room after its last record's flag byte, which readers skip.
std::string Chunk(const Group& group) {
  listbuilder::ListChunk chunk;
  chunk.name = group.name;
  for (const Item& item : group.items) chunk.records.push_back(Record(item));
  const std::int32_t length = listbuilder::ListFileBuilder().Chunk(chunk).Chunks().front().length;
  if (length <= kLargestChunkWithoutItems && !chunk.records.empty()) {
    chunk.records.back().padding.assign(static_cast<std::size_t>(kLargestChunkWithoutItems + 1 - length), '\0');
  }
  return listbuilder::ListFileBuilder().Chunk(chunk).Bytes();
}

std::vector<Group> SampleGroups() {
  const std::string system32 = "C:\\Windows\\system32";
  Group standard{"Standard", {}};
  standard.items.push_back({"\x83\x81\x83\x82\x92\xA0",  // メモ帳
                            "C:\\Windows\\notepad.exe", "", "C:\\Windows", "",
                            "\x83\x65\x83\x4C\x83\x58\x83\x67\x82\xF0\x95\xD2\x8F\x57\x82\xB5\x82\xDC\x82\xB7",  // テキストを編集します
                            0, kNormal, false});
  standard.items.push_back({"\x93\x64\x91\xEC",  // 電卓
                            system32 + "\\calc.exe", "", system32, "", "", 0, kMaximised, false});
  standard.items.push_back({"Readme", "C:\\Windows\\notepad.exe", "C:\\readme.txt", "C:\\", "", "Read me first", 0,
                            kNormal, false});

  Group tools{"\x83\x63\x81\x5B\x83\x8B", {}};  // ツール
  tools.items.push_back({"\x83\x52\x83\x7D\x83\x93\x83\x68\x20\x83\x76\x83\x8D\x83\x93\x83\x76\x83\x67",  // コマンド プロンプト
                         system32 + "\\cmd.exe", "/k cd \\", "C:\\", "", "", 0, kMinimised, false});
  tools.items.push_back({"\x83\x79\x83\x43\x83\x93\x83\x67",  // ペイント
                         system32 + "\\mspaint.exe", "", "", system32 + "\\shell32.dll", "", 12, kNormal, true});
  tools.items.push_back({"\x83\x8C\x83\x57\x83\x58\x83\x67\x83\x8A\x20\x83\x47\x83\x66\x83\x42\x83\x5E",  // レジストリ エディタ
                         "C:\\Windows\\regedit.exe", "", "", "C:\\Windows\\regedit.exe", "", 0, kNormal, true});

  Group system{"\x95\x5C\x8E\xA6", {}};  // 表示: its second byte is 0x5C, a "\" in ASCII
  system.items.push_back({"\x83\x47\x83\x4E\x83\x58\x83\x76\x83\x8D\x81\x5B\x83\x89",  // エクスプローラ
                          "C:\\Windows\\explorer.exe", "/e,C:\\", "C:\\", "", "", 0, kMaximised, false});
  system.items.push_back({"desk",
                          system32 + "\\control.exe", "desk.cpl", system32, system32 + "\\shell32.dll",
                          "\x89\xE6\x96\xCA\x82\xCC\x95\x5C\x8E\xA6\x90\xDD\x92\xE8",  // 画面の表示設定
                          34, kNormal, true});
  return {standard, tools, system};
}

constexpr std::size_t kItemsPerLargeGroup = 100;

// " 007" for (7, 3): a blank, then `number` with zeros in front to `width` digits.
std::string Numbered(std::size_t number, std::size_t width) {
  std::string digits = std::to_string(number);
  if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
  return " " + digits;
}

// `itemCount` numbered copies of the sample items, in groups of 100 named
// "一覧 001", "一覧 002", ...
std::vector<Group> LargeGroups(std::size_t itemCount) {
  std::vector<Item> samples;
  for (const Group& group : SampleGroups()) samples.insert(samples.end(), group.items.begin(), group.items.end());
  std::vector<Group> groups;
  for (std::size_t i = 0; i < itemCount; ++i) {
    if (i % kItemsPerLargeGroup == 0) {
      groups.push_back({"\x88\xEA\x97\x97" + Numbered(groups.size() + 1, 3), {}});  // 一覧
    }
    Item item = samples[i % samples.size()];
    const std::string number = Numbered(i + 1, 4);
    item.name += number;
    if (!item.description.empty()) item.description += number;
    groups.back().items.push_back(std::move(item));
  }
  return groups;
}

int Usage() {
  std::fprintf(stderr, "usage: make-example-list [--items COUNT] OUTPUT\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<Group> groups;
  const char* output = nullptr;
  if (argc == 2) {
    groups = SampleGroups();
    output = argv[1];
  } else if (argc == 4 && std::string(argv[1]) == "--items") {
    char* end = nullptr;
    const unsigned long long count = std::strtoull(argv[2], &end, 10);
    if (end == argv[2] || *end != '\0' || count == 0 || count > 1000000) return Usage();
    groups = LargeGroups(static_cast<std::size_t>(count));
    output = argv[3];
  } else {
    return Usage();
  }
  std::string list;
  for (const Group& group : groups) list += Chunk(group);
  std::ofstream out(output, std::ios::binary | std::ios::trunc);
  out.write(list.data(), static_cast<std::streamsize>(list.size()));
  out.close();
  if (!out) {
    std::fprintf(stderr, "make-example-list: cannot write %s\n", output);
    return 1;
  }
  return 0;
}
