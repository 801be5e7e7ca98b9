// A shortcut's last test: the program's writer saves it (MakeShortcut with the
// list's Shift-JIS texts, as a run that reads the list as Shift-JIS does on
// any system), and the shell starts it (ShellExecuteExW on the .lnk, as
// Explorer does). Its target, the recorder 表示.exe in a folder ツール, writes
// down its command line and current folder. The Windows tests run this on
// the code pages 932, 1252, 949 and 65001 (tests/shortcut/CMakeLists.txt).
#include <windows.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/Platform.h"
#include "shortcut/MakeShortcut.h"
#include "tests/support/CaseNames.h"
#include "tests/support/LinkFileReader.h"
#include "tests/support/TempFolder.h"
#include "text/Text.h"
#include "text/Wide.h"
#include "winapi/ComPtr.h"

namespace {

using testsupport::TempFolder;

// The tests' main has entered a single-threaded apartment on this thread, as
// the program's main does: the link objects and the shell need one.

// How long a started program may take to show that it ran: minutes, for a
// machine under full load.
constexpr std::chrono::minutes kStartBound{3};

std::u16string RecorderPath() { return testsupport::ProgramPathOfHostPath(QAV2LNK_START_RECORDER_HOST_PATH); }

std::string ShiftJis(std::u16string_view text) {
  const auto* wide = text::AsWide(text.data());
  const int size = static_cast<int>(text.size());
  const int bytes = WideCharToMultiByte(platform::kShiftJis, 0, wide, size, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(bytes), '\0');
  WideCharToMultiByte(platform::kShiftJis, 0, wide, size, out.data(), bytes, nullptr, nullptr);
  return out;
}

// Whether the system's code page holds every character of `text`: its ANSI
// form reads back as the same text.
bool SystemCodePageHolds(std::u16string_view text) {
  return platform::AnsiToUtf16(platform::Utf16ToAnsi(text)) == text;
}

struct StartCase {
  const char* label;
  std::u16string targetFolder;  // under the test's folder, its parts made one by one
  std::u16string targetName;
  bool madeAfterTheSave;  // the target does not exist when the shortcut is saved
};

void PrintTo(const StartCase& c, std::ostream* out) { *out << c.label; }

// The shortcut saved by the shell's own object through the same interface
// and calls as the program's writer, with nothing of the program's after it.
std::string ObjectsOwnSave(const std::u16string& path, const std::u16string& target, const std::u16string& arguments,
                           const std::u16string& folder) {
  winapi::ComPtr<IPersistFile> file;
  if (GetACP() == platform::kShiftJis) {
    winapi::ComPtr<IShellLinkA> link;
    EXPECT_TRUE(SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                           link.Put())));
    link->SetArguments(ShiftJis(arguments).c_str());
    link->SetPath(ShiftJis(target).c_str());
    link->SetWorkingDirectory(ShiftJis(folder).c_str());
    EXPECT_TRUE(SUCCEEDED(link->QueryInterface(IID_IPersistFile, file.Put())));
  } else {
    winapi::ComPtr<IShellLinkW> link;
    EXPECT_TRUE(SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                           link.Put())));
    link->SetArguments(text::AsWide(arguments.c_str()));
    link->SetPath(text::AsWide(target.c_str()));
    link->SetWorkingDirectory(text::AsWide(folder.c_str()));
    EXPECT_TRUE(SUCCEEDED(link->QueryInterface(IID_IPersistFile, file.Put())));
  }
  if (file.Get() == nullptr) return {};
  EXPECT_TRUE(SUCCEEDED(file->Save(text::AsWide(path.c_str()), FALSE)));
  return testsupport::ReadFileBytes(path);
}

std::uint32_t U32At(const std::string& bytes, std::size_t offset) {
  std::uint32_t value = 0;
  if (offset <= bytes.size() && bytes.size() - offset >= 4) std::memcpy(&value, bytes.data() + offset, 4);
  return value;
}

// A file cut by the sizes in it: the header, the ID list, the LinkInfo and
// the rest (the texts and the extra data).
struct LinkParts {
  std::string header, idList, linkInfo, rest;
};

LinkParts Parts(const std::string& link) {
  LinkParts parts;
  if (link.size() < 0x4E) return parts;
  const std::size_t idListEnd = 0x4E + (U32At(link, 0x4C) & 0xFFFF);
  if (idListEnd > link.size()) return parts;
  const std::size_t linkInfoSize = (U32At(link, 0x14) & 0x2u) != 0 ? U32At(link, idListEnd) : 0;
  if (linkInfoSize > link.size() - idListEnd) return parts;
  parts.header = link.substr(0, 0x4C);
  parts.idList = link.substr(0x4C, idListEnd - 0x4C);
  parts.linkInfo = link.substr(idListEnd, linkInfoSize);
  parts.rest = link.substr(idListEnd + linkInfoSize);
  return parts;
}

// The items as a shell sees them: kind, names, attributes.
std::string ItemsOf(const std::string& link) {
  std::string items;
  for (const testsupport::LinkIdItem& item : testsupport::ParseLinkFile(link).idList.value_or(
           std::vector<testsupport::LinkIdItem>{})) {
    items += std::to_string(item.type) + " " + item.primaryName + " " +
             text::Utf16ToUtf8(item.longName.value_or(u"")) + " " + std::to_string(item.attributes) + "\n";
  }
  return items;
}

// Whether the program's file is the object's own, or (`withoutLinkInfo`) the
// object's own without its LinkInfo and with HasLinkInfo cleared. The two
// saves' ID lists are compared by their items: an item holds its folder's
// last access time, which a neighbour's look at the build's folders changes
// between them.
void ExpectTheObjectsBytes(const std::string& written, const std::string& objects, bool withoutLinkInfo) {
  const LinkParts ours = Parts(written);
  LinkParts expected = Parts(objects);
  ASSERT_FALSE(expected.header.empty()) << "the object's file cannot be cut";
  if (withoutLinkInfo) {
    const std::uint32_t flags = U32At(expected.header, 0x14) & ~0x2u;
    std::memcpy(expected.header.data() + 0x14, &flags, 4);
    EXPECT_FALSE(expected.linkInfo.empty()) << "the object wrote no LinkInfo";
    expected.linkInfo.clear();
  }
  EXPECT_EQ(ours.header, expected.header);
  EXPECT_EQ(ours.idList.size(), expected.idList.size());
  EXPECT_EQ(ItemsOf(written), ItemsOf(objects));
  EXPECT_EQ(ours.linkInfo, expected.linkInfo);
  EXPECT_EQ(ours.rest, expected.rest);
}

// Starts the shortcut as Explorer does and gives what its target recorded
// in `recordFolder`: its command line and its current folder.
struct Record {
  std::u16string commandLine;
  std::u16string currentFolder;
};

std::optional<Record> StartAndRecord(const std::u16string& link, const std::u16string& recordFolder) {
  SHELLEXECUTEINFOW start{};
  start.cbSize = sizeof start;
  start.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
  start.lpFile = text::AsWide(link.c_str());
  start.nShow = SW_SHOWNORMAL;
  if (!ShellExecuteExW(&start)) {
    ADD_FAILURE() << "the shortcut does not start: error " << GetLastError();
    return std::nullopt;
  }
  // Windows hands back the target's process; Wine, for a shortcut, none.
  if (start.hProcess != nullptr) {
    const auto bound = static_cast<DWORD>(std::chrono::milliseconds(kStartBound).count());
    EXPECT_EQ(WaitForSingleObject(start.hProcess, bound), WAIT_OBJECT_0) << "the target did not end";
    CloseHandle(start.hProcess);
  }
  const std::u16string recordPath = recordFolder + u"\\started.txt";
  const auto deadline = std::chrono::steady_clock::now() + kStartBound;
  while (GetFileAttributesW(text::AsWide(recordPath.c_str())) == INVALID_FILE_ATTRIBUTES) {
    if (std::chrono::steady_clock::now() > deadline) {
      ADD_FAILURE() << "the target left no record";
      return std::nullopt;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // a poll of the record's state
  }
  const std::string bytes = testsupport::ReadFileBytes(recordPath);
  std::u16string units(bytes.size() / 2, u'\0');
  std::memcpy(units.data(), bytes.data(), units.size() * 2);
  const std::size_t firstBreak = units.find(u'\n');
  const std::size_t secondBreak = units.find(u'\n', firstBreak + 1);
  if (firstBreak == std::u16string::npos || secondBreak == std::u16string::npos) {
    ADD_FAILURE() << "a record without its two lines";
    return std::nullopt;
  }
  return Record{units.substr(0, firstBreak), units.substr(firstBreak + 1, secondBreak - firstBreak - 1)};
}

std::string Utf8(const std::u16string& text) { return text::Utf16ToUtf8(text); }

class StartShortcut : public testing::TestWithParam<StartCase> {};

TEST_P(StartShortcut, StartsItsTargetWithItsArgumentsInItsFolder) {
  const StartCase& c = GetParam();
  SCOPED_TRACE("code page " + std::to_string(GetACP()));
  TempFolder root;
  const std::u16string targetFolder = root.Path() + u"\\" + c.targetFolder;
  const std::u16string target = targetFolder + u"\\" + c.targetName;
  const std::u16string workFolder = root.Path() + u"\\作業 ソ";
  const std::u16string linkFolder = root.Path() + u"\\リンク";
  const std::u16string arguments = u"/開く \"表 ソ.txt\"";
  ASSERT_TRUE(platform::CreateFolder(workFolder));
  ASSERT_TRUE(platform::CreateFolder(linkFolder));
  const auto placeTarget = [&] {
    for (std::size_t separator = c.targetFolder.find(u'\\'); separator != std::u16string::npos;
         separator = c.targetFolder.find(u'\\', separator + 1)) {
      ASSERT_TRUE(platform::CreateFolder(root.Path() + u"\\" + c.targetFolder.substr(0, separator)));
    }
    ASSERT_TRUE(platform::CreateFolder(targetFolder));
    ASSERT_TRUE(CopyFileW(text::AsWide(RecorderPath().c_str()), text::AsWide(target.c_str()), TRUE))
        << Utf8(RecorderPath()) << " to " << Utf8(target);
  };
  if (!c.madeAfterTheSave) {
    ASSERT_NO_FATAL_FAILURE(placeTarget());
  }

  // As a run that reads the list as Shift-JIS writes it: a Japanese system
  // hands the bytes to IShellLinkA, any other the texts to IShellLinkW.
  const std::string objects = ObjectsOwnSave(root.Path() + u"\\object.lnk", target, arguments, workFolder);
  TShortcutSpec shortcut;
  shortcut.Target = ShiftJis(target);
  shortcut.LinkFolder = linkFolder;
  shortcut.Arguments = ShiftJis(arguments);
  shortcut.WorkDir = ShiftJis(workFolder);
  shortcut.LinkName = ShiftJis(u"表示.lnk");
  platform::SaveRun run;
  ASSERT_TRUE(MakeShortcut(platform::CreateShellLink, shortcut, platform::kShiftJis, run));
  const std::u16string link = linkFolder + u"\\表示.lnk";
  const std::string written = testsupport::ReadFileBytes(link);

  // Where the system's code page holds the target, the object's file as it
  // wrote it; elsewhere the same without the LinkInfo, whose ANSI path has
  // "?" for what that code page lacks, and the ID list names the target.
  const testsupport::LinkFile file = testsupport::ParseLinkFile(written);
  ASSERT_TRUE(file.idList.has_value());
  EXPECT_EQ(Utf8(testsupport::IdListPath(*file.idList)), Utf8(target)) << "the ID list names the target";
  if (SystemCodePageHolds(target)) {
    ExpectTheObjectsBytes(written, objects, false);
    ASSERT_TRUE(file.linkInfo.has_value());
    EXPECT_EQ(Utf8(platform::AnsiToUtf16(file.linkInfo->localBasePath)), Utf8(target));
  } else {
    ExpectTheObjectsBytes(written, objects, true);
    EXPECT_FALSE(file.linkInfo.has_value());
    EXPECT_EQ(file.flags & 0x2u, 0u) << "HasLinkInfo cleared";
  }

  if (c.madeAfterTheSave) {
    ASSERT_NO_FATAL_FAILURE(placeTarget());
  }
  const std::optional<Record> record = StartAndRecord(link, targetFolder);
  ASSERT_TRUE(record.has_value());
  EXPECT_EQ(Utf8(record->currentFolder), Utf8(workFolder));
  // The command line is the target in quotes, then the arguments as given.
  EXPECT_EQ(Utf8(record->commandLine), Utf8(u"\"" + target + u"\" " + arguments));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StartShortcut,
    testing::Values(StartCase{"a Japanese target", u"ツール", u"表示.exe", false},
                    StartCase{"a Japanese target made after the save", u"ツール", u"表示.exe", true},
                    StartCase{"a Japanese target in two folders made after the save", u"後で\\ツール",
                              u"表示.exe", true},
                    StartCase{"an ASCII target", u"tools", u"show.exe", false}),
    testsupport::LabelName());

// A bare name is found by the object on the search path (under Wine; a
// Windows object does the same, as the shell's own dialog does): its LinkInfo
// holds the full path it found, the object's own path for the target, and
// stays, on every code page, so the ID list's one relative item is never all
// a shell has.
TEST(StartShortcutOfABareName, KeepsTheLinkInfoOfThePathTheObjectFound) {
  TempFolder root;
  const std::string objects = ObjectsOwnSave(root.Path() + u"\\object.lnk", u"notepad.exe", u"", u"");
  TShortcutSpec shortcut;
  shortcut.Target = "notepad.exe";
  shortcut.LinkFolder = root.Path();
  shortcut.LinkName = "notepad.lnk";
  platform::SaveRun run;
  ASSERT_TRUE(MakeShortcut(platform::CreateShellLink, shortcut, platform::kShiftJis, run));
  const std::string written = testsupport::ReadFileBytes(root.Path() + u"\\notepad.lnk");
  ExpectTheObjectsBytes(written, objects, false);
  const testsupport::LinkFile file = testsupport::ParseLinkFile(written);
  ASSERT_TRUE(file.linkInfo.has_value());
  EXPECT_NE(file.linkInfo->localBasePath, "notepad.exe") << "Wine writes the path it found";
}

}  // namespace
