// The window program end to end: started as its own process from a copy in a
// fresh folder, with its current folder elsewhere, and driven through window
// messages as a user would drive it.

#include <windows.h>
#include <objbase.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cwctype>
#include <filesystem>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "tests/ui/Product.h"
#include "tests/ui/WindowDriver.h"
#include "tests/support/LinkReadBack.h"
#include "listbuilder/ListFileBuilder.h"
#include "tests/support/ListItems.h"
#include "tests/support/TempFolder.h"
#include "tests/support/CaseNames.h"
#include "text/Text.h"
#include "text/Wide.h"
#include "ui/Version.h"

namespace {

using namespace guidriver;
using listbuilder::ListChunk;
using testsupport::Group;
using listbuilder::ListFileBuilder;
using listbuilder::ListRecord;
using testsupport::ShortcutItem;
using testsupport::TempFolder;

const std::wstring kCaption = L"qav.dat -> *.lnk\u3000" QAV2LNK_VERSION_TEXT;

std::wstring Wide(const std::string& ansi) { return WideFromAnsi(ansi); }
std::string AnsiOf(const std::u16string& path) { return platform::Utf16ToAnsi(path); }
std::u16string PathOf(const std::string& ansi) { return platform::AnsiToUtf16(ansi); }
std::wstring WideOf(const std::u16string& path) { return text::ToWide(path); }
bool ExistsWide(const std::u16string& path) { return GetFileAttributesW(WideOf(path).c_str()) != INVALID_FILE_ATTRIBUTES; }

bool Exists(const std::string& ansiPath) { return GetFileAttributesA(ansiPath.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The names in a folder, for "nothing else was written" checks.
std::vector<std::string> Entries(const std::string& ansiFolder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA found{};
  const HANDLE search = FindFirstFileA((ansiFolder + "\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    const std::string name = found.cFileName;
    if (name != "." && name != "..") names.push_back(name);
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return names;
}

// Two groups: the first goes to "_static" whatever its stored name; the second,
// "表示" in Shift-JIS, holds a trail byte 0x5C.
std::string TwoGroupList() {
  ListFileBuilder list;
  list.Chunk(Group("Tools", {ShortcutItem("Text editor", "C:\\Windows\\notepad.exe", "Editor")}));
  list.Chunk(Group("\x95\x5C\x8E\xA6", {ShortcutItem("Solitaire", "C:\\Games\\sol.exe", "")}));
  return list.Bytes();
}

class MainWindow : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    exeDir_ = ExeParentFolder() + Subfolder();
    listDir_ = otherFolder_.Path() + Subfolder();
    if (!Subfolder().empty()) {
      ASSERT_TRUE(platform::CreateFolder(exeDir_));
      ASSERT_TRUE(platform::CreateFolder(listDir_));
    }
    const std::wstring exe = WideOf(exeDir_ + u"\\qav2lnk.exe");
    ASSERT_TRUE(CopyFileW(ProductPath().c_str(), exe.c_str(), FALSE)) << "no product at " << QAV2LNK_PRODUCT_HOST_PATH;
    ASSERT_NO_FATAL_FAILURE(StartProduct(Arguments()));
  }

  void TearDown() override {
    product_.reset();
    CoUninitialize();
  }

  // Starts the program (again: a running one is closed first) with
  // `arguments` on its command line and finds its window and controls.
  void StartProduct(const std::vector<std::wstring>& arguments = {}) {
    product_.reset();
    product_ = std::make_unique<ProductProcess>(WideOf(exeDir_ + u"\\qav2lnk.exe"), WideOf(listDir_), arguments,
                                                UnixLocale());
    form_ = product_->WaitForWindow(kCaption);
    ASSERT_NE(form_, nullptr) << "the main window did not appear";
    const auto children = ChildControls(form_);
    ASSERT_EQ(children.size(), 2u);
    button1_ = children[0].Handle;
    groupBox1_ = children[1].Handle;
    const auto choices = ChildControls(groupBox1_);
    ASSERT_EQ(choices.size(), 2u);
    optTool2Name_ = choices[0].Handle;
    optName2Name_ = choices[1].Handle;
  }

  // The folder in which the executable's folder lies; a fresh one by default.
  virtual std::u16string ExeParentFolder() const { return exeFolder_.Path(); }
  // What the program finds on its command line at its start.
  virtual std::vector<std::wstring> Arguments() const { return {}; }
  // The locale the program runs in; null for the tests' own (ja_JP.UTF-8).
  virtual const wchar_t* UnixLocale() const { return nullptr; }

  std::string WriteList(const std::string& bytes, const std::string& name = "qav.dat") {
    const std::string path = AnsiOf(otherFolder_.Path()) + "\\" + name;
    testsupport::WriteFileBytes(PathOf(path), bytes);
    return path;
  }

  HWND OpenFileDialog() {
    PostMessageW(button1_, BM_CLICK, 0, 0);
    return product_->WaitForDialog(IsFileDialog);
  }

  // Generous: a long run under Wine, with other test programs beside it, can
  // take half a minute; the wait ends as soon as the run does.
  void WaitForIdle() { ASSERT_TRUE(WaitUntil([&] { return IsIdle(*product_, form_); })) << "the run did not end"; }

  HWND WaitForMessageBox() { return product_->WaitForDialog(IsMessageBox); }

  // Starts a run on `listPath` that is to end in the error box, and returns
  // that box; null when the file dialog or the box did not show.
  HWND RunToErrorBox(const std::wstring& listPath) {
    const HWND dialog = OpenFileDialog();
    if (dialog == nullptr) return nullptr;
    ConfirmFileDialog(dialog, listPath);
    return WaitForMessageBox();
  }

  // Starts a run on `listPath` and waits for its end; no message may show.
  void Run(const std::string& listPath) {
    const HWND dialog = OpenFileDialog();
    ASSERT_NE(dialog, nullptr) << "no file dialog";
    ConfirmFileDialog(dialog, Wide(listPath));
    WaitForIdle();
  }

  void Choose(HWND radioButton) {
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(radioButton, BM_CLICK, 0, 0, SMTO_NORMAL, kReplyBoundMs, &ignored);
  }

  std::string Output(const std::string& relative) const { return AnsiOf(exeDir_) + "\\" + relative; }

  TempFolder exeFolder_;
  TempFolder otherFolder_;  // the program's current folder; also holds the lists
  // Where the executable and the lists lie: the folders themselves, or a
  // folder of the name Subfolder() gives inside each.
  virtual std::u16string Subfolder() const { return {}; }
  std::u16string exeDir_;
  std::u16string listDir_;
  std::unique_ptr<ProductProcess> product_;
  HWND form_ = nullptr;
  HWND button1_ = nullptr;
  HWND groupBox1_ = nullptr;
  HWND optTool2Name_ = nullptr;
  HWND optName2Name_ = nullptr;
};

int ScreenDpi() {
  const HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi;
}

TEST_F(MainWindow, HasItsCaptionPlaceAndSize) {
  EXPECT_EQ(WindowText(form_), kCaption);
  RECT outer{};
  ASSERT_TRUE(GetWindowRect(form_, &outer));
  const int dpi = ScreenDpi();
  EXPECT_EQ(outer.left, 192);
  EXPECT_EQ(outer.top, 107);
  EXPECT_EQ(outer.right - outer.left, MulDiv(276, dpi, 96));
  EXPECT_EQ(outer.bottom - outer.top, MulDiv(231, dpi, 96));
  const LONG style = GetWindowLongW(form_, GWL_STYLE);
  for (const LONG expected : {WS_CAPTION, WS_SYSMENU, WS_THICKFRAME, WS_MINIMIZEBOX, WS_MAXIMIZEBOX}) {
    EXPECT_EQ(style & expected, expected) << std::hex << expected;
  }
}

struct ExpectedControl {
  const char* Name;
  HWND Handle;
  std::wstring Text;
  RECT Bounds;  // at 96 dpi, relative to the parent's client area
  LONG ButtonType;
  bool TabStop;
  bool Checked;
};

TEST_F(MainWindow, ControlsStandWhereTheyBelongInTabOrder) {
  const int dpi = ScreenDpi();
  auto scaled = [dpi](RECT r) {
    return RECT{MulDiv(r.left, dpi, 96), MulDiv(r.top, dpi, 96), MulDiv(r.left, dpi, 96) + MulDiv(r.right, dpi, 96),
                MulDiv(r.top, dpi, 96) + MulDiv(r.bottom, dpi, 96)};
  };
  // Bounds here as left, top, width, height.
  const ExpectedControl expected[] = {
      {"Button1", button1_, L"\"qav.dat -> *.lnk\"  変換開始(&C)", {36, 32, 193, 25}, BS_PUSHBUTTON,
       true, false},
      {"GroupBox1", groupBox1_, L"ファイル名を決める時の基準", {36, 80, 193, 93}, BS_GROUPBOX, false,
       false},
      {"optTool2Name", optTool2Name_, L"\"説明\"の欄を優先(&1)", {24, 28, 149, 17},
       BS_AUTORADIOBUTTON, true, true},
      {"optName2Name", optName2Name_, L"\"名前\"の欄を優先(&2)", {24, 52, 149, 17},
       BS_AUTORADIOBUTTON, false, false},
  };
  for (const ExpectedControl& control : expected) {
    SCOPED_TRACE(control.Name);
    const ControlInfo info = DescribeControl(control.Handle);
    EXPECT_EQ(info.ClassName, L"Button");
    EXPECT_EQ(info.Text, control.Text);
    const RECT bounds = scaled(control.Bounds);
    EXPECT_EQ(info.Bounds.left, bounds.left);
    EXPECT_EQ(info.Bounds.top, bounds.top);
    EXPECT_EQ(info.Bounds.right, bounds.right);
    EXPECT_EQ(info.Bounds.bottom, bounds.bottom);
    EXPECT_EQ(info.Style & BS_TYPEMASK, control.ButtonType);
    EXPECT_EQ((info.Style & WS_TABSTOP) != 0, control.TabStop);
    EXPECT_EQ(info.Checked, control.Checked);
    EXPECT_TRUE(info.Style & WS_VISIBLE);
  }
  EXPECT_EQ(GetParent(optTool2Name_), groupBox1_);
  // Keyboard navigation enters the group box.
  EXPECT_TRUE(GetWindowLongW(groupBox1_, GWL_EXSTYLE) & WS_EX_CONTROLPARENT);
}

TEST_F(MainWindow, AccessKeysAndTabWorkFromTheKeyboard) {
  GUITHREADINFO thread{};
  thread.cbSize = sizeof thread;
  const DWORD threadId = GetWindowThreadProcessId(form_, nullptr);
  auto focus = [&] {
    return GetGUIThreadInfo(threadId, &thread) ? thread.hwndFocus : nullptr;
  };
  ASSERT_TRUE(WaitUntil([&] { return focus() == button1_; })) << "the start button should have the focus";

  // Alt+2 and Alt+1 reach the radio buttons inside the group box.
  PostMessageW(button1_, WM_SYSCHAR, L'2', 1 << 29);
  ASSERT_TRUE(WaitUntil([&] { return DescribeControl(optName2Name_).Checked; }));
  EXPECT_FALSE(DescribeControl(optTool2Name_).Checked);
  PostMessageW(focus(), WM_SYSCHAR, L'1', 1 << 29);
  ASSERT_TRUE(WaitUntil([&] { return DescribeControl(optTool2Name_).Checked; }));
  EXPECT_FALSE(DescribeControl(optName2Name_).Checked);

  // Tab goes from the radio group back to the start button and into the group again.
  PostMessageW(focus(), WM_KEYDOWN, VK_TAB, 0);
  EXPECT_TRUE(WaitUntil([&] { return focus() == button1_; }));
  PostMessageW(focus(), WM_KEYDOWN, VK_TAB, 0);
  EXPECT_TRUE(WaitUntil([&] { return focus() == optTool2Name_; }));
}

TEST_F(MainWindow, RunWritesEachGroupBesideTheExecutableNamedByDescription) {
  const std::string list = WriteList(TwoGroupList());
  Run(list);
  ASSERT_TRUE(Exists(Output("_static\\Editor.lnk")));
  ASSERT_TRUE(Exists(Output("\x95\x5C\x8E\xA6\\Solitaire.lnk")));
  const auto link = testsupport::ReadLinkProperties(PathOf(Output("_static\\Editor.lnk")));
  ASSERT_TRUE(link.has_value());
  EXPECT_EQ(link->Path, "C:\\Windows\\notepad.exe");
  // Nothing lands in the program's current folder.
  EXPECT_EQ(Entries(AnsiOf(otherFolder_.Path())), std::vector<std::string>{"qav.dat"});
  EXPECT_FALSE(product_->HasExited());
}

TEST_F(MainWindow, EachRunUsesTheChoiceInForceWhenItStarts) {
  const std::string list = WriteList(TwoGroupList());
  Choose(optName2Name_);
  Run(list);
  EXPECT_TRUE(Exists(Output("_static\\Text editor.lnk")));
  EXPECT_FALSE(Exists(Output("_static\\Editor.lnk")));

  Choose(optTool2Name_);
  Run(list);
  EXPECT_TRUE(Exists(Output("_static\\Editor.lnk")));
  // The second group's item has no description: both choices give its name.
  EXPECT_TRUE(Exists(Output("\x95\x5C\x8E\xA6\\Solitaire.lnk")));
}

TEST_F(MainWindow, CancelledDialogStartsNoRun) {
  WriteList(TwoGroupList());
  const HWND dialog = OpenFileDialog();
  ASSERT_NE(dialog, nullptr);
  CancelDialog(dialog);
  WaitForIdle();
  EXPECT_EQ(Entries(AnsiOf(exeFolder_.Path())), std::vector<std::string>{"qav2lnk.exe"});
  EXPECT_EQ(Entries(AnsiOf(otherFolder_.Path())), std::vector<std::string>{"qav.dat"});
}

bool RunningUnderWine() {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

TEST_F(MainWindow, PathTooLongForTheDialogIsLikeACancel) {
  if (RunningUnderWine()) {
    // Wine 8's file dialog ends the whole process on a typed path longer than
    // the caller's buffer, where Windows fails the call with
    // FNERR_BUFFERTOOSMALL; the program cannot catch that crash.
    GTEST_SKIP() << "Wine's file dialog crashes on a path longer than its buffer";
  }
  WriteList(TwoGroupList());
  const HWND dialog = OpenFileDialog();
  ASSERT_NE(dialog, nullptr);
  // A short folder with a long name: the dialog's 260-character buffer cannot hold it.
  const std::string folder = AnsiOf(otherFolder_.Path()) + "\\";
  ConfirmFileDialog(dialog, Wide(folder + std::string(270 - folder.size(), 'a') + ".dat"));
  WaitForIdle();
  EXPECT_FALSE(product_->HasExited());
  EXPECT_EQ(Entries(AnsiOf(exeFolder_.Path())), std::vector<std::string>{"qav2lnk.exe"});
}

TEST_F(MainWindow, DialogOffersTheLastConfirmedFile) {
  const std::string list = WriteList(TwoGroupList(), "mylist.dat");
  Run(list);
  const HWND dialog = OpenFileDialog();
  ASSERT_NE(dialog, nullptr);
  std::wstring offered;
  WaitUntil([&] {
    offered = WindowText(GetDlgItem(dialog, 0x47C));
    return !offered.empty();
  });
  EXPECT_NE(offered.find(L"mylist.dat"), std::wstring::npos) << std::string(offered.begin(), offered.end());
  CancelDialog(dialog);
  WaitForIdle();
}

TEST_F(MainWindow, MissingFileShowsTheOpenErrorAndTheWindowStaysUsable) {
  const std::string missing = AnsiOf(otherFolder_.Path()) + "\\missing.dat";
  const HWND box = RunToErrorBox(Wide(missing));
  ASSERT_NE(box, nullptr) << "no error box";
  const MessageBoxContent shown = ReadMessageBox(box);
  EXPECT_EQ(shown.Title, L"qav2lnk");
  EXPECT_EQ(shown.Text, L"ファイル " + Wide(missing) + L" は開けません.");
  EXPECT_EQ(GetWindow(box, GW_OWNER), form_);
  PressOk(box);
  WaitForIdle();
  EXPECT_EQ(Entries(AnsiOf(exeFolder_.Path())), std::vector<std::string>{"qav2lnk.exe"});

  // The same window starts a new run.
  Run(WriteList(TwoGroupList()));
  EXPECT_TRUE(Exists(Output("_static\\Editor.lnk")));
}

TEST_F(MainWindow, MalformedListShowsItsFormatErrorAfterConvertingWhatCameBefore) {
  ListFileBuilder list;
  list.Chunk(Group("Tools", {ShortcutItem("Text editor", "C:\\Windows\\notepad.exe", "Editor")}));
  // A second chunk whose group name runs past the end of the file.
  list.Raw("PGDT").Word(400).Word(0).Word(64).Raw("Gam");
  const std::string path = WriteList(list.Bytes());
  const HWND box = RunToErrorBox(Wide(path));
  ASSERT_NE(box, nullptr) << "no error box";
  const MessageBoxContent shown = ReadMessageBox(box);
  EXPECT_EQ(shown.Title, L"qav2lnk");
  EXPECT_EQ(shown.Text, L"ファイル " + Wide(path) + L" の形式が正しくありません.");
  EXPECT_TRUE(Exists(Output("_static\\Editor.lnk")));
  PressOk(box);
  WaitForIdle();
}

// A group folder that cannot be made (a file of its name lies beside the
// executable): the other shortcuts are written, and one box tells how many
// could not be, and where the first should have gone.
TEST_F(MainWindow, UnsavedShortcutsAreReportedAfterTheRest) {
  testsupport::WriteFileBytes(exeDir_ + u"\\Blocked", "a file where a folder should go");
  ListFileBuilder list;
  list.Chunk(Group("Tools", {ShortcutItem("Text editor", "C:\\Windows\\notepad.exe", "Editor")}));
  list.Chunk(Group("Blocked", {ShortcutItem("One", "C:\\1.exe", ""), ShortcutItem("Two", "C:\\2.exe", "")}));
  list.Chunk(Group("Games", {ShortcutItem("Solitaire", "C:\\Games\\sol.exe", "")}));
  const std::string path = WriteList(list.Bytes());
  const HWND box = RunToErrorBox(Wide(path));
  ASSERT_NE(box, nullptr) << "the unsaved shortcuts passed silently";
  const MessageBoxContent shown = ReadMessageBox(box);
  EXPECT_EQ(shown.Title, L"qav2lnk");
  EXPECT_EQ(shown.Text, L"ショートカット 2 個を保存できませんでした (最初: " + WideOf(exeDir_) + L"\\Blocked\\One.lnk)")
      << "no full stop after the closing parenthesis";
  EXPECT_TRUE(ExistsWide(exeDir_ + u"\\_static\\Editor.lnk"));
  EXPECT_TRUE(ExistsWide(exeDir_ + u"\\Games\\Solitaire.lnk")) << "the run went on after the failures";
  PressOk(box);
  WaitForIdle();
}

// A session end that did not end the program (sent while nothing runs, as
// another program may) leaves a later run its unsaved report.
TEST_F(MainWindow, ASessionEndWhileIdleLeavesALaterRunItsUnsavedReport) {
  testsupport::WriteFileBytes(exeDir_ + u"\\_static", "a file where the first group's folder should go");
  DWORD_PTR ignored = 0;
  ASSERT_TRUE(SendMessageTimeoutW(form_, WM_ENDSESSION, TRUE, 0, SMTO_NORMAL, kReplyBoundMs, &ignored));
  const HWND box = RunToErrorBox(Wide(WriteList(TwoGroupList())));
  ASSERT_NE(box, nullptr) << "the unsaved shortcut passed silently";
  EXPECT_EQ(ReadMessageBox(box).Text,
            L"ショートカット 1 個を保存できませんでした (最初: " + WideOf(exeDir_) + L"\\_static\\Editor.lnk)");
  PressOk(box);
  WaitForIdle();
}

TEST_F(MainWindow, ARunWhereEverythingIsSavedShowsNothing) {
  Run(WriteList(TwoGroupList()));
  EXPECT_TRUE(product_->Dialogs().empty());
  EXPECT_TRUE(ExistsWide(exeDir_ + u"\\_static\\Editor.lnk"));
}

// The executable and the list in folders whose names the ANSI code page
// cannot spell: the shortcuts go beside the executable, the chosen list is
// the one converted, and the error box shows the path as it is.
class MainWindowBeyondTheAnsiCodePage : public MainWindow {
 protected:
  std::u16string Subfolder() const override { return u"\\café 한글 x😀y"; }
};

TEST_F(MainWindowBeyondTheAnsiCodePage, WritesBesideTheExecutableFromTheChosenList) {
  const std::u16string list = listDir_ + u"\\qav.dat";
  testsupport::WriteFileBytes(list, TwoGroupList());
  const HWND dialog = OpenFileDialog();
  ASSERT_NE(dialog, nullptr);
  ConfirmFileDialog(dialog, WideOf(list));
  WaitForIdle();
  EXPECT_TRUE(product_->Dialogs().empty()) << "no error box";
  EXPECT_TRUE(ExistsWide(exeDir_ + u"\\_static\\Editor.lnk"));
  EXPECT_TRUE(ExistsWide(exeDir_ + platform::AnsiToUtf16("\\\x95\x5C\x8E\xA6\\Solitaire.lnk")));
}

TEST_F(MainWindowBeyondTheAnsiCodePage, ShowsTheMissingListsPathAsItIs) {
  const std::u16string missing = listDir_ + u"\\missing.dat";
  const HWND box = RunToErrorBox(WideOf(missing));
  ASSERT_NE(box, nullptr) << "no error box";
  EXPECT_EQ(ReadMessageBox(box).Text, L"ファイル " + WideOf(missing) + L" は開けません.");
  PressOk(box);
  WaitForIdle();
}

// A list long enough that its run lasts seconds under Wine (which spends
// over ten milliseconds on every shortcut it saves): groups of 100 items,
// the first going to "_static", then "G1", "G2", ...
constexpr int kItemsPerGroup = 100;
constexpr int kLongListGroups = 3;

// The folder of a group, which is also its stored name. (Appending keeps
// GCC 12 from a false -Wrestrict warning on "literal" + std::string.)
std::string LongListFolder(int group) { return group == 0 ? std::string("_static") : std::string("G").append(std::to_string(group)); }

ListFileBuilder LongList() {
  ListFileBuilder list;
  for (int group = 0; group < kLongListGroups; ++group) {
    ListChunk chunk{LongListFolder(group), {}, {}, {}};
    for (int item = 0; item < kItemsPerGroup; ++item) {
      chunk.records.push_back(ShortcutItem("Item " + std::to_string(group * kItemsPerGroup + item), "C:\\Windows\\notepad.exe", ""));
    }
    list.Chunk(chunk);
  }
  return list;
}


// The percentage in a caption of the form "45% - <caption>"; -1 for the plain
// caption, -2 for anything else.
int CaptionPercent(const std::wstring& caption) {
  if (caption == kCaption) return -1;
  const std::wstring suffix = L"% - " + kCaption;
  if (caption.size() < suffix.size() + 1 || caption.compare(caption.size() - suffix.size(), suffix.size(), suffix) != 0) {
    return -2;
  }
  const std::wstring digits = caption.substr(0, caption.size() - suffix.size());
  if (digits.size() > 3 || !std::all_of(digits.begin(), digits.end(), [](wchar_t c) { return std::iswdigit(c); })) {
    return -2;
  }
  const int percent = std::stoi(digits);
  return percent <= 100 ? percent : -2;
}

class MainWindowLongRun : public MainWindow {
 protected:
  // Confirms `listPath` in the file dialog and waits until the run has
  // begun: the dialog gone and the start button disabled.
  void StartRun(const std::string& listPath) {
    const HWND dialog = OpenFileDialog();
    ASSERT_NE(dialog, nullptr) << "no file dialog";
    ConfirmFileDialog(dialog, Wide(listPath));
    ASSERT_TRUE(WaitUntil([&] { return Running(); })) << "the run did not start";
  }

  // The form stays enabled during a run; its controls do not.
  bool Running() const {
    return product_->Dialogs().empty() && !IsWindowEnabled(button1_) && !product_->HasExited();
  }

  // Every caption seen until the run ends (a dialog opens or the form is
  // enabled again). Each read is a WM_GETTEXT the program must answer during
  // the run; one left unanswered as the run ends is not counted, since the
  // program may then be busy making an error box.
  std::vector<std::wstring> CaptionsUntilTheRunEnds() {
    std::vector<std::wstring> captions;
    WaitUntil([&] {
      std::wstring caption = WindowText(form_);
      const bool running = Running();
      if (running || !caption.empty()) captions.push_back(std::move(caption));
      return !running;
    });
    return captions;
  }

  void ExpectLongListWritten(int groups) {
    for (int group = 0; group < groups; ++group) {
      SCOPED_TRACE(LongListFolder(group));
      EXPECT_EQ(Entries(Output(LongListFolder(group))).size(), static_cast<std::size_t>(kItemsPerGroup));
    }
  }
};

// Whether the long list ends with a damaged chunk after its items.
struct LongRunCase {
  const char* Name;
  bool EndsInDamage;
};

// Shown in test lists by its name, not as bytes.
void PrintTo(const LongRunCase& c, std::ostream* out) { *out << c.Name; }

class MainWindowLongRunEnding : public MainWindowLongRun, public testing::WithParamInterface<LongRunCase> {};

TEST_P(MainWindowLongRunEnding, ControlsTakeNoInputProgressGrowsAndAllIsAsBeforeAtTheEnd) {
  ListFileBuilder list = LongList();
  if (GetParam().EndsInDamage) list.Raw("PGDT").Word(400).Word(0).Word(64).Raw("Gam");
  const std::string path = WriteList(list.Bytes());
  StartRun(path);

  // The window takes input; its controls do not. A click on the start
  // button, posted or sent, starts no second run.
  // (The controls are disabled one after another: the button may be seen
  // first.)
  EXPECT_TRUE(IsWindowEnabled(form_));
  EXPECT_TRUE(WaitUntil([&] {
    return !IsWindowEnabled(groupBox1_) && !IsWindowEnabled(optTool2Name_) && !IsWindowEnabled(optName2Name_);
  })) << "a control takes input during the run";
  PostMessageW(button1_, BM_CLICK, 0, 0);
  DWORD_PTR ignored = 0;
  EXPECT_TRUE(SendMessageTimeoutW(button1_, BM_CLICK, 0, 0, SMTO_NORMAL, kReplyBoundMs, &ignored));
  EXPECT_TRUE(Running()) << "the run ended before the test could watch it; make the list longer";

  const std::vector<std::wstring> captions = CaptionsUntilTheRunEnds();
  std::vector<int> percents;
  for (const std::wstring& caption : captions) {
    const int percent = CaptionPercent(caption);
    ASSERT_NE(percent, -2) << "unexpected caption " << testing::PrintToString(caption);
    if (percent >= 0 && (percents.empty() || percents.back() != percent)) percents.push_back(percent);
  }
  EXPECT_GE(percents.size(), 2u) << "the percentage should grow during the run";
  EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end())) << testing::PrintToString(percents);

  if (GetParam().EndsInDamage) {
    const HWND box = WaitForMessageBox();
    ASSERT_NE(box, nullptr) << "no error box";
    // The run is over when its error shows: the caption is the form's own.
    EXPECT_EQ(WindowText(form_), kCaption);
    EXPECT_EQ(ReadMessageBox(box).Text, L"ファイル " + Wide(path) + L" の形式が正しくありません.");
    EXPECT_EQ(GetWindow(box, GW_OWNER), form_);
    PressOk(box);
  }
  WaitForIdle();
  for (const HWND control : {button1_, groupBox1_, optTool2Name_, optName2Name_}) EXPECT_TRUE(IsWindowEnabled(control));
  EXPECT_EQ(WindowText(form_), kCaption);
  ExpectLongListWritten(kLongListGroups);
  // The click did not act after the run either.
  EXPECT_FALSE(WaitUntil([&] { return !product_->Dialogs().empty() || product_->HasExited(); }, 1s));
  EXPECT_TRUE(IsWindow(form_));
}

INSTANTIATE_TEST_SUITE_P(Ending, MainWindowLongRunEnding,
                         testing::Values(LongRunCase{"Complete", false}, LongRunCase{"FormatError", true}),
                         [](const testing::TestParamInfo<LongRunCase>& tested) { return tested.param.Name; });

TEST_F(MainWindowLongRun, RegionInvalidatedDuringTheRunIsRepaintedBeforeItEnds) {
  StartRun(WriteList(LongList().Bytes()));
  // The program may repaint at once, before the test can look: only the
  // end state is checked.
  ASSERT_TRUE(RedrawWindow(form_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN));
  EXPECT_TRUE(WaitUntil([&] { return !GetUpdateRect(form_, nullptr, FALSE) && !GetUpdateRect(button1_, nullptr, FALSE); }));
  EXPECT_TRUE(Running()) << "the repaint should come during the run";
  WaitForIdle();
}

// The cursor the system shows now: the one the thread under the mouse set.
// Another process's cursor handle cannot be looked into, so the test tells
// the hourglass by its differing from the form's cursor when idle.
HCURSOR CurrentCursor() {
  CURSORINFO info{};
  info.cbSize = sizeof info;
  return GetCursorInfo(&info) ? info.hCursor : nullptr;
}

TEST_F(MainWindowLongRun, WaitCursorShowsOverTheFormForTheWholeRun) {
  RECT bounds{};
  ASSERT_TRUE(GetWindowRect(form_, &bounds));
  const POINT centre{(bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2};
  const POINT aside{centre.x + 10, centre.y + 5};
  ASSERT_TRUE(SetCursorPos(centre.x, centre.y));
  HCURSOR idle = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (idle = CurrentCursor()) != nullptr; }));

  StartRun(WriteList(LongList().Bytes()));
  EXPECT_TRUE(WaitUntil([&] { return CurrentCursor() != idle; })) << "no hourglass";
  // Each move makes the system ask the form for its cursor again.
  ASSERT_TRUE(SetCursorPos(aside.x, aside.y));
  EXPECT_FALSE(WaitUntil([&] { return CurrentCursor() == idle; }, 1s)) << "the hourglass went with the mouse's move";
  EXPECT_TRUE(Running());

  WaitForIdle();
  ASSERT_TRUE(SetCursorPos(centre.x, centre.y));
  EXPECT_TRUE(WaitUntil([&] { return CurrentCursor() == idle; })) << "the hourglass stayed after the run";
}

// ---- Ways of starting a run: the dialog, a drop, the command line ----

// A second list: its first group goes to "_static" too, its second to "Tools".
std::string SecondList() {
  ListFileBuilder list;
  list.Chunk(Group("x", {ShortcutItem("Calculator", "C:\\Windows\\calc.exe", "")}));
  list.Chunk(Group("Tools", {ShortcutItem("Paint", "C:\\Windows\\mspaint.exe", "")}));
  return list.Bytes();
}

// The shortcuts each list gives, by folder.
const std::vector<std::vector<std::string>> kListShortcuts = {
    {"_static\\Editor.lnk", "\x95\x5C\x8E\xA6\\Solitaire.lnk"},
    {"_static\\Calculator.lnk", "Tools\\Paint.lnk"},
};

enum class StartBy { Dialog, Drop, CommandLine };

struct StartCase {
  const char* label;
  StartBy how;
  std::size_t lists;
};

void PrintTo(const StartCase& c, std::ostream* out) { *out << c.label; }

class MainWindowStart : public MainWindow, public testing::WithParamInterface<StartCase> {
 protected:
  void SetUp() override {
    lists_ = {WriteList(TwoGroupList(), "first.dat"), WriteList(SecondList(), "second.dat")};
    lists_.resize(GetParam().lists);
    MainWindow::SetUp();
  }

  std::vector<std::wstring> Arguments() const override {
    return GetParam().how == StartBy::CommandLine ? WideLists() : std::vector<std::wstring>{};
  }

  std::vector<std::wstring> WideLists() const {
    std::vector<std::wstring> wide;
    for (const std::string& list : lists_) wide.push_back(Wide(list));
    return wide;
  }

  std::vector<std::string> lists_;
};

TEST_P(MainWindowStart, WritesTheTreeOfEachListInTurn) {
  if (GetParam().how == StartBy::Dialog) {
    Run(lists_[0]);
  } else if (GetParam().how == StartBy::Drop) {
    product_->DropFiles(form_, WideLists());
  }
  std::vector<std::string> expected;
  for (std::size_t list = 0; list < lists_.size(); ++list) {
    expected.insert(expected.end(), kListShortcuts[list].begin(), kListShortcuts[list].end());
  }
  // A posted drop may still wait while the program already answers: wait
  // for its last shortcut too.
  ASSERT_TRUE(WaitUntil([&] { return Exists(Output(expected.back())) && IsIdle(*product_, form_); }))
      << "the runs did not end";
  EXPECT_TRUE(product_->Dialogs().empty()) << "no box, no warning";
  for (const std::string& shortcut : expected) EXPECT_TRUE(Exists(Output(shortcut))) << shortcut;
  std::vector<std::string> folders = Entries(AnsiOf(exeDir_));
  std::sort(folders.begin(), folders.end());
  std::vector<std::string> expectedFolders{"_static", "qav2lnk.exe", "\x95\x5C\x8E\xA6"};
  if (lists_.size() > 1) expectedFolders.push_back("Tools");
  std::sort(expectedFolders.begin(), expectedFolders.end());
  EXPECT_EQ(folders, expectedFolders);

  // The dialog offers the last list converted, as if it had been chosen
  // there (its field shows the file's name, its folder the file's folder).
  const HWND dialog = OpenFileDialog();
  ASSERT_NE(dialog, nullptr);
  const std::string& last = lists_.back();
  EXPECT_EQ(WindowText(GetDlgItem(dialog, 0x47C)), Wide(last.substr(last.rfind('\\') + 1)));
  CancelDialog(dialog);
  WaitForIdle();
  EXPECT_FALSE(product_->HasExited()) << "the window stays open after the runs";
}

INSTANTIATE_TEST_SUITE_P(By, MainWindowStart,
                         testing::Values(StartCase{"the dialog", StartBy::Dialog, 1},
                                         StartCase{"one dropped file", StartBy::Drop, 1},
                                         StartCase{"two dropped files", StartBy::Drop, 2},
                                         StartCase{"one path on the command line", StartBy::CommandLine, 1},
                                         StartCase{"two paths on the command line", StartBy::CommandLine, 2}),
                         testsupport::LabelName());

TEST_F(MainWindow, ADroppedFolderOrMissingFileEndsWithTheOpenError) {
  const std::wstring missing = Wide(AnsiOf(otherFolder_.Path()) + "\\missing.dat");
  product_->DropFiles(form_, {WideOf(otherFolder_.Path()), missing});
  for (const std::wstring& dropped : {WideOf(otherFolder_.Path()), missing}) {
    const HWND box = WaitForMessageBox();
    ASSERT_NE(box, nullptr) << "no error box";
    EXPECT_EQ(ReadMessageBox(box).Text, L"ファイル " + dropped + L" は開けません.");
    PressOk(box);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(box); }));
  }
  WaitForIdle();
  EXPECT_EQ(Entries(AnsiOf(exeDir_)), std::vector<std::string>{"qav2lnk.exe"});
}

// ---- A program started from inside a zip: Explorer's copy in the temporary folder ----

// `path` with the long names and the case that the file system keeps.
std::wstring LongForm(const std::wstring& path) {
  wchar_t longForm[32768] = {};
  const DWORD length = GetLongPathNameW(path.c_str(), longForm, static_cast<DWORD>(std::size(longForm)));
  return length > 0 && length < std::size(longForm) ? std::wstring(longForm, length) : path;
}

class MainWindowInTheTemporaryFolder : public MainWindow {
 protected:
  void SetUp() override {
    wchar_t temporary[MAX_PATH + 1] = {};
    const DWORD length = GetTempPathW(MAX_PATH + 1, temporary);
    ASSERT_GT(length, 0u);
    zipCopy_ = std::u16string(temporary, temporary + length) + u"Temp1_qav2lnk-1.00.zip";
    ASSERT_TRUE(CreateDirectoryW(WideOf(zipCopy_).c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    MainWindow::SetUp();
  }

  void TearDown() override {
    MainWindow::TearDown();
    std::error_code ignored;
    std::filesystem::remove_all(testsupport::FileSystemPathOf(zipCopy_), ignored);
  }

  std::u16string ExeParentFolder() const override { return zipCopy_; }

  // The warning that comes first, checked; null when none shows.
  HWND WaitForWarning() {
    const HWND box = WaitForMessageBox();
    if (box == nullptr) return nullptr;
    EXPECT_FALSE(IsFileDialog(box)) << "the warning comes before the file dialog";
    const MessageBoxContent shown = ReadMessageBox(box);
    EXPECT_EQ(shown.Title, L"qav2lnk");
    EXPECT_EQ(shown.Text, L"このプログラムは一時フォルダーから起動されています。\n" + LongForm(WideOf(exeDir_)) +
                              L"\n\nショートカットはこのフォルダーに作られるため、後で消えてしまうおそれがあります。"
                              L"zip ファイルは先に任意のフォルダーに展開し、そこから起動してください。\n\n"
                              L"このまま続けますか？");
    EXPECT_NE(GetDlgItem(box, IDCANCEL), nullptr) << "OK and Cancel";
    return box;
  }

  std::u16string zipCopy_;
};

TEST_F(MainWindowInTheTemporaryFolder, WarnsBeforeTheDialogAndCancelWritesNothing) {
  WriteList(TwoGroupList());
  PostMessageW(button1_, BM_CLICK, 0, 0);
  const HWND box = WaitForWarning();
  ASSERT_NE(box, nullptr) << "no warning";
  PressButton(box, IDCANCEL);
  WaitForIdle();
  EXPECT_EQ(Entries(AnsiOf(exeDir_)), std::vector<std::string>{"qav2lnk.exe"});
}

// Closed while the warning is open and then answered OK: no file dialog
// follows, and the program ends.
TEST_F(MainWindowInTheTemporaryFolder, ClosedDuringTheWarningEndsWithoutTheDialog) {
  WriteList(TwoGroupList());
  PostMessageW(button1_, BM_CLICK, 0, 0);
  const HWND box = WaitForWarning();
  ASSERT_NE(box, nullptr) << "no warning";
  // Sent, so that it has been taken when the call returns.
  DWORD_PTR ignored = 0;
  ASSERT_TRUE(SendMessageTimeoutW(form_, WM_CLOSE, 0, 0, SMTO_NORMAL, kReplyBoundMs, &ignored));
  EXPECT_TRUE(IsWindow(form_)) << "the form closed under its warning";
  PressOk(box);
  const bool ended = product_->WaitForExit();
  EXPECT_TRUE(ended) << "the program did not end";
  if (!ended) {
    for (const HWND dialog : product_->Dialogs()) EXPECT_FALSE(IsFileDialog(dialog)) << "the file dialog opened after the close";
  }
  EXPECT_EQ(Entries(AnsiOf(exeDir_)), std::vector<std::string>{"qav2lnk.exe"});
}

// A quit posted to the program's thread while the warning is open ends the
// program: the box's answer means nothing; no other box, no dialog and no
// run follow.
TEST_F(MainWindowInTheTemporaryFolder, AQuitDuringTheWarningEndsTheProgramWithNothingWritten) {
  WriteList(TwoGroupList());
  PostMessageW(button1_, BM_CLICK, 0, 0);
  const HWND box = WaitForWarning();
  ASSERT_NE(box, nullptr) << "no warning";
  ASSERT_TRUE(PostThreadMessageW(GetWindowThreadProcessId(form_, nullptr), WM_QUIT, 5, 0));
  bool another = false;
  EXPECT_TRUE(WaitUntil([&] {
    for (const HWND dialog : product_->Dialogs()) another = another || dialog != box;
    return product_->HasExited() || another;
  }));
  EXPECT_FALSE(another) << "a box or the file dialog after the quit";
  EXPECT_TRUE(product_->HasExited()) << "the program did not end";
  EXPECT_EQ(product_->ExitCode(), 5u) << "the quit's exit code";
  EXPECT_EQ(Entries(AnsiOf(exeDir_)), std::vector<std::string>{"qav2lnk.exe"});
}

// Started by its short 8.3 name, the program names its folder in the
// warning in its long form, as the user knows it. (Wine gives a program
// started so its long path already; Windows gives the path as started.)
TEST_F(MainWindowInTheTemporaryFolder, NamesItsFolderInItsLongFormWhenStartedByItsShortName) {
  const std::wstring exe = WideOf(exeDir_ + u"\\qav2lnk.exe");
  wchar_t shortExe[MAX_PATH] = {};
  const DWORD length = GetShortPathNameW(exe.c_str(), shortExe, MAX_PATH);
  ASSERT_TRUE(length > 0 && length < MAX_PATH);
  ASSERT_NE(std::wstring(shortExe), exe) << "the folder has no short name";
  product_.reset();
  product_ = std::make_unique<ProductProcess>(shortExe, WideOf(listDir_));
  form_ = product_->WaitForWindow(kCaption);
  ASSERT_NE(form_, nullptr) << "the main window did not appear";
  const auto children = ChildControls(form_);
  ASSERT_FALSE(children.empty());
  button1_ = children[0].Handle;
  PostMessageW(button1_, BM_CLICK, 0, 0);
  const HWND box = WaitForWarning();
  ASSERT_NE(box, nullptr) << "no warning";
  CancelDialog(box);
  WaitForIdle();
}

// The warning comes before the file dialog and before a dropped list's run;
// each answered OK, the run follows.
TEST_F(MainWindowInTheTemporaryFolder, GoesOnAfterOkFromTheButtonAndFromADrop) {
  const std::string list = WriteList(TwoGroupList());
  PostMessageW(button1_, BM_CLICK, 0, 0);
  HWND box = WaitForWarning();
  ASSERT_NE(box, nullptr) << "no warning";
  PressOk(box);
  const HWND dialog = product_->WaitForDialog(IsFileDialog);
  ASSERT_NE(dialog, nullptr) << "no file dialog after OK";
  ConfirmFileDialog(dialog, Wide(list));
  WaitForIdle();
  EXPECT_TRUE(Exists(Output("_static\\Editor.lnk")));

  product_->DropFiles(form_, {Wide(WriteList(SecondList(), "second.dat"))});
  box = WaitForWarning();
  ASSERT_NE(box, nullptr) << "no warning before the dropped list's run";
  EXPECT_FALSE(Exists(Output("Tools"))) << "the run waits for the answer";
  PressOk(box);
  ASSERT_TRUE(WaitUntil([&] { return Exists(Output("Tools\\Paint.lnk")) && IsIdle(*product_, form_); }))
      << "the dropped list's run after OK";
}

// ---- Stopping a run, and what an ended run leaves ----

// A list of `groups` groups of 500 items whose arguments are 2,000 bytes
// long: its run lasts minutes under Wine.
std::string ManyItemsList(int groups) {
  ListFileBuilder list;
  for (int group = 0; group < groups; ++group) {
    ListChunk chunk{LongListFolder(group), {}, {}, {}};
    for (int item = 0; item < 500; ++item) {
      ListRecord record = ShortcutItem("Item " + std::to_string(item), "C:\\Windows\\notepad.exe", "");
      record.texts[2] = std::string(2000, 'a');
      chunk.records.push_back(std::move(record));
    }
    list.Chunk(chunk);
  }
  return list.Bytes();
}

// Every file the program wrote beside itself is a folder or a shortcut that
// reads back whole, to the list's target; returns how many shortcuts.
std::size_t ExpectOnlyWholeShortcuts(const std::u16string& exeDir) {
  std::size_t shortcuts = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(testsupport::FileSystemPathOf(exeDir))) {
    const std::u16string name = entry.path().filename().u16string();
    if (entry.is_directory()) continue;
    if (name == u"qav2lnk.exe") continue;
    const std::string shown = text::Utf16ToUtf8(name);
    const bool isShortcut = name.size() > 4 && name.compare(name.size() - 4, 4, u".lnk") == 0;
    EXPECT_TRUE(isShortcut) << "left behind: " << shown;
    if (!isShortcut) continue;
    ++shortcuts;
    const auto link = testsupport::ReadLinkProperties(entry.path().u16string());
    EXPECT_TRUE(link.has_value() && link->Path == "C:\\Windows\\notepad.exe") << "not whole: " << shown;
  }
  return shortcuts;
}

struct StopCase {
  const char* label;
  void (*Ask)(HWND form);
  DWORD exitCode;
};

// A quit is a close with an exit code, whether it is posted to the thread
// (as by another program) or to the window; a close after it changes nothing.
void PostQuitToTheThread(HWND form) { PostThreadMessageW(GetWindowThreadProcessId(form, nullptr), WM_QUIT, 7, 0); }
void PostQuitToTheWindow(HWND form) { PostMessageW(form, WM_QUIT, 7, 0); }

void PrintTo(const StopCase& c, std::ostream* out) { *out << c.label; }

class MainWindowStop : public MainWindowLongRun, public testing::WithParamInterface<StopCase> {};

TEST_P(MainWindowStop, EndsTheRunAfterTheShortcutInHandAndThenTheProgram) {
  constexpr int kGroups = 3;
  StartRun(WriteList(ManyItemsList(kGroups)));
  ASSERT_TRUE(WaitUntil([&] { return Entries(Output("_static")).size() >= 20; })) << "the run does not write";
  const auto asked = std::chrono::steady_clock::now();
  GetParam().Ask(form_);
  ASSERT_TRUE(product_->WaitForExit()) << "the program did not end";
  const auto stopMs =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - asked).count();
  // What a stop costs, for the record (the bound above is only "seconds").
  RecordProperty("stop_ms", static_cast<int>(stopMs));
  std::printf("stopped %lld ms after the request\n", static_cast<long long>(stopMs));
  EXPECT_EQ(product_->ExitCode(), GetParam().exitCode);
  const std::size_t written = ExpectOnlyWholeShortcuts(exeDir_);
  EXPECT_GE(written, 20u);
  EXPECT_LT(written, static_cast<std::size_t>(kGroups * 500)) << "the run went on to its end";
}

INSTANTIATE_TEST_SUITE_P(
    Requests, MainWindowStop,
    testing::Values(StopCase{"WM_CLOSE posted", [](HWND form) { PostMessageW(form, WM_CLOSE, 0, 0); }, 0},
                    StopCase{"the close button", [](HWND form) { PostMessageW(form, WM_SYSCOMMAND, SC_CLOSE, 0); }, 0},
                    StopCase{"Alt F4", [](HWND form) { PostMessageW(form, WM_SYSKEYDOWN, VK_F4, 0x20000001); }, 0},
                    StopCase{"WM_QUIT posted to the thread", &PostQuitToTheThread, 7},
                    StopCase{"WM_QUIT posted to the window", &PostQuitToTheWindow, 7},
                    StopCase{"WM_CLOSE after WM_QUIT",
                             [](HWND form) {
                               PostQuitToTheWindow(form);
                               PostMessageW(form, WM_CLOSE, 0, 0);
                             },
                             7}),
    testsupport::LabelName());

// Ended while nothing runs, the program exits with the quit's code, or 0
// after a close.
class MainWindowIdleEnd : public MainWindow, public testing::WithParamInterface<StopCase> {};

TEST_P(MainWindowIdleEnd, ExitsWithTheQuitsCode) {
  GetParam().Ask(form_);
  ASSERT_TRUE(product_->WaitForExit()) << "the program did not end";
  EXPECT_EQ(product_->ExitCode(), GetParam().exitCode);
}

INSTANTIATE_TEST_SUITE_P(
    Requests, MainWindowIdleEnd,
    testing::Values(StopCase{"WM_CLOSE posted", [](HWND form) { PostMessageW(form, WM_CLOSE, 0, 0); }, 0},
                    StopCase{"WM_QUIT posted to the thread", &PostQuitToTheThread, 7},
                    StopCase{"WM_QUIT posted to the window", &PostQuitToTheWindow, 7}),
    testsupport::LabelName());

// The first group's folder cannot be made (a file of its name lies beside
// the executable), so its 500 shortcuts are not saved; the run is stopped
// while it writes the next group.
struct StopAfterFailuresCase {
  const char* label;
  void (*Ask)(HWND form);
  bool reports;  // the unsaved report shows before the program ends
  DWORD exitCode;
};

void PrintTo(const StopAfterFailuresCase& c, std::ostream* out) { *out << c.label; }

class MainWindowStopAfterFailures : public MainWindowLongRun,
                                    public testing::WithParamInterface<StopAfterFailuresCase> {};

TEST_P(MainWindowStopAfterFailures, ReportsTheUnsavedShortcutsUnlessTheSessionEnds) {
  testsupport::WriteFileBytes(exeDir_ + u"\\_static", "a file where the first group's folder should go");
  StartRun(WriteList(ManyItemsList(3)));
  ASSERT_TRUE(WaitUntil([&] { return Entries(Output("G1")).size() >= 20; })) << "the run does not write";
  GetParam().Ask(form_);
  if (GetParam().reports) {
    const HWND box = WaitForMessageBox();
    ASSERT_NE(box, nullptr) << "the program ended without a word about the unsaved shortcuts";
    EXPECT_FALSE(product_->HasExited()) << "the box shows before the program ends";
    const MessageBoxContent shown = ReadMessageBox(box);
    EXPECT_EQ(shown.Title, L"qav2lnk");
    EXPECT_EQ(shown.Text,
              L"ショートカット 500 個を保存できませんでした (最初: " + WideOf(exeDir_) + L"\\_static\\Item 0.lnk)")
        << "the same text as at the end of a run";
    PressOk(box);
    ASSERT_TRUE(product_->WaitForExit()) << "the program did not end after the box";
  } else {
    bool boxShown = false;
    ASSERT_TRUE(WaitUntil([&] {
      boxShown = boxShown || !product_->Dialogs().empty();
      return product_->HasExited() || boxShown;
    })) << "the program did not end";
    EXPECT_FALSE(boxShown) << "a box at the end of the session";
  }
  EXPECT_EQ(product_->ExitCode(), GetParam().exitCode);
  EXPECT_LT(Entries(Output("G1")).size() + Entries(Output("G2")).size(), 1000u) << "the run went on to its end";
}

INSTANTIATE_TEST_SUITE_P(
    Requests, MainWindowStopAfterFailures,
    testing::Values(StopAfterFailuresCase{"WM_CLOSE posted", [](HWND form) { PostMessageW(form, WM_CLOSE, 0, 0); },
                                          true, 0},
                    StopAfterFailuresCase{"WM_QUIT posted to the thread", &PostQuitToTheThread, true, 7},
                    StopAfterFailuresCase{"the session ends",
                                          [](HWND form) {
                                            DWORD_PTR ignored = 0;
                                            SendMessageTimeoutW(form, WM_ENDSESSION, TRUE, 0, SMTO_NORMAL, kReplyBoundMs,
                                                                &ignored);
                                          },
                                          false, 0}),
    testsupport::LabelName());

TEST_F(MainWindowLongRun, AfterAKilledRunTheNextRunLeavesOnlyShortcuts) {
  const std::string list = WriteList(LongList().Bytes());
  StartRun(list);
  ASSERT_TRUE(WaitUntil([&] { return Entries(Output("_static")).size() >= 20; })) << "the run does not write";
  const DWORD killed = product_->Id();
  product_->Kill();
  // What a kill in the middle of a save leaves, in case this one came
  // between two; and files of the user's that look alike.
  const std::string leftover = ".qav2lnk-" + std::to_string(killed) + "-7.tmp";
  ASSERT_TRUE(CreateDirectoryA(Output("G2").c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
  for (const std::string& file : {"_static\\" + leftover, "G2\\" + leftover, std::string("_static\\memo.txt"),
                                  std::string("_static\\.qav2lnk-memo.tmp")}) {
    testsupport::WriteFileBytes(PathOf(Output(file)), "half");
  }

  ASSERT_NO_FATAL_FAILURE(StartProduct());
  Run(list);
  for (int group = 0; group < kLongListGroups; ++group) {
    SCOPED_TRACE(LongListFolder(group));
    std::vector<std::string> names = Entries(Output(LongListFolder(group)));
    std::vector<std::string> users;
    std::size_t shortcuts = 0;
    for (const std::string& name : names) {
      if (name.size() > 4 && name.compare(name.size() - 4, 4, ".lnk") == 0) {
        ++shortcuts;
      } else {
        users.push_back(name);
      }
    }
    EXPECT_EQ(shortcuts, static_cast<std::size_t>(kItemsPerGroup));
    std::sort(users.begin(), users.end());
    const std::vector<std::string> expectedUsers =
        group == 0 ? std::vector<std::string>{".qav2lnk-memo.tmp", "memo.txt"} : std::vector<std::string>{};
    EXPECT_EQ(users, expectedUsers);
  }
}

TEST_F(MainWindowLongRun, ADropDuringARunIsIgnored) {
  const std::string second = WriteList(SecondList(), "second.dat");
  StartRun(WriteList(LongList().Bytes()));
  // Handled during the run: the handler returns at once, having started nothing.
  ASSERT_TRUE(product_->DropFilesAndWait(form_, {Wide(second)})) << "the drop was not handled";
  EXPECT_TRUE(Running()) << "the drop came after the run; make the list longer";
  WaitForIdle();
  EXPECT_FALSE(WaitUntil([&] { return Exists(Output("Tools")) || !product_->Dialogs().empty(); }, 2s));
  EXPECT_FALSE(Exists(Output("_static\\Calculator.lnk")));
  ExpectLongListWritten(kLongListGroups);
}

// A point of the window's caption, found by asking the window.
std::optional<POINT> CaptionPoint(HWND window) {
  RECT bounds{};
  GetWindowRect(window, &bounds);
  for (int y = bounds.top + 2; y < bounds.top + 40; ++y) {
    const POINT point{(bounds.left + bounds.right) / 2, y};
    DWORD_PTR hit = 0;
    if (SendMessageTimeoutW(window, WM_NCHITTEST, 0, MAKELPARAM(point.x, point.y), SMTO_NORMAL, kReplyBoundMs, &hit) &&
        hit == HTCAPTION) {
      return point;
    }
  }
  return std::nullopt;
}

void SendMouse(DWORD flags) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dwFlags = flags;
  SendInput(1, &input, sizeof input);
}

TEST_F(MainWindowLongRun, CanBeMovedMinimisedAndRestoredDuringTheRun) {
  StartRun(WriteList(LongList().Bytes()));
  RECT start{};
  ASSERT_TRUE(GetWindowRect(form_, &start));
  ASSERT_TRUE(SetWindowPos(form_, nullptr, start.left + 40, start.top + 30, 0, 0,
                           SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE));
  RECT moved{};
  EXPECT_TRUE(WaitUntil([&] { return GetWindowRect(form_, &moved) && moved.left == start.left + 40 && moved.top == start.top + 30; }));

  // A drag of the caption with the mouse. The window's thread takes the press
  // when the run lets it: the mouse moves once its move loop has begun.
  const std::optional<POINT> grip = CaptionPoint(form_);
  ASSERT_TRUE(grip.has_value()) << "no caption found";
  const DWORD formThread = GetWindowThreadProcessId(form_, nullptr);
  const auto inMoveLoop = [&] {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    return GetGUIThreadInfo(formThread, &info) && (info.flags & GUI_INMOVESIZE) != 0;
  };
  ASSERT_TRUE(SetCursorPos(grip->x, grip->y));
  SendMouse(MOUSEEVENTF_LEFTDOWN);
  ASSERT_TRUE(WaitUntil(inMoveLoop)) << "the press on the caption began no move";
  ASSERT_TRUE(SetCursorPos(grip->x + 50, grip->y + 40));
  SendMouse(MOUSEEVENTF_MOVE);
  SendMouse(MOUSEEVENTF_LEFTUP);
  RECT dragged{};
  EXPECT_TRUE(WaitUntil([&] { return !inMoveLoop() && GetWindowRect(form_, &dragged) && dragged.left == moved.left + 50 && dragged.top == moved.top + 40; }))
      << "at " << dragged.left << "," << dragged.top << " after a drag from " << moved.left << "," << moved.top;

  ShowWindowAsync(form_, SW_MINIMIZE);
  EXPECT_TRUE(WaitUntil([&] { return IsIconic(form_) != FALSE; }));
  ShowWindowAsync(form_, SW_RESTORE);
  EXPECT_TRUE(WaitUntil([&] { return IsIconic(form_) == FALSE; }));
  EXPECT_TRUE(Running()) << "all of it during the run; make the list longer";
  WaitForIdle();
  ExpectLongListWritten(kLongListGroups);
}

}  // namespace
