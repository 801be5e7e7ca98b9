/*
 * Runs MakeShortcut against link objects that log their calls, so the tests can check which
 * setters are called, in what order and with what text, without reading a file back. Each test
 * fills a Recording, passes a factory built on it to MakeShortcut, then reads the call list, the
 * saved path and the created and destroyed counts from that same Recording. Switches on the
 * Recording make Save report failure or make a named call throw. The save run is shared by the
 * tests, while each Recording is fresh.
 */
#include "shortcut/MakeShortcut.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "errors/Error.h"
#include "platform/Platform.h"
#include "tests/support/CaseNames.h"
#include "tests/support/RecordingShellLink.h"

namespace {

// The run the shortcuts of these tests are saved in.
platform::SaveRun& TestRun() {
  // Built at the first call and kept until the program ends, so whatever a save leaves in it
  // carries over from one test to the next.
  static platform::SaveRun run;
  return run;
}

using Recording = testsupport::ShellLinkRecording;

// The tests look at `recording` after MakeShortcut returns, so it has to be declared before the
// factory and outlive the call.
ShellLinkFactory RecordingFactory(Recording& recording) { return testsupport::RecordingShellLinks(recording); }

}  // namespace

// Show mode 1 arrives as show command 7. The order is part of the contract here: the vectors are
// compared element by element, so swapping two setters fails the test even with the right values.
TEST(MakeShortcut, CallsTheObjectInOrder) {
  Recording recording;
  MakeShortcut(RecordingFactory(recording), "C:\\Tools\\calc.exe", u"C:\\Out\\_static", "-x foo", "C:\\Tools",
               "C:\\Tools\\icons.dll", 3, true, "Calc.lnk", 1, platform::AnsiCodePage(), TestRun());
  const std::vector<std::string> expected = {
      "SetArguments(-x foo)",   "SetPath(C:\\Tools\\calc.exe)",         "SetWorkingDirectory(C:\\Tools)",
      "SetShowCmd(7)",          "SetIconLocation(C:\\Tools\\icons.dll,3)", "Save()",
  };
  EXPECT_EQ(recording.calls, expected);
  // The folder carries no trailing separator; the join adds one backslash between it and the link
  // name.
  EXPECT_EQ(recording.savedPath, u"C:\\Out\\_static\\Calc.lnk");
  EXPECT_EQ(recording.created, 1);
  EXPECT_EQ(recording.destroyed, 1) << "the object is released before MakeShortcut returns";
}

// Empty texts still produce their setter calls, while show mode 0 and a false icon flag drop
// theirs, which leaves four calls instead of six.
TEST(MakeShortcut, HandsOnEmptyTextsAndSetsNoShowCommandOrIconUnlessAsked) {
  Recording recording;
  MakeShortcut(RecordingFactory(recording), "", u"F", "", "", "C:\\icon.ico", 5, false, ".lnk", 0,
               platform::AnsiCodePage(), TestRun());
  const std::vector<std::string> expected = {"SetArguments()", "SetPath()", "SetWorkingDirectory()", "Save()"};
  EXPECT_EQ(recording.calls, expected) << "no icon location whatever IconFile and IconIndex hold";
  EXPECT_EQ(recording.savedPath, u"F\\.lnk");
}

namespace {

struct ShowModeCase {
  const char* label;
  std::int32_t showMode;
  const char* showCall;  // nullptr: no SetShowCmd
};

// Shown in test lists by its label.
void PrintTo(const ShowModeCase& c, std::ostream* out) { *out << c.label; }

class ShowModes : public testing::TestWithParam<ShowModeCase> {};

// The icon flag is false, so the only optional call is SetShowCmd, fourth in the list when
// present. Mode 2 expects five calls with SetShowCmd(3) in that place; mode 0 expects four.
TEST_P(ShowModes, MapToShowCommands) {
  Recording recording;
  MakeShortcut(RecordingFactory(recording), "a.exe", u"F", "", "", "", 0, false, "a.lnk", GetParam().showMode,
               platform::AnsiCodePage(), TestRun());
  std::vector<std::string> expected = {"SetArguments()", "SetPath(a.exe)", "SetWorkingDirectory()"};
  if (GetParam().showCall != nullptr) expected.push_back(GetParam().showCall);
  expected.push_back("Save()");
  EXPECT_EQ(recording.calls, expected);
}

// 3 and 7 are results of the mapping but not modes it knows, so as inputs they must yield no call
// rather than pass through. The two extremes check that nothing outside 1 and 2 is mapped by
// arithmetic.
INSTANTIATE_TEST_SUITE_P(MakeShortcut, ShowModes,
                         testing::Values(ShowModeCase{"minimised 1", 1, "SetShowCmd(7)"},
                                         ShowModeCase{"maximised 2", 2, "SetShowCmd(3)"},
                                         ShowModeCase{"normal 0", 0, nullptr}, ShowModeCase{"other 3", 3, nullptr},
                                         ShowModeCase{"other -1", -1, nullptr}, ShowModeCase{"other 7", 7, nullptr},
                                         ShowModeCase{"INT32_MIN", INT32_MIN, nullptr},
                                         ShowModeCase{"INT32_MAX", INT32_MAX, nullptr}),
                         testsupport::LabelName());

}  // namespace

TEST(MakeShortcut, SetsTheIconWheneverHasIconHoldsWhateverItsTexts) {
  Recording recording;
  MakeShortcut(RecordingFactory(recording), "a.exe", u"F", "", "", "", -7, true, "a.lnk", 2,
               platform::AnsiCodePage(), TestRun());
  // Fatal on purpose: the lines below index the vector, which is out of bounds if calls are
  // missing.
  ASSERT_EQ(recording.calls.size(), 6u);
  EXPECT_EQ(recording.calls[3], "SetShowCmd(3)");
  EXPECT_EQ(recording.calls[4], "SetIconLocation(,-7)");
}

// The lengths are explicit because a string built from a bare literal stops at the first zero byte
// and would leave nothing to cut. For the target, 8 characters, the zero byte and 8 more make 17,
// and only the first 8 may reach SetPath.
TEST(MakeShortcut, HandsOnTextsUpToTheirFirstZeroByte) {
  Recording recording;
  using std::string;
  MakeShortcut(RecordingFactory(recording), string("C:\\a.exe\0C:\\b.exe", 17), u"C:\\Out", string("-a\0-b", 5),
               string("C:\\\0D:\\", 7), string("i.ico\0j.ico", 11), 1, true, "n.lnk", 0,
               platform::AnsiCodePage(), TestRun());
  const std::vector<std::string> expected = {"SetArguments(-a)", "SetPath(C:\\a.exe)", "SetWorkingDirectory(C:\\)",
                                             "SetIconLocation(i.ico,1)", "Save()"};
  EXPECT_EQ(recording.calls, expected);
}

// The result of Save becomes the result of MakeShortcut, and the object is released once in either
// case.
TEST(MakeShortcut, TellsWhetherTheSaveSucceeded) {
  for (const bool succeeds : {true, false}) {
    SCOPED_TRACE(succeeds);
    Recording recording;
    recording.saveSucceeds = succeeds;
    EXPECT_EQ(MakeShortcut(RecordingFactory(recording), "a.exe", u"F", "", "", "", 0, false, "a.lnk", 0,
                           platform::AnsiCodePage(), TestRun()), succeeds);
    EXPECT_EQ(recording.destroyed, 1);
  }
}

// The expected name depends on platform::AnsiCodePage() giving a code page that reads 95 5C as one
// character.
TEST(MakeShortcut, ConvertsTheJoinedPathFromShiftJis) {
  Recording recording;
  // 表 is 95 5C: its second byte is not a separator, and the conversion keeps it
  // whole. The folder is UTF-16 already and may hold what CP932 cannot.
  MakeShortcut(RecordingFactory(recording), "a.exe", u"C:\\ツール\\café한😀", "", "", "", 0, false,
               "\x95\x5C.lnk", 0, platform::AnsiCodePage(), TestRun());
  EXPECT_EQ(recording.savedPath, u"C:\\ツール\\café한😀\\表.lnk");
}

namespace {

// The calls in the order MakeShortcut makes them; each case throws at one.
const std::vector<std::string> kCallOrder = {"SetArguments", "SetPath",         "SetWorkingDirectory",
                                             "SetShowCmd",   "SetIconLocation", "Save"};

class FailingCall : public testing::TestWithParam<std::string> {};

// Show mode 1 and a true icon flag make all six calls due, so every name in kCallOrder is reached.
// The failing call is itself recorded: for SetWorkingDirectory, index 2, three calls are expected.
TEST_P(FailingCall, ReleasesTheObjectAndEndsTheCalls) {
  // The parameter is taken from kCallOrder, so the search always finds it and the difference is a
  // valid index.
  const auto failing = static_cast<std::size_t>(
      std::find(kCallOrder.begin(), kCallOrder.end(), GetParam()) - kCallOrder.begin());
  Recording recording;
  recording.failingCall = GetParam();
  EXPECT_THROW(MakeShortcut(RecordingFactory(recording), "a.exe", u"F", "", "", "i.ico", 0, true, "a.lnk", 1,
                            platform::AnsiCodePage(), TestRun()),
               std::runtime_error);
  EXPECT_EQ(recording.created, 1);
  EXPECT_EQ(recording.destroyed, 1);
  ASSERT_EQ(recording.calls.size(), failing + 1) << "nothing is called after the failing call";
  // rfind with position 0 can match only at the start, so a result of 0 means the last record
  // begins with the call's name and its bracket.
  EXPECT_EQ(recording.calls.back().rfind(kCallOrder[failing] + "(", 0), 0u);
}

// gtest accepts only letters, digits and underscores in a case name, and the call names meet that
// as they are.
INSTANTIATE_TEST_SUITE_P(MakeShortcut, FailingCall, testing::ValuesIn(kCallOrder),
                         [](const testing::TestParamInfo<std::string>& named) { return named.param; });

}  // namespace

// An exception from the factory must come out with its type, code and text intact, and the factory
// must not be tried a second time.
TEST(MakeShortcut, RaisesCreationFailures) {
  int calls = 0;
  const ShellLinkFactory comFailure = [&calls](unsigned) -> std::unique_ptr<platform::ShellLink> {
    ++calls;
    // long is 32 bits wide on Windows and 64 on many other platforms, so this value is negative on
    // one and positive on the other. The check below uses the same cast and holds on both.
    throw errors::ComError(static_cast<long>(0x80040154u), u"Class not registered");
  };
  try {
    MakeShortcut(comFailure, "a.exe", u"F", "", "", "", 0, false, "a.lnk", 0, platform::AnsiCodePage(), TestRun());
    FAIL() << "no error";
  } catch (const errors::ComError& error) {
    EXPECT_EQ(error.Code(), static_cast<long>(0x80040154u));
    EXPECT_STREQ(error.what(), "Class not registered");
  }
  EXPECT_EQ(calls, 1);

  const ShellLinkFactory noInterface = [](unsigned) -> std::unique_ptr<platform::ShellLink> {
    throw errors::InterfaceNotSupportedError();
  };
  try {
    MakeShortcut(noInterface, "a.exe", u"F", "", "", "", 0, false, "a.lnk", 0, platform::AnsiCodePage(), TestRun());
    FAIL() << "no error";
  } catch (const errors::InterfaceNotSupportedError& error) {
    EXPECT_STREQ(error.what(), "Interface はサポートされていません");
  }
}

// Covers the overload that takes a TShortcutSpec. The fields hold different values, so a mix-up
// between two of them shows in the call list or the saved path. Save is set to fail because a true
// result would not show that the overload passes the outcome on.
TEST(MakeShortcut, TakesAWholeSpecInTheOrderOfItsFields) {
  Recording recording;
  TShortcutSpec shortcut;
  shortcut.Target = "C:\\Tools\\calc.exe";
  shortcut.LinkFolder = u"C:\\Out\\_static";
  shortcut.Arguments = "-x";
  shortcut.WorkDir = "C:\\Tools";
  shortcut.IconFile = "C:\\Tools\\icons.dll";
  shortcut.IconIndex = 4;
  shortcut.HasIcon = true;
  shortcut.LinkName = "Calc.lnk";
  shortcut.ShowMode = 2;
  recording.saveSucceeds = false;
  EXPECT_FALSE(MakeShortcut(RecordingFactory(recording), shortcut, platform::AnsiCodePage(), TestRun()));
  const std::vector<std::string> expected = {"SetArguments(-x)", "SetPath(C:\\Tools\\calc.exe)",
                                             "SetWorkingDirectory(C:\\Tools)", "SetShowCmd(3)",
                                             "SetIconLocation(C:\\Tools\\icons.dll,4)", "Save()"};
  EXPECT_EQ(recording.calls, expected);
  EXPECT_EQ(recording.savedPath, u"C:\\Out\\_static\\Calc.lnk");
}
