// The conversion run with the shell's own link object (the Windows build,
// under Wine), against two floors that make the same COM calls for the same
// shortcuts, with the texts ready in memory and no list to read:
//   bare: the calls alone, IPersistFile::Save straight onto the shortcut;
//   safe: the same, saved as the program saves: to a temporary name beside the
//         shortcut, then renamed into its place, and where a shortcut is there
//         already, the new file flushed first and the rename written through.
// Each side writes a tree first into an empty folder (first run), then the
// same tree again over it (rewrite), which replaces every shortcut.
//
// Each shortcut costs Wine several milliseconds (mostly the start of
// winemenubuilder.exe that every save makes), so a run takes minutes and the
// machine's load drifts meanwhile: the items go in rounds, each converting a
// list of its own, the sides taking turns at going first, and the rounds'
// times are added up. A line after every side of every round shows that the
// benchmark is alive.
//
// The lists' texts are Japanese, in Shift-JIS, as a Japanese Windows wrote
// them. The conversion reads them in the system's code page, or in the code
// page given after the groups (wine-conversion-bench [GROUPS_PER_ROUND
// [CODE_PAGE]]): 932 on a system of another code page is a run whose user
// chose Shift-JIS, whose shell link objects are driven through IShellLinkW.
// The floors drive theirs as the program does, with the same texts: through
// IShellLinkA, which takes the list's bytes, on the system's code page, and
// through IShellLinkW with each text converted from the given one otherwise,
// so that the conversion's own cost is what it adds to those calls.
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <type_traits>
#include <vector>

#include "bench/BenchLists.h"
#include "conversion/ConvertList.h"
#include "listfile/ListReader.h"
#include "platform/Platform.h"
#include "text/Wide.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kRounds = 6;  // a multiple of the number of sides: each goes first as often
constexpr int kGroupsPerRound = 2;  // unless given: wine-conversion-bench [GROUPS_PER_ROUND]
constexpr int kItemsPerGroup = 100;

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// What of an item the conversion hands the shell link object, copied: the
// reader's texts last only during its call.
struct ItemFields {
  std::string Target;
  std::string Arguments;
  std::string WorkDir;
  std::string IconFile;
  int IconIndex = 0;
  bool HasIcon = false;
  int ShowMode = 0;
};

// The shortcuts a conversion would write, gathered from the list beforehand,
// relative to the output root.
struct PlannedShortcut {
  std::string folder;
  std::string name;
  ItemFields fields;
};

class Planner final : public IListConsumer {
 public:
  void OnGroup(const std::string& folderName) override { folder_ = folderName; }
  void OnItem(const TItemRecord& item) override {
    const ItemFields fields{std::string(item.Path),     std::string(item.Params), std::string(item.WorkDir),
                            std::string(item.IconFile), item.IconIndex,           item.IconFlag == 1,
                            item.ShowMode};
    shortcuts.push_back({folder_, std::string(item.Description) + ".lnk", fields});
  }
  std::vector<PlannedShortcut> shortcuts;

 private:
  std::string folder_;
};

template <typename T>
void Release(T*& pointer) {
  if (pointer != nullptr) pointer->Release();
  pointer = nullptr;
}

// A list text as Win32 takes it, read in `codePage` as the conversion reads it.
std::wstring WideOf(unsigned codePage, const std::string& bytes) {
  return text::ToWide(platform::TextToUtf16(codePage, bytes));
}

// The calls one shortcut's link object gets, through IShellLinkA with the
// list's bytes or through IShellLinkW with them converted.
template <typename Link>
void SetFields(Link* link, unsigned codePage, const ItemFields& item) {
  const auto text = [codePage](const std::string& bytes) {
    if constexpr (std::is_same_v<Link, IShellLinkA>) {
      static_cast<void>(codePage);
      return bytes;
    } else {
      return WideOf(codePage, bytes);
    }
  };
  link->SetArguments(text(item.Arguments).c_str());
  link->SetPath(text(item.Target).c_str());
  link->SetWorkingDirectory(text(item.WorkDir).c_str());
  if (item.ShowMode == 1) link->SetShowCmd(SW_SHOWMINNOACTIVE);
  if (item.ShowMode == 2) link->SetShowCmd(SW_SHOWMAXIMIZED);
  if (item.HasIcon) link->SetIconLocation(text(item.IconFile).c_str(), item.IconIndex);
}

// The program's save, done here with the plain calls: a temporary file beside
// the shortcut, renamed into its place; over an existing file, flushed first
// and renamed with the rename written through.
void SafeSave(IPersistFile* file, const std::wstring& folder, const std::wstring& path) {
  static unsigned counter = 0;
  const std::wstring temporary = folder + L"\\.bench-" + std::to_wstring(counter++) + L".tmp";
  if (FAILED(file->Save(temporary.c_str(), FALSE))) return;
  if (MoveFileExW(temporary.c_str(), path.c_str(), 0)) return;
  const HANDLE written =
      CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (written != INVALID_HANDLE_VALUE) {
    FlushFileBuffers(written);
    CloseHandle(written);
  }
  if (!MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    DeleteFileW(temporary.c_str());
  }
}

// The calls the conversion makes for each shortcut, nothing else; saved
// straight onto the shortcut, or as the program saves when `safe`. The texts
// are of `codePage`: on the system's own, IShellLinkA takes them as they are.
void WriteFloor(const std::vector<PlannedShortcut>& shortcuts, const std::wstring& root, unsigned codePage,
                bool safe) {
  const bool wide = codePage != platform::AnsiCodePage();
  std::string folder;
  std::wstring wideFolder;
  for (const auto& shortcut : shortcuts) {
    if (wideFolder.empty() || shortcut.folder != folder) {
      folder = shortcut.folder;
      wideFolder = root + L"\\" + WideOf(codePage, folder);
      CreateDirectoryW(wideFolder.c_str(), nullptr);
    }
    const std::wstring path = wideFolder + L"\\" + WideOf(codePage, shortcut.name);
    IUnknown* object = nullptr;
    IShellLinkA* ansiLink = nullptr;
    IShellLinkW* wideLink = nullptr;
    IPersistFile* file = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, IID_IUnknown,
                                reinterpret_cast<void**>(&object))) ||
        FAILED(wide ? object->QueryInterface(IID_IShellLinkW, reinterpret_cast<void**>(&wideLink))
                    : object->QueryInterface(IID_IShellLinkA, reinterpret_cast<void**>(&ansiLink))) ||
        FAILED(object->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
      std::fprintf(stderr, "no shell link object\n");
      std::exit(1);
    }
    if (wide) {
      SetFields(wideLink, codePage, shortcut.fields);
    } else {
      SetFields(ansiLink, codePage, shortcut.fields);
    }
    if (safe) {
      SafeSave(file, wideFolder, path);
    } else {
      file->Save(path.c_str(), FALSE);
    }
    Release(file);
    Release(wideLink);
    Release(ansiLink);
    Release(object);
  }
}

std::size_t CountFiles(const fs::path& root) {
  std::size_t count = 0;
  for (const auto& entry : fs::recursive_directory_iterator(root)) if (entry.is_regular_file()) ++count;
  return count;
}

constexpr std::size_t kFirstRun = 0, kRewrite = 1, kPasses = 2;
const char* const kPassNames[kPasses] = {"first run", "rewrite"};

struct Side {
  const char* name;
  std::array<double, kPasses> seconds{};
  std::array<double, kPasses> lowest{1e30, 1e30};   // of the ratio against bare, by round
  std::array<double, kPasses> highest{0, 0};
};

}  // namespace

int main(int argc, char** argv) {
  const int groupsPerRound = argc > 1 ? std::max(1, std::atoi(argv[1])) : kGroupsPerRound;
  const unsigned codePage = argc > 2 ? static_cast<unsigned>(std::atoi(argv[2])) : platform::AnsiCodePage();
  const HRESULT com = CoInitialize(nullptr);
  char temp[MAX_PATH + 1] = {};
  GetTempPathA(MAX_PATH, temp);
  const fs::path work = fs::path(temp) / ("qav2lnk-wine-bench-" + std::to_string(GetCurrentProcessId()));
  const int itemsPerRound = groupsPerRound * kItemsPerGroup;
  const int items = kRounds * itemsPerRound;
  std::array<Side, 3> sides{{{"bare COM calls"}, {"safe save"}, {"conversion"}}};
  constexpr std::size_t kBare = 0, kSafe = 1, kConversion = 2;
  std::printf("conversion under Wine: %d items (%d rounds of %d groups of %d) with the shell's link object, "
              "Japanese texts, each side a first run and a rewrite; the system's code page %u, the conversion's %u%s\n",
              items, kRounds, groupsPerRound, kItemsPerGroup, platform::AnsiCodePage(), codePage,
              codePage == platform::AnsiCodePage() ? "" : " (IShellLinkW)");
  std::fflush(stdout);
  const auto benchStart = Clock::now();
  int result = 0;
  for (int round = 0; round < kRounds; ++round) {
    std::error_code ignored;
    fs::current_path(temp, ignored);
    fs::remove_all(work, ignored);
    fs::create_directories(work);
    const std::u16string list = (work / "qav.dat").u16string();
    bench::BenchListShape shape;
    shape.groupCount = groupsPerRound;
    shape.itemsPerGroup = kItemsPerGroup;
    shape.japanese = true;
    bench::WriteBenchList((work / "qav.dat").string(), shape);
    Planner planner;
    ReadListFile(list, planner);

    std::array<std::array<double, kPasses>, 3> seconds{};
    for (std::size_t turn = 0; turn < 3; ++turn) {
      const std::size_t side = (turn + static_cast<std::size_t>(round)) % 3;
      const fs::path root = work / ("side" + std::to_string(side));
      fs::create_directories(root);
      for (std::size_t pass = 0; pass < kPasses; ++pass) {
        const auto start = Clock::now();
        if (side == kConversion) {
          ConvertList(list, TNamePreference::DescriptionFirst,
                      {root.u16string(), platform::CreateShellLink, codePage});
        } else {
          WriteFloor(planner.shortcuts, root.wstring(), codePage, side == kSafe);
        }
        seconds[side][pass] = SecondsSince(start);
      }
      if (CountFiles(root) != static_cast<std::size_t>(itemsPerRound)) {
        std::fprintf(stderr, "%s wrote %zu files, expected %d\n", sides[side].name, CountFiles(root), itemsPerRound);
        result = 1;
      }
      std::printf("  round %d/%d, %s: first run %.1f s, rewrite %.1f s (%.0f s so far)\n", round + 1, kRounds,
                  sides[side].name, seconds[side][kFirstRun], seconds[side][kRewrite], SecondsSince(benchStart));
      std::fflush(stdout);
    }
    for (std::size_t side = 0; side < 3; ++side) {
      for (std::size_t pass = 0; pass < kPasses; ++pass) {
        sides[side].seconds[pass] += seconds[side][pass];
        const double ratio = seconds[side][pass] / seconds[kBare][pass];
        sides[side].lowest[pass] = std::min(sides[side].lowest[pass], ratio);
        sides[side].highest[pass] = std::max(sides[side].highest[pass], ratio);
      }
    }
  }
  for (std::size_t pass = 0; pass < kPasses; ++pass) {
    std::printf("%s:\n", kPassNames[pass]);
    for (const Side& side : sides) {
      std::printf("  %-15s %8.3f s (%4.0f items/s)", side.name, side.seconds[pass], items / side.seconds[pass]);
      if (&side != &sides[kBare]) {
        std::printf("  / bare %.3fx (rounds %.3f-%.3fx)", side.seconds[pass] / sides[kBare].seconds[pass],
                    side.lowest[pass], side.highest[pass]);
      }
      std::printf("\n");
    }
    std::printf("  conversion / safe save %.3fx (goal <= 1.10x)\n",
                sides[kConversion].seconds[pass] / sides[kSafe].seconds[pass]);
  }
  std::printf("  (%.0f s in all)\n", SecondsSince(benchStart));
  std::error_code ignored;
  fs::current_path(temp, ignored);
  fs::remove_all(work, ignored);
  if (SUCCEEDED(com)) CoUninitialize();
  return result;
}
