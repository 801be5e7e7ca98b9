// What the window's progress costs a conversion run, natively: converting a
// list of 100,000 items in 100 groups with no progress callback, against the
// same run with a callback that does what the window's does on each call,
// minus its Win32 calls: read a coarse clock (as GetTickCount64 is), and only
// when 50 ms have passed work out the percentage, and when it changed and
// 200 ms have passed since the last one, build the caption's text. The two
// take turns at going first; the medians are compared.
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchLists.h"
#include "conversion/ConvertList.h"
#include "platform/Platform.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kGroups = 100;
constexpr int kItemsPerGroup = 1000;
constexpr int kRounds = 6;
constexpr std::uint64_t kMessageIntervalMs = 50;
constexpr std::uint64_t kProgressIntervalMs = 200;

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

std::uint64_t CoarseMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return static_cast<std::uint64_t>(now.tv_sec) * 1000 + static_cast<std::uint64_t>(now.tv_nsec) / 1000000;
}

// The window's progress step without the window.
struct ProgressStep {
  std::uint64_t lastMessages = CoarseMilliseconds();
  std::uint64_t lastShown = lastMessages;
  int shownPercent = -1;
  std::string caption;
  std::int64_t calls = 0;
  std::int64_t messageTurns = 0;
  Clock::time_point lastTurn = Clock::now();
  double longestWithoutTurn = 0;  // seconds

  void operator()(std::int64_t done, std::int64_t total) {
    ++calls;
    const std::uint64_t now = CoarseMilliseconds();
    if (now - lastMessages < kMessageIntervalMs) return;
    lastMessages = now;
    ++messageTurns;
    longestWithoutTurn = std::max(longestWithoutTurn, SecondsSince(lastTurn));
    lastTurn = Clock::now();
    const int percent = total <= 0 || done >= total ? 100 : static_cast<int>(done * 100 / total);
    if (percent == shownPercent || now - lastShown < kProgressIntervalMs) return;
    shownPercent = percent;
    lastShown = now;
    caption = "qav.dat -> *.lnk 1.00 - " + std::to_string(percent) + "%";
  }
};

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main() {
  const fs::path work = fs::temp_directory_path() / ("qav2lnk-progress-bench-" + std::to_string(::getpid()));
  fs::remove_all(work);
  fs::create_directories(work);
  const fs::path list = work / "qav.dat";
  const auto listBytes = bench::WriteBenchList(list.string(), {kGroups, kItemsPerGroup});
  const int items = kGroups * kItemsPerGroup;
  std::printf("progress: %d items in %d groups, list of %.1f MB, %d rounds\n", items, kGroups,
              static_cast<double>(listBytes) / 1e6, kRounds);

  std::vector<double> without;
  std::vector<double> with;
  std::int64_t calls = 0;
  std::int64_t messageTurns = 0;
  double longestWithoutTurn = 0;
  for (int round = 0; round < kRounds; ++round) {
    const auto run = [&](bool withProgress) {
      const fs::path root = work / ("out-" + std::to_string(round) + (withProgress ? "-with" : "-without"));
      fs::create_directories(root);
      TConversionEnvironment environment{bench::ProgramPathOf(root), platform::CreateShellLink,
                                         platform::AnsiCodePage()};
      ProgressStep step;
      if (withProgress) environment.Progress = [&step](std::int64_t done, std::int64_t total) { step(done, total); };
      const auto start = Clock::now();
      ConvertList(bench::ProgramPathOf(list), TNamePreference::DescriptionFirst, environment);
      (withProgress ? with : without).push_back(SecondsSince(start));
      if (withProgress) {
        calls = step.calls;
        messageTurns = step.messageTurns;
        longestWithoutTurn = std::max(longestWithoutTurn, step.longestWithoutTurn);
      }
      fs::remove_all(root);
    };
    run(round % 2 == 0);
    run(round % 2 != 0);
  }
  const double withoutSeconds = Median(without);
  const double withSeconds = Median(with);
  std::printf("  without progress %.3f s, with it %.3f s: ratio %.3fx (goal <= 1.02x)\n", withoutSeconds, withSeconds,
              withSeconds / withoutSeconds);
  std::printf("  %lld progress calls a run (%.0f ns each above the run without), %lld turns at the messages,\n"
              "  the longest time without one %.0f ms (goal <= 100 ms)\n",
              static_cast<long long>(calls), (withSeconds - withoutSeconds) * 1e9 / static_cast<double>(calls),
              static_cast<long long>(messageTurns), longestWithoutTurn * 1000);
  fs::remove_all(work);
  return 0;
}
