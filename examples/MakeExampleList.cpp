// Writes a small sample launcher list: make-example-list OUTPUT
//
// Three groups with eight items between them: Japanese names (Shift-JIS bytes,
// one with a 0x5C second byte), arguments, working folders, a minimised and a
// maximised item and items with icons of their own. The first group's stored
// name is never shown (it becomes "_static").

#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Show modes as the launcher stores them.
constexpr std::int32_t kNormal = 0;
constexpr std::int32_t kMinimised = 1;
constexpr std::int32_t kMaximised = 2;
// Chunks up to this length hold no items as far as readers are concerned.
constexpr std::size_t kLargestChunkWithoutItems = 300;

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

void AppendWord(std::string& out, std::int32_t value) {
  const auto bits = static_cast<std::uint32_t>(value);
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((bits >> shift) & 0xFFu));
}

// A counted string (length with the terminating byte, text, terminating byte)
// and the word after it.
void AppendText(std::string& out, const std::string& text) {
  AppendWord(out, static_cast<std::int32_t>(text.size() + 1));
  out += text;
  out.push_back('\0');
  AppendWord(out, 0);
}

// The record without its length field. `paddingBytes` follow the flag byte.
std::string RecordBody(const Item& item, std::size_t paddingBytes) {
  std::string body;
  AppendWord(body, 0);
  const std::array<const std::string*, 8> texts = {&item.name,     &item.path, &item.params,      &item.workDir,
                                                   &item.iconFile, nullptr,    &item.description, nullptr};
  for (const std::string* text : texts) AppendText(body, text != nullptr ? *text : std::string());
  AppendWord(body, 0);
  const std::array<std::int32_t, 6> numbers = {0, item.iconIndex, 0, item.showMode, 0, 0};
  for (const std::int32_t number : numbers) {
    AppendWord(body, number);
    AppendWord(body, 0);
    AppendWord(body, 0);
  }
  body.push_back(item.hasIcon ? '\1' : '\0');
  body.append(paddingBytes, '\0');
  return body;
}

std::string ChunkBody(const Group& group, std::size_t lastPaddingBytes) {
  std::string body;
  AppendWord(body, 0);
  AppendText(body, group.name);
  for (std::size_t i = 0; i < group.items.size(); ++i) {
    if (i > 0) AppendWord(body, 0);
    const std::string record = RecordBody(group.items[i], i + 1 == group.items.size() ? lastPaddingBytes : 0);
    AppendWord(body, static_cast<std::int32_t>(record.size()));
    body += record;
  }
  return body;
}

// A chunk must be longer than 300 bytes for its items to be read; a short one
// gets room after its last record's flag byte, which readers skip.
std::string Chunk(const Group& group) {
  std::string body = ChunkBody(group, 0);
  if (body.size() <= kLargestChunkWithoutItems) {
    body = ChunkBody(group, kLargestChunkWithoutItems + 1 - body.size());
  }
  std::string chunk = "PGDT";
  AppendWord(chunk, static_cast<std::int32_t>(body.size()));
  return chunk + body;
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

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make-example-list OUTPUT\n");
    return 2;
  }
  std::string list;
  for (const Group& group : SampleGroups()) list += Chunk(group);
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out.write(list.data(), static_cast<std::streamsize>(list.size()));
  out.close();
  if (!out) {
    std::fprintf(stderr, "make-example-list: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
