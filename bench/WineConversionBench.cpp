// The conversion run with the shell's own link object (the Windows build,
// under Wine), against its floor: a loop that makes the same COM calls for the
// same shortcuts, with the texts ready in memory and no list to read.
//
// Each shortcut costs Wine several milliseconds, so a run takes minutes and
// the machine's load drifts meanwhile: the 21,000 items go in rounds, each
// converting a list of its own and writing the same shortcuts as the floor,
// and the rounds' times are added up. The file system pays later for files
// just written, so the two sides take turns at going first, each as often.
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchLists.h"
#include "conversion/ConvertList.h"
#include "listfile/ListReader.h"
#include "platform/Platform.h"
#include "text/Wide.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kRounds = 6;  // even: each side goes first as often
constexpr int kGroupsPerRound = 35;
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

// The shortcuts a conversion would write, gathered from the list beforehand.
struct PlannedShortcut {
  std::string folder;
  ItemFields fields;
  std::wstring path;
};

class Planner final : public IListConsumer {
 public:
  explicit Planner(std::string root) : root_(std::move(root)) {}
  void OnGroup(const std::string& folderName) override { folder_ = root_ + "\\" + folderName; }
  void OnItem(const TItemRecord& item) override {
    const std::string path = folder_ + "\\" + std::string(item.Description) + ".lnk";
    const ItemFields fields{std::string(item.Path),     std::string(item.Params), std::string(item.WorkDir),
                            std::string(item.IconFile), item.IconIndex,           item.IconFlag == 1,
                            item.ShowMode};
    shortcuts.push_back({folder_, fields, text::ToWide(platform::AnsiToUtf16(path))});
  }
  std::vector<PlannedShortcut> shortcuts;

 private:
  std::string root_;
  std::string folder_;
};

template <typename T>
void Release(T*& pointer) {
  if (pointer != nullptr) pointer->Release();
  pointer = nullptr;
}

// The floor: the calls the conversion makes for each shortcut, nothing else.
void WriteFloor(const std::vector<PlannedShortcut>& shortcuts) {
  std::string folder;
  for (const auto& shortcut : shortcuts) {
    if (shortcut.folder != folder) {
      folder = shortcut.folder;
      CreateDirectoryA(folder.c_str(), nullptr);
    }
    IUnknown* object = nullptr;
    IShellLinkA* link = nullptr;
    IPersistFile* file = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, IID_IUnknown,
                                reinterpret_cast<void**>(&object))) ||
        FAILED(object->QueryInterface(IID_IShellLinkA, reinterpret_cast<void**>(&link))) ||
        FAILED(object->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
      std::fprintf(stderr, "no shell link object\n");
      std::exit(1);
    }
    const ItemFields& item = shortcut.fields;
    link->SetArguments(item.Arguments.c_str());
    link->SetPath(item.Target.c_str());
    link->SetWorkingDirectory(item.WorkDir.c_str());
    if (item.ShowMode == 1) link->SetShowCmd(SW_SHOWMINNOACTIVE);
    if (item.ShowMode == 2) link->SetShowCmd(SW_SHOWMAXIMIZED);
    if (item.HasIcon) link->SetIconLocation(item.IconFile.c_str(), item.IconIndex);
    file->Save(shortcut.path.c_str(), FALSE);
    Release(file);
    Release(link);
    Release(object);
  }
}

std::size_t CountFiles(const fs::path& root) {
  std::size_t count = 0;
  for (const auto& entry : fs::recursive_directory_iterator(root)) if (entry.is_regular_file()) ++count;
  return count;
}

}  // namespace

int main() {
  const HRESULT com = CoInitialize(nullptr);
  char temp[MAX_PATH + 1] = {};
  GetTempPathA(MAX_PATH, temp);
  const fs::path work = fs::path(temp) / ("qav2lnk-wine-bench-" + std::to_string(GetCurrentProcessId()));
  const int itemsPerRound = kGroupsPerRound * kItemsPerGroup;
  const int items = kRounds * itemsPerRound;
  double conversion = 0;
  double floor = 0;
  double lowestRatio = 1e30;
  double highestRatio = 0;
  int result = 0;
  for (int round = 0; round < kRounds; ++round) {
    std::error_code ignored;
    fs::current_path(temp, ignored);
    fs::remove_all(work, ignored);
    fs::create_directories(work / "converted");
    fs::create_directories(work / "floor");
    const std::u16string list = (work / "qav.dat").u16string();
    bench::WriteBenchList((work / "qav.dat").string(), {kGroupsPerRound, kItemsPerGroup});

    Planner planner((work / "floor").string());
    ReadListFile(list, planner);
    double conversionSeconds = 0;
    double floorSeconds = 0;
    const auto convert = [&] {
      const auto start = Clock::now();
      ConvertList(list, TNamePreference::DescriptionFirst,
                  {(work / "converted").u16string(), platform::CreateShellLink, {}});
      conversionSeconds = SecondsSince(start);
    };
    const auto writeFloor = [&] {
      const auto start = Clock::now();
      WriteFloor(planner.shortcuts);
      floorSeconds = SecondsSince(start);
    };
    if (round % 2 == 0) {
      convert();
      writeFloor();
    } else {
      writeFloor();
      convert();
    }
    conversion += conversionSeconds;
    floor += floorSeconds;
    const double ratio = conversionSeconds / floorSeconds;
    lowestRatio = std::min(lowestRatio, ratio);
    highestRatio = std::max(highestRatio, ratio);

    const std::size_t converted = CountFiles(work / "converted");
    const std::size_t written = CountFiles(work / "floor");
    if (converted != static_cast<std::size_t>(itemsPerRound) || written != static_cast<std::size_t>(itemsPerRound)) {
      std::fprintf(stderr, "files written: %zu by the conversion, %zu by the loop, expected %d\n", converted, written,
                   itemsPerRound);
      result = 1;
    }
  }
  std::printf("conversion under Wine: %d items (%d rounds of %d groups of %d) with the shell's link object\n", items,
              kRounds, kGroupsPerRound, kItemsPerGroup);
  std::printf("  conversion %.3f s (%.0f items/s), same COM calls in a loop %.3f s: ratio %.3fx (rounds %.3f-%.3fx) "
              "(goal <= 1.10x)\n",
              conversion, items / conversion, floor, conversion / floor, lowestRatio, highestRatio);
  std::error_code ignored;
  fs::current_path(temp, ignored);
  fs::remove_all(work, ignored);
  if (SUCCEEDED(com)) CoUninitialize();
  return result;
}
