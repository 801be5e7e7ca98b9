// Runs whole conversions with arbitrary bytes as the list file, into a sandbox
// folder in memory (/dev/shm where there is one), with the platform's own
// shell link writer. After every input the sandbox must hold nothing but
// folders directly under the output root and shortcuts directly in those,
// with no temporary file left and no separator inside a name; then its
// contents are removed for the next input. The one exception: a group whose
// name is empty once made safe has the output root itself as its folder, so
// its shortcuts lie directly in the root.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <string_view>
#include <system_error>

#include "conversion/ConvertList.h"
#include "conversion/FileNames.h"
#include "listfile/ListReader.h"
#include "platform/Platform.h"
#include "text/Text.h"

namespace fs = std::filesystem;

namespace {

[[noreturn]] void Finding(const std::string& what, const fs::path& where) {
  std::fprintf(stderr, "conversion fuzzer: %s: %s\n", what.c_str(), where.c_str());
  std::abort();
}

// sandbox/qav.dat is the list; sandbox/outer/out is the output root. The two
// levels above the root show anything that climbs out of it.
class Sandbox {
 public:
  Sandbox() {
    std::error_code error;
    const fs::path base = fs::is_directory("/dev/shm", error) ? fs::path("/dev/shm") : fs::temp_directory_path();
    top_ = base / ("qav2lnk-conversion-fuzz-" + std::to_string(::getpid()));
    fs::remove_all(top_, error);
    fs::create_directories(Root());
    root_ = text::ProgramPathOfNative(Root().string());
    list_ = text::ProgramPathOfNative(List().string());
  }
  ~Sandbox() {
    std::error_code ignored;
    fs::remove_all(top_, ignored);
  }
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;

  fs::path List() const { return top_ / "qav.dat"; }
  fs::path Root() const { return top_ / "outer" / "out"; }
  const std::u16string& ProgramRoot() const { return root_; }
  const std::u16string& ProgramList() const { return list_; }

  void WriteList(const std::uint8_t* data, std::size_t size) const {
    std::ofstream out(List(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) Finding("cannot write the list", List());
  }

  // `shortcutsInRoot`: whether the list has a group whose shortcuts go into
  // the root itself.
  void Check(bool shortcutsInRoot) const {
    ExpectOnly(top_, {"qav.dat", "outer"});
    ExpectOnly(top_ / "outer", {"out"});
    for (const fs::directory_entry& entry : fs::directory_iterator(Root())) {
      CheckName(entry.path());
      if (entry.is_symlink()) Finding("a link at depth 1", entry.path());
      if (entry.is_directory()) {
        for (const fs::directory_entry& file : fs::directory_iterator(entry.path())) CheckShortcut(file);
      } else if (shortcutsInRoot) {
        CheckShortcut(entry);
      } else {
        Finding("not a folder at depth 1", entry.path());
      }
    }
  }

  void Clear() const {
    for (const fs::directory_entry& entry : fs::directory_iterator(Root())) fs::remove_all(entry.path());
  }

 private:

  static void ExpectOnly(const fs::path& folder, const std::set<std::string>& names) {
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
      if (names.count(entry.path().filename().string()) == 0) Finding("written outside the output root", entry.path());
    }
  }

  static bool EndsWith(const std::string& name, const std::string& end) {
    return name.size() >= end.size() && name.compare(name.size() - end.size(), end.size(), end) == 0;
  }

  static void CheckShortcut(const fs::directory_entry& file) {
    if (!file.is_regular_file() || file.is_symlink()) Finding("not a file in a group's folder", file.path());
    CheckName(file.path());
    const std::string name = file.path().filename().string();
    if (name.rfind(".qav2lnk-", 0) == 0 && EndsWith(name, ".tmp")) Finding("temporary file left", file.path());
    if (!EndsWith(name, ".lnk")) Finding("not a shortcut", file.path());
  }

  // A made-safe name is one path component: a "\" in it would have been a
  // separator on Windows.
  static void CheckName(const fs::path& path) {
    if (path.filename().string().find('\\') != std::string::npos) Finding("separator inside a name", path);
  }

  fs::path top_;
  std::u16string root_;
  std::u16string list_;
};

// Whether a group of the list (up to any damage, as the run sees it) has a
// name that is empty once made safe. The first group's folder is always
// "_static".
class EmptyFolderNameFinder final : public IListConsumer {
 public:
  void OnGroup(const std::string& folderName) override {
    if (SafeFolderName(folderName, platform::AnsiCodePage()).empty()) found = true;
  }
  void OnItem(const TItemRecord&) override {}
  bool found = false;
};

bool HasGroupWithoutFolderName(const std::uint8_t* data, std::size_t size) {
  EmptyFolderNameFinder finder;
  try {
    ReadListBytes(std::string_view(reinterpret_cast<const char*>(data), size), u"fuzz\\qav.dat", finder);
  } catch (const ListFormatError&) {
    // the groups before the damage count, as in the run
  }
  return finder.found;
}

// The one call into the run.
void RunConversion(const Sandbox& sandbox, TNamePreference preference) {
  TConversionEnvironment environment{sandbox.ProgramRoot(), platform::CreateShellLink, platform::AnsiCodePage()};
  ConvertList(sandbox.ProgramList(), preference, environment);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Sandbox sandbox;
  // The run makes the output root the current folder; libFuzzer's own
  // relative paths (corpus, crash inputs) need the one it started in.
  static const fs::path startFolder = fs::current_path();
  sandbox.WriteList(data, size);
  // Both name preferences, chosen by the input so that a finding replays.
  const TNamePreference preference = size % 2 == 0 ? TNamePreference::DescriptionFirst : TNamePreference::NameFirst;
  try {
    RunConversion(sandbox, preference);
  } catch (const ListFormatError&) {
    // expected for damaged lists; what was written before stays and is checked
  } catch (const UnsavedShortcutsError&) {
    // expected where the host refuses a name Windows takes (Linux counts a
    // name's bytes, Windows its UTF-16 units); the rest is checked
  }
  fs::current_path(startFolder);
  sandbox.Check(HasGroupWithoutFolderName(data, size));
  sandbox.Clear();
  return 0;
}
