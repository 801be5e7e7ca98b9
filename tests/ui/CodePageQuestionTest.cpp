// The program on a system whose code page for programs that are not Unicode
// is not Shift-JIS: the question before a run, and what each answer writes.
// Under Wine the program takes its code page from its locale: C.UTF-8 gives
// 1252, ja_JP.UTF-8 932 (a Japanese Windows), so the same list is converted
// on both and the results compared.

#include <windows.h>
#include <objbase.h>
#include <objidl.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "listbuilder/ListFileBuilder.h"
#include "platform/Platform.h"
#include "tests/support/LinkFileReader.h"
#include "tests/support/ListItems.h"
#include "tests/support/TempFolder.h"
#include "tests/ui/Product.h"
#include "tests/ui/WindowDriver.h"
#include "text/Text.h"
#include "text/Wide.h"
#include "ui/Version.h"
#include "winapi/ComPtr.h"

namespace {

using namespace guidriver;
using listbuilder::ListFileBuilder;
using listbuilder::ListRecord;
using testsupport::Group;
using testsupport::ShortcutItem;
using testsupport::TempFolder;

const std::wstring kCaption = L"qav.dat -> *.lnk\u3000" QAV2LNK_VERSION_TEXT;

// `text` in `codePage`, what it lacks as "?".
std::string Ansi(const std::wstring& text, unsigned codePage) {
  const int bytes = WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                        nullptr);
  std::string out(static_cast<std::size_t>(bytes), '\0');
  WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), out.data(), bytes, nullptr, nullptr);
  return out;
}

// `text` in Shift-JIS, as the launcher writes it.
std::string ShiftJis(const std::wstring& text) { return Ansi(text, 932); }

// `bytes` read by `codePage`'s table.
std::wstring Decoded(unsigned codePage, const std::string& bytes) {
  const int units = MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(units), L'\0');
  MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), out.data(), units);
  return out;
}

// A pair Shift-JIS has no character for; Windows' table reads it as "・".
const std::string kNoCharacter = "\x85\x40";

ListRecord Item(const std::wstring& name, const std::wstring& path, const std::wstring& params,
                const std::wstring& workDir, const std::wstring& iconFile, const std::wstring& description) {
  ListRecord record = testsupport::Roomy(listbuilder::MakeListRecord(ShiftJis(name), ShiftJis(path), ShiftJis(params),
                                                                     ShiftJis(workDir), ShiftJis(iconFile),
                                                                     ShiftJis(description)));
  return record;
}

// Japanese in every text; ソ (83 5C) and 表 (95 5C) put a 0x5C second byte
// into a group name, an item name, a target and an argument.
std::string JapaneseList() {
  ListFileBuilder list;
  ListRecord first = Item(L"メモ帳", L"C:\\ツール\\メモ帳.exe", L"/開く 能力.txt", L"C:\\作業", L"C:\\アイコン\\帳.ico",
                          L"説明のメモ");
  first.flag = 1;
  first.numbers[1] = 2;  // the icon's index
  list.Chunk(Group(ShiftJis(L"ツール"), {first}));
  ListRecord withIcon =
      Item(L"ソース表", L"C:\\ツール\\表計算.exe", L"/開く 表.txt", L"C:\\作業\\ソ", L"C:\\アイコン\\表.ico", L"");
  withIcon.flag = 1;
  withIcon.numbers[1] = 3;
  withIcon.numbers[3] = 2;  // maximised
  ListRecord sameName = Item(L"ソース表", L"C:\\ソ\\表.exe", L"ソ", L"", L"", L"");
  // No name and no description: the name is the target's file-name part.
  ListRecord fromPath = Item(L"", L"D:\\ソフト\\表示.exe", L"-表", L"D:\\ソフト", L"", L"");
  ListRecord unmapped = Item(L"", L"C:\\表.exe", L"", L"", L"", L"");
  unmapped.texts[0] = {kNoCharacter + ShiftJis(L"表")};
  list.Chunk(Group(ShiftJis(L"表示ソフト"), {withIcon, sameName, fromPath, unmapped}));
  return list.Bytes();
}

constexpr std::ptrdiff_t kJapaneseListItems = 5;

std::wstring Question(unsigned codePage) {
  const std::wstring number = std::to_wstring(codePage);
  return L"この Windows の、Unicode 対応ではないプログラム用のコード ページは " + number +
         L" で、日本語 (932) ではありません。\n\n"
         L"リストの名前、リンク先、引数などを日本語 (シフト JIS) として読みますか？\n\n"
         L"「はい」: 日本語として読みます。ランチャーを日本語の Windows で使っていたなら、こちらです。\n"
         L"「いいえ」: この Windows のコード ページ (" + number +
         L") で読みます。ランチャーをこの Windows で使っていたときだけ選んでください。\n"
         L"「キャンセル」: 何も作りません。";
}

// The visible push buttons of a box, by id.
std::vector<int> ButtonIds(HWND box) {
  std::vector<int> ids;
  for (const ControlInfo& control : ChildControls(box)) {
    if (_wcsicmp(control.ClassName.c_str(), L"Button") == 0 && (control.Style & WS_VISIBLE) != 0) {
      ids.push_back(control.Id);
    }
  }
  std::sort(ids.begin(), ids.end());
  return ids;
}

// Everything under `folder` but the program, as "relative\\name", in order.
void CollectTree(const std::wstring& folder, const std::wstring& relative, std::vector<std::wstring>& names) {
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const std::wstring name = found.cFileName;
    if (name == L"." || name == L".." || (relative.empty() && name == L"qav2lnk.exe")) continue;
    names.push_back(relative + name);
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      CollectTree(folder + L"\\" + name, relative + name + L"\\", names);
    }
  } while (FindNextFileW(search, &found));
  FindClose(search);
  std::sort(names.begin(), names.end());
}

std::vector<std::wstring> Tree(const std::u16string& folder) {
  std::vector<std::wstring> names;
  CollectTree(text::ToWide(folder), L"", names);
  std::sort(names.begin(), names.end());
  return names;
}

// A shortcut as the shell's own object reads it through IShellLinkW. (Wine's
// GetPath reads the LinkInfo's ANSI path, which a shortcut whose target the
// system's code page lacks does not keep; the target is compared through the
// ID list.)
struct WideLink {
  std::wstring Arguments;
  std::wstring WorkingDirectory;
  std::wstring IconFile;
  int IconIndex = -1;
  std::uint32_t ShowCommand = 0;  // from the file's bytes: Wine's loader ignores the field
  bool operator==(const WideLink& other) const {
    return Arguments == other.Arguments && WorkingDirectory == other.WorkingDirectory && IconFile == other.IconFile &&
           IconIndex == other.IconIndex && ShowCommand == other.ShowCommand;
  }
};

std::ostream& operator<<(std::ostream& out, const WideLink& link) {
  return out << "{args " << text::Utf16ToUtf8(text::FromWide(link.Arguments)) << ", dir "
             << text::Utf16ToUtf8(text::FromWide(link.WorkingDirectory)) << ", icon "
             << text::Utf16ToUtf8(text::FromWide(link.IconFile)) << "," << link.IconIndex << ", show "
             << link.ShowCommand << "}";
}

WideLink ReadWide(const std::wstring& path) {
  WideLink read;
  winapi::ComPtr<IShellLinkW> link;
  winapi::ComPtr<IPersistFile> file;
  EXPECT_TRUE(SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, link.Put())));
  if (link.Get() == nullptr || FAILED(link->QueryInterface(IID_IPersistFile, file.Put()))) return read;
  EXPECT_TRUE(SUCCEEDED(file->Load(path.c_str(), STGM_READ))) << "cannot load " << text::Utf16ToUtf8(text::FromWide(path));
  wchar_t buffer[INFOTIPSIZE + 1] = {};
  link->GetArguments(buffer, INFOTIPSIZE);
  read.Arguments = buffer;
  buffer[0] = L'\0';
  link->GetWorkingDirectory(buffer, INFOTIPSIZE);
  read.WorkingDirectory = buffer;
  buffer[0] = L'\0';
  link->GetIconLocation(buffer, INFOTIPSIZE, &read.IconIndex);
  read.IconFile = buffer;
  const HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (handle != INVALID_HANDLE_VALUE) {
    char header[0x40] = {};
    DWORD got = 0;
    if (ReadFile(handle, header, sizeof header, &got, nullptr) && got == sizeof header) {
      std::memcpy(&read.ShowCommand, header + 0x3C, 4);
    }
    CloseHandle(handle);
  }
  return read;
}

// What lnkinfo, a reader that is not Windows', prints for the shortcut at
// the program path `path` (a Unix program, started by Wine).
std::string Lnkinfo(const std::u16string& path, const std::u16string& outputFile) {
  auto unixPath = [](const std::u16string& programPath) {
    std::u16string unix = programPath.substr(2);  // Z: is the Unix root
    std::replace(unix.begin(), unix.end(), u'\\', u'/');
    return text::ToWide(unix);
  };
  // Written under another name and renamed when complete: lnkinfo is a Unix
  // process, which Wine gives no handle to wait on.
  const std::wstring output = unixPath(outputFile);
  std::wstring commandLine = L"/bin/sh -c \"lnkinfo -c windows-932 '" + unixPath(path) + L"' > '" + output + L".part' 2>&1; mv '" +
                             output + L".part' '" + output + L"'\"";
  DeleteFileW(text::ToWide(outputFile).c_str());
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    return "cannot start lnkinfo";
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  const bool done = WaitUntil(
      [&] { return GetFileAttributesW(text::ToWide(outputFile).c_str()) != INVALID_FILE_ATTRIBUTES; });
  return done ? testsupport::ReadFileBytes(outputFile) : "lnkinfo gave nothing";
}

// lnkinfo's report (-c windows-932: its ANSI texts are read as Shift-JIS,
// its Unicode texts are UTF-16 whatever the option), split into the target's
// ANSI forms, which Wine writes in the writer's code page (the LinkInfo's
// local path, as bytes, and the shell items' names), the LinkInfo's volume,
// and everything else.
struct LnkinfoView {
  explicit LnkinfoView(const std::string& output) {
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
      const std::size_t colon = line.find(": ");
      const std::string label = line.substr(0, std::min(colon, line.size()));
      if (label.find("Local path") != std::string::npos) {
        localPath = text::ToWide(text::Utf8ToUtf16(line.substr(colon + 2)));
        continue;
      }
      if (label.find("\tName") != std::string::npos) continue;
      if (label.find("Drive type") != std::string::npos || label.find("Drive serial number") != std::string::npos ||
          label.find("Volume label") != std::string::npos) {
        continue;
      }
      rest += line + "\n";
    }
  }
  std::wstring localPath;
  std::string rest;
};

class CodePageQuestion : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr))); }
  void TearDown() override { CoUninitialize(); }

  // Copies the program into `exeFolder` and starts it in `locale`, with
  // `arguments` on its command line; its current folder is the lists'.
  std::unique_ptr<ProductProcess> Start(const std::u16string& exeFolder, const wchar_t* locale,
                                        const std::vector<std::wstring>& arguments = {}) {
    const std::wstring exe = text::ToWide(exeFolder + u"\\qav2lnk.exe");
    EXPECT_TRUE(CopyFileW(ProductPath().c_str(), exe.c_str(), FALSE));
    auto product = std::make_unique<ProductProcess>(exe, text::ToWide(lists_.Path()), arguments, locale);
    form_ = product->WaitForWindow(kCaption);
    EXPECT_NE(form_, nullptr) << "the main window did not appear";
    return product;
  }

  std::wstring WriteList(const std::string& bytes) {
    const std::u16string path = lists_.Path() + u"\\qav.dat";
    testsupport::WriteFileBytes(path, bytes);
    return text::ToWide(path);
  }

  HWND WaitForBox(const ProductProcess& product) {
    HWND box = nullptr;
    WaitUntil([&] {
      for (HWND open : product.Dialogs()) {
        if (IsMessageBox(open) || IsFileDialog(open)) box = open;
      }
      return box != nullptr;
    });
    return box;
  }

  // Converts the list on the command line of the program started in
  // `locale` in `exeFolder`; on a system that asks, answered `answer`.
  void ConvertIn(const std::u16string& exeFolder, const wchar_t* locale, int answer) {
    const auto product = Start(exeFolder, locale, {WriteList(JapaneseList())});
    ASSERT_NE(form_, nullptr);
    if (answer != 0) {
      const HWND box = WaitForBox(*product);
      ASSERT_NE(box, nullptr) << "no question";
      ASSERT_TRUE(IsMessageBox(box));
      EXPECT_EQ(ReadMessageBox(box).Text, Question(1252));
      PressButton(box, answer);
    }
    // Without a question the run starts only after the window has shown,
    // which may look idle before it: then the run has ended once every item
    // has its shortcut.
    const auto ran = [&] {
      const std::vector<std::wstring> tree = Tree(exeFolder);
      return answer != 0 || std::count_if(tree.begin(), tree.end(), [](const std::wstring& name) {
                              return name.size() > 4 && name.substr(name.size() - 4) == L".lnk";
                            }) == kJapaneseListItems;
    };
    ASSERT_TRUE(WaitUntil([&] { return ran() && IsIdle(*product, form_); })) << "the run did not end";
    for (HWND open : product->Dialogs()) {
      ADD_FAILURE() << "a box after the run: " << text::Utf16ToUtf8(text::FromWide(ReadMessageBox(open).Text));
    }
  }

  TempFolder lists_;
  TempFolder scratch_;
  HWND form_ = nullptr;
};

// The box: three buttons, "Yes" the default, the system's code page named,
// before the file dialog; Cancel writes nothing and opens no dialog.
TEST_F(CodePageQuestion, AsksWithYesNoAndCancelYesTheDefaultBeforeTheDialog) {
  TempFolder exe;
  WriteList(JapaneseList());
  const auto product = Start(exe.Path(), L"C.UTF-8");
  ASSERT_NE(form_, nullptr);
  PostMessageW(ChildControls(form_).at(0).Handle, BM_CLICK, 0, 0);
  const HWND box = WaitForBox(*product);
  ASSERT_NE(box, nullptr) << "no question";
  ASSERT_TRUE(IsMessageBox(box)) << "the question comes before the file dialog";
  const MessageBoxContent shown = ReadMessageBox(box);
  EXPECT_EQ(shown.Title, L"qav2lnk");
  EXPECT_EQ(shown.Text, Question(1252));
  EXPECT_EQ(ButtonIds(box), (std::vector<int>{IDCANCEL, IDYES, IDNO}));
  // The default button is the one drawn as such and given the focus, which
  // Enter presses. (Wine's DM_GETDEFID names the box template's hidden OK.)
  for (const int id : {IDYES, IDNO, IDCANCEL}) {
    const bool isDefault = (GetWindowLongW(GetDlgItem(box, id), GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
    EXPECT_EQ(isDefault, id == IDYES) << "button " << id;
  }
  GUITHREADINFO thread{};
  thread.cbSize = sizeof thread;
  ASSERT_TRUE(GetGUIThreadInfo(GetWindowThreadProcessId(box, nullptr), &thread));
  EXPECT_EQ(thread.hwndFocus, GetDlgItem(box, IDYES));
  PressButton(box, IDCANCEL);
  ASSERT_TRUE(WaitUntil([&] { return IsIdle(*product, form_); })) << "a dialog after Cancel";
  EXPECT_TRUE(Tree(exe.Path()).empty());
}

// "Yes" on 1252 writes the folders, names and shortcut values a Japanese
// system writes for the same list.
TEST_F(CodePageQuestion, YesWritesWhatAJapaneseSystemWrites) {
  TempFolder onShiftJis;
  TempFolder onOther;
  ASSERT_NO_FATAL_FAILURE(ConvertIn(onShiftJis.Path(), L"ja_JP.UTF-8", 0));
  ASSERT_NO_FATAL_FAILURE(ConvertIn(onOther.Path(), L"C.UTF-8", IDYES));

  const std::vector<std::wstring> expected = {
      L"_static",
      L"_static\\説明のメモ.lnk",
      L"表示ソフト",
      L"表示ソフト\\・表.lnk",
      L"表示ソフト\\ソース表 (2).lnk",
      L"表示ソフト\\ソース表.lnk",
      L"表示ソフト\\表示.lnk",
  };
  std::vector<std::wstring> sortedExpected = expected;
  std::sort(sortedExpected.begin(), sortedExpected.end());
  EXPECT_EQ(Tree(onShiftJis.Path()), sortedExpected) << "a Japanese system's names";
  EXPECT_EQ(Tree(onOther.Path()), sortedExpected);

  for (const std::wstring& name : sortedExpected) {
    if (name.size() < 4 || name.substr(name.size() - 4) != L".lnk") continue;
    SCOPED_TRACE(text::Utf16ToUtf8(text::FromWide(name)));
    const std::u16string relative = text::FromWide(name);
    const WideLink japanese = ReadWide(text::ToWide(onShiftJis.Path() + u"\\" + relative));
    EXPECT_EQ(ReadWide(text::ToWide(onOther.Path() + u"\\" + relative)), japanese);
    const LnkinfoView lnkJapanese(Lnkinfo(onShiftJis.Path() + u"\\" + relative, scratch_.Path() + u"\\ja.txt"));
    const LnkinfoView lnkOther(Lnkinfo(onOther.Path() + u"\\" + relative, scratch_.Path() + u"\\other.txt"));
    ASSERT_FALSE(lnkJapanese.localPath.empty()) << lnkJapanese.rest;
    EXPECT_NE(lnkJapanese.rest.find("Command line arguments"), std::string::npos) << lnkJapanese.rest;
    EXPECT_EQ(lnkOther.rest, lnkJapanese.rest);
    // Wine's writer keeps the LinkInfo's path only in the ANSI code page of
    // the system it runs on ("?" for what 1252 lacks), and the program leaves
    // such a LinkInfo out: the target is the one the ID list names, which is
    // the one the Japanese system's ANSI path names.
    const std::wstring& target = lnkJapanese.localPath;
    const auto fileJapanese =
        testsupport::ParseLinkFile(testsupport::ReadFileBytes(onShiftJis.Path() + u"\\" + relative));
    const auto fileOther = testsupport::ParseLinkFile(testsupport::ReadFileBytes(onOther.Path() + u"\\" + relative));
    ASSERT_TRUE(fileJapanese.idList && fileOther.idList);
    EXPECT_EQ(testsupport::IdListPath(*fileJapanese.idList), text::FromWide(target));
    EXPECT_EQ(testsupport::IdListPath(*fileOther.idList), text::FromWide(target));
    EXPECT_TRUE(lnkOther.localPath.empty() && !fileOther.linkInfo) << "1252 lacks the target's characters: no LinkInfo";
    EXPECT_NE(target.find_first_of(L"ツ表ソ"), std::wstring::npos);
  }
  const WideLink withIcon = ReadWide(text::ToWide(onOther.Path() + u"\\表示ソフト\\ソース表.lnk"));
  EXPECT_EQ(withIcon, (WideLink{L"/開く 表.txt", L"C:\\作業\\ソ", L"C:\\アイコン\\表.ico", 3, 3}));
}

// "No" reads the list by the system's own code page, as before: the bytes
// of ツール and 表示ソフト read as 1252 characters, the "\" of 表 (95 5C) a
// character file names cannot hold.
TEST_F(CodePageQuestion, NoReadsTheListByTheSystemsCodePage) {
  TempFolder exe;
  ASSERT_NO_FATAL_FAILURE(ConvertIn(exe.Path(), L"C.UTF-8", IDNO));
  auto asRead = [](const std::wstring& japanese) {
    std::wstring name = Decoded(1252, ShiftJis(japanese));
    std::replace(name.begin(), name.end(), L'\\', L'_');
    return name;
  };
  const std::wstring group = asRead(L"表示ソフト");
  const std::vector<std::wstring> names = Tree(exe.Path());
  EXPECT_NE(std::find(names.begin(), names.end(), L"_static\\" + asRead(L"説明のメモ") + L".lnk"), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), group + L"\\" + asRead(L"ソース表") + L".lnk"), names.end());
  EXPECT_EQ(std::find(names.begin(), names.end(), L"表示ソフト"), names.end());
  const WideLink read = ReadWide(text::ToWide(exe.Path() + u"\\" + text::FromWide(group) + u"\\" +
                                             text::FromWide(asRead(L"ソース表")) + u".lnk"));
  EXPECT_EQ(read.Arguments, Decoded(1252, ShiftJis(L"/開く 表.txt")));
  EXPECT_EQ(read.WorkingDirectory, Decoded(1252, ShiftJis(L"C:\\作業\\ソ")));
}

// "Cancel" on a command line's list: no run, nothing written.
TEST_F(CodePageQuestion, CancelWritesNothing) {
  TempFolder exe;
  ASSERT_NO_FATAL_FAILURE(ConvertIn(exe.Path(), L"C.UTF-8", IDCANCEL));
  EXPECT_TRUE(Tree(exe.Path()).empty());
}

}  // namespace
