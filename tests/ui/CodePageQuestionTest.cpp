// The program on a system whose code page for programs that are not Unicode
// is not Shift-JIS: the question about a list whose texts read differently as
// Shift-JIS, after the list is chosen, and what each answer writes. Under Wine
// the program takes its code page from its locale: C.UTF-8 gives 1252,
// hi_IN.UTF-8 65001, ja_JP.UTF-8 932 (a Japanese Windows), so the same list
// is converted on both and the results compared.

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
#include "tests/support/CaseNames.h"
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
  return testsupport::Roomy(listbuilder::MakeListRecord(ShiftJis(name), ShiftJis(path), ShiftJis(params),
                                                        ShiftJis(workDir), ShiftJis(iconFile), ShiftJis(description)));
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

// A list of ASCII texts: both readings give the same.
std::string AsciiList() {
  ListFileBuilder list;
  list.Chunk(Group("x", {testsupport::ShortcutItem("Editor", "C:\\Windows\\notepad.exe", "")}));
  list.Chunk(Group("Tools", {testsupport::ShortcutItem("Paint", "C:\\Windows\\mspaint.exe", "")}));
  return list.Bytes();
}

// The Japanese list, then a chunk whose header says it ends before its own
// tag: the reader stops there with its format error.
std::string DamagedJapaneseList() {
  return JapaneseList() + ListFileBuilder().Raw("PGDT").Word(-100).Word(0).Word(1).Raw(std::string(1, '\0')).Word(0).Bytes();
}

// The question: a dialog with the three answers by their ids, no message
// box (whose text lies in a static control of id 0xFFFF).
bool IsQuestion(HWND dialog) {
  return !IsMessageBox(dialog) && !IsFileDialog(dialog) && GetDlgItem(dialog, IDYES) != nullptr &&
         GetDlgItem(dialog, IDNO) != nullptr && GetDlgItem(dialog, IDCANCEL) != nullptr;
}

// Every text the question shows, its controls' in order.
std::wstring QuestionText(HWND question) {
  std::wstring shown;
  for (const ControlInfo& control : ChildControls(question)) shown += control.Text + L"\n";
  return shown;
}

// `part` occurs in `text`.
bool Shows(const std::wstring& text, const std::wstring& part) { return text.find(part) != std::wstring::npos; }

// Everything under `folder` but the program, as "relative\\name".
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
}

// The same, in order.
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
    // Z: is the Unix root.
    return text::ToWide(text::Utf8ToUtf16(text::NativePathOf(programPath.substr(2))));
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

  std::wstring WriteList(const std::string& bytes, const std::u16string& name = u"qav.dat") {
    const std::u16string path = lists_.Path() + u"\\" + name;
    testsupport::WriteFileBytes(path, bytes);
    return text::ToWide(path);
  }

  // Any box or dialog of the product.
  static bool IsAnyDialog(HWND dialog) { return IsMessageBox(dialog) || IsFileDialog(dialog) || IsQuestion(dialog); }

  // The question, once it shows, checked for what every question shows: the
  // program's title, the code page's number, the answers in the program's
  // own words by their ids, Shift-JIS the default, and the list's file name
  // and folder. Null when another dialog shows, or none.
  HWND WaitForQuestion(const ProductProcess& product, unsigned codePage, const std::wstring& listPath) {
    // Not the file dialog, which may still show as it closes.
    const HWND dialog = product.WaitForDialog([](HWND open) { return IsQuestion(open) || IsMessageBox(open); });
    if (dialog == nullptr || !IsQuestion(dialog)) {
      ADD_FAILURE() << (dialog == nullptr ? "no question" : "another box in place of the question");
      return nullptr;
    }
    const std::wstring number = std::to_wstring(codePage);
    EXPECT_EQ(WindowText(dialog), L"qav2lnk");
    EXPECT_EQ(WindowText(GetDlgItem(dialog, IDYES)), L"日本語 (シフト JIS) として読む");
    EXPECT_EQ(WindowText(GetDlgItem(dialog, IDNO)), L"この Windows のコード ページ (" + number + L") で読む");
    EXPECT_EQ(WindowText(GetDlgItem(dialog, IDCANCEL)), L"キャンセル");
    const std::wstring shown = QuestionText(dialog);
    const std::size_t separator = listPath.find_last_of(L'\\');
    EXPECT_TRUE(Shows(shown, listPath.substr(separator + 1))) << "the list's file name";
    EXPECT_TRUE(Shows(shown, listPath.substr(0, separator))) << "the list's folder";
    EXPECT_TRUE(Shows(shown, L" " + number + L" ")) << "the code page's number";
    // The default answer is the one with the focus, which Enter presses.
    GUITHREADINFO thread{};
    thread.cbSize = sizeof thread;
    EXPECT_TRUE(GetGUIThreadInfo(GetWindowThreadProcessId(dialog, nullptr), &thread));
    EXPECT_EQ(thread.hwndFocus, GetDlgItem(dialog, IDYES)) << "Shift-JIS is the default";
    return dialog;
  }

  // Fails the test for every box the product shows.
  void ExpectNoBox(const ProductProcess& product) {
    for (HWND open : product.Dialogs()) {
      ADD_FAILURE() << "a box: " << text::Utf16ToUtf8(text::FromWide(QuestionText(open)));
    }
  }

  // Converts the Japanese list on the command line of the program started in
  // `locale` in `exeFolder`; on a system that asks (`codePage` not 932),
  // answered `answer`.
  void ConvertIn(const std::u16string& exeFolder, const wchar_t* locale, unsigned codePage, int answer) {
    const std::wstring list = WriteList(JapaneseList());
    const auto product = Start(exeFolder, locale, {list});
    ASSERT_NE(form_, nullptr);
    if (codePage != platform::kShiftJis) {
      const HWND question = WaitForQuestion(*product, codePage, list);
      ASSERT_NE(question, nullptr);
      // The first name of the list, both ways.
      const std::wstring shown = QuestionText(question);
      EXPECT_TRUE(Shows(shown, L"_static\\説明のメモ.lnk")) << text::Utf16ToUtf8(text::FromWide(shown));
      if (codePage == 1252) {
        EXPECT_TRUE(Shows(shown, L"_static\\" + Decoded(1252, ShiftJis(L"説明のメモ")) + L".lnk"));
      }
      PressButton(question, answer);
    }
    // Without a question the run starts only after the window has shown,
    // which may look idle before it: then the run has ended once every item
    // has its shortcut.
    const auto ran = [&] {
      const std::vector<std::wstring> tree = Tree(exeFolder);
      return codePage != platform::kShiftJis ||
             std::count_if(tree.begin(), tree.end(), [](const std::wstring& name) {
               return name.size() > 4 && name.substr(name.size() - 4) == L".lnk";
             }) == kJapaneseListItems;
    };
    ASSERT_TRUE(WaitUntil([&] { return ran() && IsIdle(*product, form_); })) << "the run did not end";
    ExpectNoBox(*product);
  }

  TempFolder lists_;
  TempFolder scratch_;
  HWND form_ = nullptr;
};

// Through the button: the file dialog first, then the question, only for a
// list whose texts read differently; an ASCII list is converted at once.
TEST_F(CodePageQuestion, ComesAfterTheFileDialogOnlyForAListThatReadsDifferently) {
  TempFolder exe;
  const auto product = Start(exe.Path(), L"C.UTF-8");
  ASSERT_NE(form_, nullptr);
  const HWND button = ChildControls(form_).at(0).Handle;

  PostMessageW(button, BM_CLICK, 0, 0);
  HWND dialog = product->WaitForDialog(IsAnyDialog);
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(IsFileDialog(dialog)) << "the file dialog comes first";
  ConfirmFileDialog(dialog, WriteList(AsciiList(), u"ascii.dat"));
  ASSERT_TRUE(WaitUntil([&] { return IsIdle(*product, form_) && Tree(exe.Path()).size() == 4; }))
      << "the ASCII list's run did not end";
  ExpectNoBox(*product);
  EXPECT_EQ(Tree(exe.Path()), (std::vector<std::wstring>{L"Tools", L"Tools\\Paint.lnk", L"_static",
                                                          L"_static\\Editor.lnk"}));

  PostMessageW(button, BM_CLICK, 0, 0);
  dialog = product->WaitForDialog(IsAnyDialog);
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(IsFileDialog(dialog)) << "the file dialog comes first";
  const std::wstring japanese = WriteList(JapaneseList(), u"japanese.dat");
  ConfirmFileDialog(dialog, japanese);
  const HWND question = WaitForQuestion(*product, 1252, japanese);
  ASSERT_NE(question, nullptr);
  EXPECT_EQ(Tree(exe.Path()).size(), 4u) << "nothing is written before the answer";
  // Esc, to the answer with the focus, as a key press comes: Cancel.
  PostMessageW(GetDlgItem(question, IDYES), WM_KEYDOWN, VK_ESCAPE, 0);
  ASSERT_TRUE(WaitUntil([&] { return IsIdle(*product, form_); })) << "a dialog after Esc";
  EXPECT_EQ(Tree(exe.Path()).size(), 4u) << "Esc writes nothing";
}

// Dropped lists: each that reads differently gets its own question, naming
// it; Cancel skips that list alone.
TEST_F(CodePageQuestion, EachDroppedListThatReadsDifferentlyIsAskedAboutAlone) {
  const std::wstring ascii = WriteList(AsciiList(), u"ascii.dat");
  const std::wstring japanese = WriteList(JapaneseList(), u"japanese.dat");
  {
    TempFolder exe;
    const auto product = Start(exe.Path(), L"C.UTF-8");
    ASSERT_NE(form_, nullptr);
    product->DropFiles(form_, {ascii, japanese});
    const HWND question = WaitForQuestion(*product, 1252, japanese);
    ASSERT_NE(question, nullptr);
    EXPECT_FALSE(Shows(QuestionText(question), L"ascii.dat"));
    const std::vector<std::wstring> beforeTheAnswer = Tree(exe.Path());
    EXPECT_NE(std::find(beforeTheAnswer.begin(), beforeTheAnswer.end(), L"_static\\Editor.lnk"),
              beforeTheAnswer.end())
        << "the ASCII list ran before, without a question";
    PressButton(question, IDYES);
    ASSERT_TRUE(WaitUntil([&] { return IsIdle(*product, form_); })) << "the runs did not end";
    ExpectNoBox(*product);
    const std::vector<std::wstring> names = Tree(exe.Path());
    EXPECT_NE(std::find(names.begin(), names.end(), L"表示ソフト\\ソース表.lnk"), names.end());
  }
  // Cancel on the first goes on with the second.
  TempFolder exe;
  const auto product = Start(exe.Path(), L"C.UTF-8");
  ASSERT_NE(form_, nullptr);
  product->DropFiles(form_, {japanese, ascii});
  const HWND question = WaitForQuestion(*product, 1252, japanese);
  ASSERT_NE(question, nullptr);
  PressButton(question, IDCANCEL);
  ASSERT_TRUE(WaitUntil([&] { return IsIdle(*product, form_) && Tree(exe.Path()).size() == 4; }))
      << "the list after the cancelled one did not run";
  ExpectNoBox(*product);
}

// A close or a quit during the question stops that list and every one after
// it; the program then ends.
struct StopCase {
  const char* label;
  bool quit;  // else a close
};

void PrintTo(const StopCase& c, std::ostream* out) { *out << c.label; }

class CodePageQuestionStopped : public CodePageQuestion, public testing::WithParamInterface<StopCase> {};

TEST_P(CodePageQuestionStopped, StopsThisListAndTheRest) {
  const bool quit = GetParam().quit;
  TempFolder exe;
  const auto product = Start(exe.Path(), L"C.UTF-8");
  ASSERT_NE(form_, nullptr);
  const std::wstring japanese = WriteList(JapaneseList(), u"japanese.dat");
  product->DropFiles(form_, {japanese, WriteList(AsciiList(), u"ascii.dat")});
  const HWND question = WaitForQuestion(*product, 1252, japanese);
  ASSERT_NE(question, nullptr);
  if (quit) {
    // The question's own loop ends on it.
    ASSERT_TRUE(PostThreadMessageW(GetWindowThreadProcessId(form_, nullptr), WM_QUIT, 0, 0));
  } else {
    PostMessageW(form_, WM_CLOSE, 0, 0);
    // The close is known once the form has taken it: it answers this only then.
    DWORD_PTR ignored = 0;
    ASSERT_TRUE(SendMessageTimeoutW(form_, WM_NULL, 0, 0, SMTO_NORMAL, kReplyBoundMs, &ignored));
    PressButton(question, IDYES);
  }
  EXPECT_TRUE(product->WaitForExit()) << "the program did not end";
  EXPECT_TRUE(Tree(exe.Path()).empty()) << "a list ran after the " << (quit ? "quit" : "close");
}

INSTANTIATE_TEST_SUITE_P(CloseOrQuit, CodePageQuestionStopped,
                         testing::Values(StopCase{"a close", false}, StopCase{"a quit", true}),
                         testsupport::LabelName());

// A damaged list: its question is made from what lies before the damage;
// after the answer the run writes that, then shows the format error.
TEST_F(CodePageQuestion, ADamagedListWritesWhatLiesBeforeTheDamageThenShowsTheError) {
  TempFolder exe;
  const std::wstring list = WriteList(DamagedJapaneseList());
  const auto product = Start(exe.Path(), L"C.UTF-8", {list});
  ASSERT_NE(form_, nullptr);
  const HWND question = WaitForQuestion(*product, 1252, list);
  ASSERT_NE(question, nullptr);
  EXPECT_TRUE(Shows(QuestionText(question), L"_static\\説明のメモ.lnk"));
  PressButton(question, IDYES);
  const HWND error = product->WaitForDialog(IsMessageBox);
  ASSERT_NE(error, nullptr) << "no format error";
  EXPECT_TRUE(Shows(ReadMessageBox(error).Text, list)) << "the error names the list";
  const std::vector<std::wstring> names = Tree(exe.Path());
  EXPECT_NE(std::find(names.begin(), names.end(), L"表示ソフト\\ソース表 (2).lnk"), names.end())
      << "what lies before the damage";
  PressOk(error);
  ASSERT_TRUE(WaitUntil([&] { return IsIdle(*product, form_); }));
}

// A list that cannot be read is shown as on any system, with no question;
// the next list gets its own.
TEST_F(CodePageQuestion, AListThatCannotBeReadShowsItsErrorWithNoQuestion) {
  TempFolder exe;
  const std::wstring missing = text::ToWide(lists_.Path() + u"\\missing.dat");
  const std::wstring japanese = WriteList(JapaneseList(), u"japanese.dat");
  const auto product = Start(exe.Path(), L"C.UTF-8", {missing, japanese});
  ASSERT_NE(form_, nullptr);
  const HWND error = product->WaitForDialog([](HWND open) { return IsMessageBox(open) || IsQuestion(open); });
  ASSERT_NE(error, nullptr);
  ASSERT_TRUE(IsMessageBox(error)) << "a question about a list that cannot be read";
  EXPECT_TRUE(Shows(ReadMessageBox(error).Text, missing));
  PressOk(error);
  ASSERT_TRUE(WaitUntil([&] {
    const std::vector<HWND> open = product->Dialogs();
    return std::find(open.begin(), open.end(), error) == open.end();
  })) << "the error box stayed";
  const HWND question = WaitForQuestion(*product, 1252, japanese);
  ASSERT_NE(question, nullptr);
  PressButton(question, IDCANCEL);
  ASSERT_TRUE(WaitUntil([&] { return IsIdle(*product, form_); }));
  EXPECT_TRUE(Tree(exe.Path()).empty());
}

// "Cancel" on a command line's list: no run, nothing written. On UTF-8
// (65001) the Japanese list reads differently too, and is asked about.
struct CancelCase {
  const char* label;
  const wchar_t* locale;
  unsigned codePage;
};

void PrintTo(const CancelCase& c, std::ostream* out) { *out << c.label; }

class CodePageQuestionCancelled : public CodePageQuestion, public testing::WithParamInterface<CancelCase> {};

TEST_P(CodePageQuestionCancelled, WritesNothing) {
  TempFolder exe;
  ASSERT_NO_FATAL_FAILURE(ConvertIn(exe.Path(), GetParam().locale, GetParam().codePage, IDCANCEL));
  EXPECT_TRUE(Tree(exe.Path()).empty());
}

INSTANTIATE_TEST_SUITE_P(CodePages, CodePageQuestionCancelled,
                         testing::Values(CancelCase{"code page 1252", L"C.UTF-8", 1252},
                                         CancelCase{"UTF-8, code page 65001", L"hi_IN.UTF-8", 65001}),
                         testsupport::LabelName());

// "Yes" on 1252 writes the folders, names and shortcut values a Japanese
// system writes for the same list; there no question comes.
TEST_F(CodePageQuestion, YesWritesWhatAJapaneseSystemWrites) {
  TempFolder onShiftJis;
  TempFolder onOther;
  ASSERT_NO_FATAL_FAILURE(ConvertIn(onShiftJis.Path(), L"ja_JP.UTF-8", platform::kShiftJis, 0));
  ASSERT_NO_FATAL_FAILURE(ConvertIn(onOther.Path(), L"C.UTF-8", 1252, IDYES));

  std::vector<std::wstring> expected = {
      L"_static",
      L"_static\\説明のメモ.lnk",
      L"表示ソフト",
      L"表示ソフト\\・表.lnk",
      L"表示ソフト\\ソース表 (2).lnk",
      L"表示ソフト\\ソース表.lnk",
      L"表示ソフト\\表示.lnk",
  };
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Tree(onShiftJis.Path()), expected) << "a Japanese system's names";
  EXPECT_EQ(Tree(onOther.Path()), expected);

  for (const std::wstring& name : expected) {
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
  ASSERT_NO_FATAL_FAILURE(ConvertIn(exe.Path(), L"C.UTF-8", 1252, IDNO));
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

}  // namespace
