// A folder that refuses every replace: a rewrite of 1,000 shortcuts whose old
// files another reader holds open (sharing all) for the whole run, against
// the same rewrite with nothing held, in the same run of this program. The
// refused run's extra time is what the retries of its access denials cost.
//
//   wine-refusing-folder-bench.exe [ITEMS]
#include <windows.h>
#include <objbase.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchLists.h"
#include "conversion/ConvertList.h"
#include "platform/Platform.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Every shortcut below `root`, each opened as Explorer opens one to read its icon.
std::vector<HANDLE> HoldAll(const fs::path& root) {
  std::vector<HANDLE> held;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.path().extension() != ".lnk") continue;
    const HANDLE file = CreateFileW(entry.path().wstring().c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) held.push_back(file);
  }
  return held;
}

// One rewrite's seconds and how many shortcuts it reported unsaved.
struct Rewrite {
  double seconds = 0;
  int unsaved = 0;
};

Rewrite Convert(const fs::path& list, const fs::path& root) {
  const auto start = Clock::now();
  Rewrite rewrite;
  try {
    ConvertList(list.u16string(), TNamePreference::DescriptionFirst,
                TConversionEnvironment(root.u16string(), platform::CreateShellLink, platform::AnsiCodePage()));
  } catch (const UnsavedShortcutsError& error) {
    rewrite.unsaved = error.Count();
  }
  rewrite.seconds = SecondsSince(start);
  return rewrite;
}

}  // namespace

int main(int argc, char** argv) {
  const int items = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;
  CoInitialize(nullptr);
  char temp[MAX_PATH + 1] = {};
  GetTempPathA(MAX_PATH, temp);
  const fs::path work = fs::path(temp) / ("qav2lnk-refusing-bench-" + std::to_string(GetCurrentProcessId()));
  std::error_code ignored;
  fs::remove_all(work, ignored);
  fs::create_directories(work);
  const fs::path list = work / "qav.dat";
  bench::WriteBenchList(list.string(), {1, items});

  const fs::path free = work / "free";
  const fs::path refusing = work / "refusing";
  fs::create_directories(free);
  fs::create_directories(refusing);
  Convert(list, free);
  Convert(list, refusing);
  const Rewrite floor = Convert(list, free);
  const std::vector<HANDLE> held = HoldAll(refusing);
  const Rewrite refused = Convert(list, refusing);
  for (const HANDLE file : held) CloseHandle(file);
  std::size_t leftovers = 0;
  for (const auto& entry : fs::recursive_directory_iterator(refusing)) {
    if (entry.path().extension() == ".tmp") ++leftovers;
  }

  std::printf("a folder that refuses every replace under Wine: %d shortcuts, %zu of them held open\n", items,
              held.size());
  std::printf("  rewrite, nothing held:  %.2f s, %d unsaved\n", floor.seconds, floor.unsaved);
  std::printf("  rewrite, all held:      %.2f s, %d unsaved, %zu temporary files left\n", refused.seconds,
              refused.unsaved, leftovers);
  std::printf("  the refusals cost %.2f s in all, %.1f ms a shortcut; ratio %.2f\n", refused.seconds - floor.seconds,
              1000.0 * (refused.seconds - floor.seconds) / items, refused.seconds / floor.seconds);
  fs::remove_all(work, ignored);
  CoUninitialize();
  return refused.unsaved == items && leftovers == 0 ? 0 : 1;
}
