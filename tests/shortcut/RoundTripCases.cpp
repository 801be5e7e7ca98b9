/*
 * Holds the table of shortcuts for the round-trip tests, the helper that writes one of them, and a
 * link object that saves through the program's own serialiser. WriteCase hands a case to
 * MakeShortcut with a given factory; MakeShortcut fills the object through its setters and then
 * calls Save, which produces the file. Passing CreateSerializingLink or the platform's factory to
 * the same helper gives two files from the same inputs.
 */
#include "tests/shortcut/RoundTripCases.h"

#include <gtest/gtest.h>

#include "linkfile/ShellLinkFile.h"
#include "tests/support/TempFolder.h"

namespace shortcuttest {

namespace {

// The setters only store values; nothing reaches the disk before Save. A setter that MakeShortcut
// skips leaves the default in place, and the cases with show modes 0, 3 and -1 rely on this: no
// SetShowCmd is made, yet 1 is expected in the file.
class SerializingLink final : public platform::ShellLink {
 public:
  explicit SerializingLink(unsigned codePage) : codePage_(codePage) {}
  void SetArguments(const char* arguments) override { properties_.Arguments = arguments; }
  void SetPath(const char* path) override { properties_.Path = path; }
  void SetWorkingDirectory(const char* folder) override { properties_.WorkingDirectory = folder; }
  void SetShowCmd(int showCommand) override { properties_.ShowCommand = static_cast<std::uint32_t>(showCommand); }
  void SetIconLocation(const char* iconFile, int iconIndex) override {
    properties_.IconFile = iconFile;
    properties_.IconIndex = iconIndex;
  }
  // Writes straight to `path` and leaves the run untouched. The result is true whenever the write
  // returns.
  bool Save(const std::u16string& path, platform::SaveRun&) override {
    // A local copy lets the lambdas capture the number itself rather than `this`. The second
    // lambda tells which bytes start a two-byte character, so that a 0x5C in second place can be
    // told from a separator.
    const unsigned codePage = codePage_;
    testsupport::WriteFileBytes(
        path, linkfile::SerializeShellLink(
                  properties_, {[codePage](std::string_view text) { return platform::TextToUtf16(codePage, text); },
                                [codePage](unsigned char byte) { return platform::IsLeadByteIn(codePage, byte); }}));
    return true;
  }

 private:
  unsigned codePage_;
  linkfile::ShellLinkProperties properties_;
};

}  // namespace

std::unique_ptr<platform::ShellLink> CreateSerializingLink(unsigned codePage) {
  return std::make_unique<SerializingLink>(codePage);
}

// Built at the first call, so the table is ready even when another source file asks for it while
// registering its tests. Each row gives MakeShortcut's inputs up to the show mode, then the target
// and show command expected back: mode 1 gives 7, mode 2 gives 3, and the others give 1. The
// target in quotes is expected back without them.
const std::vector<RoundTripCase>& RoundTripCases() {
  // ツール = 83 63 81 5B 83 8B, 表 = 95 5C, ソ = 83 5C: second bytes 0x5C among them.
  static const std::vector<RoundTripCase> cases = {
      {"file with every property, minimised", "C:\\Tools\\calc.exe", "-x foo", "C:\\Tools", "C:\\Tools\\icons.dll",
       3, true, 1, "C:\\Tools\\calc.exe", 7},
      {"drive root, nothing else", "C:\\", "", "", "", 0, false, 0, "C:\\", 1},
      {"folder with a trailing backslash, maximised", "C:\\Tools\\", "", "C:\\", "", 0, false, 2, "C:\\Tools\\", 3,
       {WineWrites::FolderAsFile,
        "Wine types the folder named by a trailing backslash as a file; the serialiser types it as the folder it is",
        {}}},
      {"lower-case drive, quoted arguments, show mode 3", "c:\\lower\\case.exe", "\"C:\\My Files\\a b.txt\" /q", "",
       "c:\\lower\\case.exe", 0, true, 3, "c:\\lower\\case.exe", 1},
      {"UNC path, show mode -1", "\\\\server\\share\\dir\\x.exe", "-n", "\\\\server\\share", "", 0, false, -1,
       "\\\\server\\share\\dir\\x.exe", 1},
      {"Shift-JIS path and arguments", "C:\\\x83\x63\x81\x5B\x83\x8B\\\x95\x5C.exe", "-x \x83\x5C \x95\x5C",
       "C:\\\x83\x63\x81\x5B\x83\x8B", "C:\\\x83\x63\x81\x5B\x83\x8B\\\x95\x5C.exe", 1, true, 1,
       "C:\\\x83\x63\x81\x5B\x83\x8B\\\x95\x5C.exe", 7},
      {"bare name", "notepad.exe", "readme.txt", "", "", 0, false, 2, "notepad.exe", 3,
       {WineWrites::FoundTarget,
        "Wine's SetPath searches for a bare name and stores what it finds; the serialiser cannot search the target "
        "machine and keeps the name as given",
        "C:\\windows\\system32\\notepad.exe"}},
      {"empty path", "", "x", "C:\\Tools", "", 0, false, 0, "", 1,
       {WineWrites::EmptyTargetItems,
        "Wine writes an ID list of one empty item and an empty LinkInfo for an empty path; the serialiser writes "
        "neither, which reads back the same: no target",
        {}}},
      {"icon texts without the flag", "C:\\a.exe", "", "", "C:\\x.ico", 4, false, 0, "C:\\a.exe", 1},
      {"the flag without an icon file", "C:\\a.exe", "", "", "", 2, true, 0, "C:\\a.exe", 1},
      {"target in quotes", "\"C:\\x y\\a.exe\"", "", "", "", 0, false, 0, "C:\\x y\\a.exe", 1},
  };
  return cases;
}

void PrintTo(const RoundTripCase& c, std::ostream* out) { *out << c.label; }

// ASSERT_TRUE needs a function returning void, and on failure it leaves only this helper. The
// calling test runs on, so it has to check for itself that the file is there.
void WriteCase(const ShellLinkFactory& factory, const RoundTripCase& c, const std::u16string& folder,
               const std::string& name) {
  // One shortcut, saved in a run of its own as the program's own MakeShortcut
  // saves one: what its save keeps for the end is gone when this returns.
  platform::SaveRun run;
  ASSERT_TRUE(MakeShortcut(factory, c.target, folder, c.arguments, c.workDir, c.iconFile, c.iconIndex, c.hasIcon, name,
                           c.showMode, platform::AnsiCodePage(), run));
}

}  // namespace shortcuttest
