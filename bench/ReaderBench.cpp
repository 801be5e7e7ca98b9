// The list reader as a user meets it, natively, on lists of typical items of
// about 1 MB, 10 MB and 100 MB and on one of 10 MB whose items carry 10 KB
// arguments:
//   - the reader's time per megabyte of list (the file in the system's cache,
//     the median of several reads, each of the whole file to its last item,
//     each in a process of its own and timed there around the call: a run
//     reads its list once, into memory fresh from the system);
//   - its share of a whole run over the same list: the reader's time against
//     the run's, which reads the list, makes the folders and saves a shortcut
//     per item;
//   - the peak memory of a run against the list's size, each run in a process
//     of its own that reports its own high-water mark (VmHWM).
//
//   list-reader-bench                 all of the above
//   list-reader-bench --read LIST     one read of LIST; prints the items it
//                                     yielded and the seconds it took
//   list-reader-bench --run LIST OUT  one run of LIST into OUT; prints this
//                                     process's peak memory in KiB
//   list-reader-bench --run           the same without a run

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/BenchLists.h"
#include "conversion/ConvertList.h"
#include "listfile/ListReader.h"
#include "platform/Platform.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Counts what it is given, so that none of the reader's work can be left out.
class CountingConsumer : public IListConsumer {
 public:
  void OnGroup(const std::string& folderName) override { textBytes += folderName.size(); }
  void OnItem(const TItemRecord& item) override {
    ++items;
    textBytes += item.Name.size() + item.Path.size() + item.Params.size() + item.Description.size();
  }
  std::uint64_t items = 0;
  std::uint64_t textBytes = 0;
};

void Convert(const fs::path& list, const fs::path& root) {
  fs::create_directories(root);
  ConvertList(bench::ProgramPathOf(list), TNamePreference::DescriptionFirst,
              {bench::ProgramPathOf(root), platform::CreateShellLink, platform::AnsiCodePage()});
}

// This process's peak resident memory in KiB: the kernel's high-water mark of
// this process image alone, started afresh at its exec.
long OwnPeakKiB() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  }
  return -1;
}

int PeakMemoryRun(int argc, char** argv) {
  if (argc == 4) Convert(argv[2], argv[3]);
  std::printf("%ld\n", OwnPeakKiB());
  return 0;
}

int ReadOnce(const char* list) {
  CountingConsumer consumer;
  const auto start = Clock::now();
  ReadListFile(bench::ProgramPathOf(list), consumer);
  const double seconds = SecondsSince(start);
  std::printf("%llu %.9f\n", static_cast<unsigned long long>(consumer.items), seconds);
  return 0;
}

// What this program prints when run with `arguments`, or nothing when it fails.
std::string ChildOutput(std::vector<fs::path> arguments) {
  arguments.insert(arguments.begin(), fs::read_symlink("/proc/self/exe"));
  std::string command;
  for (const fs::path& argument : arguments) command.append("'").append(argument.string()).append("' ");
  FILE* child = ::popen(command.c_str(), "r");
  if (child == nullptr) return {};
  std::string output;
  char buffer[256];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, child)) > 0;) output.append(buffer, got);
  return ::pclose(child) == 0 ? output : std::string();
}

// The peak memory of this program run with --run and `paths`, as the child
// reports it; -1 when it fails.
long ChildPeakKiB(std::vector<fs::path> paths) {
  paths.insert(paths.begin(), "--run");
  long kib = -1;
  return std::sscanf(ChildOutput(std::move(paths)).c_str(), "%ld", &kib) == 1 ? kib : -1;
}

struct BenchCase {
  const char* label;
  bench::BenchListShape shape;
  int readRounds;
  int runRounds;
};

// Reads `list` `rounds` times, each in a process of its own; the median
// seconds of one read. Zero when a read fails or yields other than the same
// items each time (given back in `items`).
double TimeReads(const fs::path& list, int rounds, std::uint64_t& items) {
  std::vector<double> seconds;
  for (int round = 0; round < rounds; ++round) {
    unsigned long long yielded = 0;
    double taken = 0;
    if (std::sscanf(ChildOutput({"--read", list}).c_str(), "%llu %lf", &yielded, &taken) != 2) return 0;
    if (round > 0 && yielded != items) return 0;
    items = yielded;
    seconds.push_back(taken);
  }
  return Median(seconds);
}

double TimeRuns(const fs::path& work, const fs::path& list, int rounds, std::uint64_t items, int& result) {
  std::vector<double> seconds;
  for (int round = 0; round < rounds; ++round) {
    const fs::path root = work / ("out-" + std::to_string(round));
    ::sync();  // nothing of the round before left to write back
    const auto start = Clock::now();
    Convert(list, root);
    seconds.push_back(SecondsSince(start));
    fs::current_path(work);  // a run works in its output folder, about to be removed
    std::uint64_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
      if (entry.is_regular_file()) ++files;
    }
    if (files != items) {
      std::fprintf(stderr, "a run of %s wrote %llu files, expected %llu\n", list.c_str(),
                   static_cast<unsigned long long>(files), static_cast<unsigned long long>(items));
      result = 1;
    }
    fs::remove_all(root);
  }
  return Median(seconds);
}

void Measure(const fs::path& work, const BenchCase& benchCase, long idleKiB, int& result) {
  const fs::path list = work / "list.dat";
  const double megabytes = static_cast<double>(bench::WriteBenchList(list.string(), benchCase.shape)) / 1e6;
  std::uint64_t items = 0;
  TimeReads(list, 1, items);  // the file into the cache
  const double read = TimeReads(list, benchCase.readRounds, items);
  if (read == 0 || items == 0) {
    std::fprintf(stderr, "the reads of %s disagree\n", list.c_str());
    result = 1;
    return;
  }
  std::printf("%s: %.1f MB, %llu items\n", benchCase.label, megabytes, static_cast<unsigned long long>(items));
  std::printf("  reader: %.3f ms per MB (%.2f ms for the list, median of %d reads, each in a process of its own)\n",
              read * 1e3 / megabytes, read * 1e3, benchCase.readRounds);
  if (benchCase.runRounds > 0) {
    const double run = TimeRuns(work, list, benchCase.runRounds, items, result);
    std::printf("  run: %.3f s (median of %d); the reader's share of it: %.3f%%\n", run, benchCase.runRounds,
                read / run * 100);
  }
  const fs::path out = work / "peak-out";
  const long peak = ChildPeakKiB({list, out});
  fs::current_path(work);
  fs::remove_all(out);
  std::printf("  peak memory of a run: %ld KiB, %+ld KiB over the same process without a run (list %.0f KiB)\n",
              peak, peak - idleKiB, megabytes * 1e6 / 1024);
  if (peak < 0) result = 1;
  fs::remove(list);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::string(argv[1]) == "--run") return PeakMemoryRun(argc, argv);
  if (argc == 3 && std::string(argv[1]) == "--read") return ReadOnce(argv[2]);

  std::setvbuf(stdout, nullptr, _IOLBF, 0);  // each figure as soon as it is known
  const fs::path work = fs::temp_directory_path() / ("qav2lnk-reader-bench-" + std::to_string(::getpid()));
  fs::remove_all(work);
  fs::create_directories(work);
  constexpr std::int64_t kMegabyte = 1000 * 1000;
  const BenchCase cases[] = {
      {"typical items, 1 MB", {0, 100, 0, 1 * kMegabyte}, 101, 5},
      {"typical items, 10 MB", {0, 100, 0, 10 * kMegabyte}, 31, 3},
      {"typical items, 100 MB", {0, 100, 0, 100 * kMegabyte}, 11, 1},
      {"10 KB arguments, 10 MB", {0, 100, 10 * 1024, 10 * kMegabyte}, 31, 3},
  };
  int result = 0;
  const long idle = ChildPeakKiB({});
  std::printf("peak memory of the process without a run: %ld KiB\n", idle);
  if (idle < 0) result = 1;
  for (const BenchCase& benchCase : cases) Measure(work, benchCase, idle, result);
  fs::current_path(fs::temp_directory_path());
  fs::remove_all(work);
  return result;
}
