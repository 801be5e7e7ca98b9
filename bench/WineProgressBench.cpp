// What the window's progress costs a conversion run under Wine (the Windows
// build, with the shell's own link object and a real window): converting a
// list of 400 items with no progress callback, against the same run through
// the window's own long-run step (TLongRun on the program's main form:
// controls disabled, caption, taskbar, messages every 50 ms). The two take turns
// at going first; the medians are compared. Needs an X display: run it as
//
//   tests/support/run-under-xvfb build/win32/bench-prefix build/win32/bench/wine-progress-bench.exe
#include <windows.h>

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
#include "text/Wide.h"
#include "toolkit/Handles.h"
#include "toolkit/LongRun.h"
#include "ui/MainForm.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kGroups = 4;
constexpr int kItemsPerGroup = 100;
constexpr int kRounds = 5;

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

std::u16string ProgramPath(const fs::path& path) {
  return text::FromWide(path.wstring());
}

}  // namespace

int main() {
  const toolkit::TComApartment apartment;
  TForm1 form(GetModuleHandleW(nullptr));
  form.Show();

  const fs::path work = fs::temp_directory_path() / ("qav2lnk-progress-bench-" + std::to_string(GetCurrentProcessId()));
  std::error_code ignored;
  fs::remove_all(work, ignored);
  fs::create_directories(work);
  const fs::path list = work / "qav.dat";
  const auto listBytes = bench::WriteBenchList(list.string(), {kGroups, kItemsPerGroup});
  const int items = kGroups * kItemsPerGroup;
  std::printf("progress under Wine: %d items in %d groups, list of %.1f kB, %d rounds\n", items, kGroups,
              static_cast<double>(listBytes) / 1e3, kRounds);

  std::vector<double> without;
  std::vector<double> with;
  std::int64_t calls = 0;
  std::vector<double> gaps;  // seconds between two progress calls, or from the start to the first
  for (int round = 0; round < kRounds; ++round) {
    const auto run = [&](bool withProgress) {
      const fs::path root = work / ("out-" + std::to_string(round) + (withProgress ? "-with" : "-without"));
      fs::create_directories(root);
      TConversionEnvironment environment = DefaultConversionEnvironment(platform::AnsiCodePage());
      environment.OutputRoot = ProgramPath(root);
      std::int64_t roundCalls = 0;
      const auto start = Clock::now();
      if (withProgress) {
        toolkit::TLongRun longRun(form, GetTickCount64);
        Clock::time_point last = Clock::now();
        environment.Progress = [&](std::int64_t done, std::int64_t total) {
          ++roundCalls;
          gaps.push_back(SecondsSince(last));
          last = Clock::now();
          longRun.Progress(done, total);
        };
        ConvertList(ProgramPath(list), TNamePreference::DescriptionFirst, environment);
      } else {
        ConvertList(ProgramPath(list), TNamePreference::DescriptionFirst, environment);
      }
      (withProgress ? with : without).push_back(SecondsSince(start));
      if (withProgress) calls = roundCalls;
      // Wine may still hold a file just saved: what stays is removed at the end.
      fs::remove_all(root, ignored);
    };
    run(round % 2 == 0);
    run(round % 2 != 0);
  }
  const double withoutSeconds = Median(without);
  const double withSeconds = Median(with);
  std::printf("  without progress %.3f s, with the window's %.3f s: ratio %.3fx (goal <= 1.05x)\n", withoutSeconds,
              withSeconds, withSeconds / withoutSeconds);
  // Messages are processed at the first call after each interval: the
  // longest time without them is at most the interval plus the longest gap.
  std::sort(gaps.begin(), gaps.end());
  const double longestGap = gaps.empty() ? 0 : gaps.back();
  const double gap99 = gaps.empty() ? 0 : gaps[gaps.size() * 99 / 100];
  std::printf("  %lld progress calls a run, gaps between two: median %.0f ms, 99th percentile %.0f ms, longest %.0f ms;\n"
              "  messages every %llu ms at most, so at the latest every %.0f ms (goal <= 100 ms)\n",
              static_cast<long long>(calls), Median(gaps) * 1000, gap99 * 1000, longestGap * 1000,
              static_cast<unsigned long long>(toolkit::TLongRun::kMessageIntervalMs),
              static_cast<double>(toolkit::TLongRun::kMessageIntervalMs) + longestGap * 1000);
  fs::remove_all(work, ignored);
  return 0;
}
