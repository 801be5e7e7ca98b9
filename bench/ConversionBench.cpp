// The conversion run against its floor, natively, on two lists: 100,000 items
// of typical sizes in 100 groups, and 10,000 items in 10 groups whose
// arguments are 10 KB long. The floor does the work no conversion can leave
// out: it reads the list's bytes, then creates the same folders and saves the
// same files with the same number of bytes each, each written beside its place
// and renamed into it (flushed first where it replaces a file), with nothing in
// between. The
// typical list is also converted with a progress watcher that does what the
// window's does. Last, the peak memory of a run over 1,000 and over 100,000
// items, each run in a fresh process that reports its own high-water mark.
// Besides, a smaller list converted twice into the same folder: a first run
// and a rewrite, which replaces (and so flushes) every shortcut.
// Figures are medians of rounds in which the sides take turns at going first.
//
//   conversion-bench [SECTION...]             all of the above, or the sections
//                                             named: typical, long-text,
//                                             rewrite, memory
//   conversion-bench --peak-memory LIST OUT   one run of LIST into OUT; prints
//                                             this process's peak memory in KiB
//   conversion-bench --peak-memory            the same without a run
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "bench/BenchLists.h"
#include "conversion/ConvertList.h"
#include "platform/Platform.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Multiples of the number of sides compared.
constexpr int kTypicalRounds = 6;
constexpr int kLongTextRounds = 12;
constexpr int kRewriteRounds = 6;

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

void Convert(const fs::path& list, const fs::path& root,
             std::function<void(std::int64_t, std::int64_t)> progress = {}) {
  fs::create_directories(root);
  ConvertList(bench::ProgramPathOf(list), TNamePreference::DescriptionFirst,
              {bench::ProgramPathOf(root), platform::CreateShellLink, platform::AnsiCodePage(), std::move(progress)});
}

// What the window does on each call: read a cheap clock and return unless a
// tenth of a second has passed since it last showed anything; then show the
// fraction done (here: keep it).
class ProgressWatcher {
 public:
  void operator()(std::int64_t bytesRead, std::int64_t fileBytes) {
    const Clock::time_point now = Clock::now();
    if (now - shownAt_ < std::chrono::milliseconds(100)) return;
    shownAt_ = now;
    shownPercent_ = fileBytes > 0 ? static_cast<int>(bytesRead * 100 / fileBytes) : 100;
    ++updates_;
  }
  int Updates() const { return updates_; }
  int ShownPercent() const { return shownPercent_; }

 private:
  Clock::time_point shownAt_ = Clock::now();
  int shownPercent_ = 0;
  int updates_ = 0;
};

// What a conversion wrote: each folder with its files' names and sizes.
struct OutputShape {
  struct Folder {
    std::string name;
    std::vector<std::pair<std::string, std::size_t>> files;
  };
  std::vector<Folder> folders;
  std::size_t fileCount = 0;
  std::size_t byteCount = 0;
  std::size_t largestFile = 0;
};

OutputShape ShapeOf(const fs::path& root) {
  OutputShape shape;
  for (const auto& folder : fs::directory_iterator(root)) {
    OutputShape::Folder entry{folder.path().filename().string(), {}};
    for (const auto& file : fs::directory_iterator(folder.path())) {
      const auto size = static_cast<std::size_t>(file.file_size());
      entry.files.emplace_back(file.path().filename().string(), size);
      shape.byteCount += size;
      shape.largestFile = std::max(shape.largestFile, size);
    }
    shape.fileCount += entry.files.size();
    shape.folders.push_back(std::move(entry));
  }
  return shape;
}

// The floor's writing: the same folders and files of the same sizes, each
// saved as a shortcut must be: written beside its place under a name of its
// own, then renamed into it; over a file that is there already, flushed to
// the disk first and the folder flushed after the rename. That much no
// program that keeps the old file on a failed save can leave out.
void WriteFloor(const OutputShape& shape, const fs::path& root) {
  fs::create_directories(root);
  const std::string bytes(shape.largestFile, 'x');
  for (const auto& folder : shape.folders) {
    const std::string folderPath = (root / folder.name).string();
    ::mkdir(folderPath.c_str(), 0777);
    const int folderFd = ::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (const auto& [name, size] : folder.files) {
      const std::string path = folderPath + "/" + name;
      const std::string beside = folderPath + "/.floor.tmp";
      const int fd = ::open(beside.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
      if (fd < 0) continue;
      for (std::size_t done = 0; done < size;) {
        const ssize_t wrote = ::write(fd, bytes.data() + done, size - done);
        if (wrote <= 0) {
          std::perror("write");
          break;
        }
        done += static_cast<std::size_t>(wrote);
      }
      struct stat existing {};
      const bool replaces = ::stat(path.c_str(), &existing) == 0;
      if (replaces) ::fsync(fd);
      ::close(fd);
      if (::rename(beside.c_str(), path.c_str()) != 0) std::perror("rename");
      if (replaces && folderFd >= 0) ::fsync(folderFd);
    }
    if (folderFd >= 0) ::close(folderFd);
  }
}

// The list's bytes read into one buffer of the file's size, as the reader
// reads them, with nothing done to them; returns how many there were.
std::uint64_t ReadRaw(const fs::path& list) {
  const auto file = platform::ReadOnlyFile::Open(bench::ProgramPathOf(list));
  std::vector<unsigned char> buffer(static_cast<std::size_t>(file.Size()));
  return file.ReadAt(0, buffer.data(), buffer.size());
}

// The floor: the list's bytes read, then the same folders and files of the
// same sizes written, with nothing in between. False when the list could not
// be read.
bool Floor(const fs::path& list, const OutputShape& shape, const fs::path& root) {
  if (ReadRaw(list) == 0) return false;
  WriteFloor(shape, root);
  return true;
}

std::size_t FileCount(const fs::path& root) {
  std::size_t count = 0;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) ++count;
  }
  return count;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// One way of producing the output, timed once per round into a folder of its own.
struct Side {
  const char* name;
  std::function<void(const fs::path& root)> run;
  std::vector<double> seconds;
};

// Runs every side once per round, each into a folder of its own. The file
// system pays later for files just written and removed, so the sides take
// turns at going first (with a number of rounds that is a multiple of the
// number of sides, each side runs as often in each place); each round's output
// is removed only after all sides have run.
void RunRounds(const fs::path& work, std::vector<Side>& sides, int rounds, std::size_t expectedFiles, int& result) {
  for (int round = 0; round < rounds; ++round) {
    std::vector<std::pair<fs::path, const Side*>> roots;
    for (std::size_t turn = 0; turn < sides.size(); ++turn) {
      const std::size_t index = (turn + static_cast<std::size_t>(round)) % sides.size();
      Side& side = sides[index];
      const fs::path root = work / ("out-" + std::to_string(round) + "-" + std::to_string(index));
      // Each side starts with nothing of the one before it left to write
      // back, so that neither pays for the other's files.
      ::sync();
      const auto start = Clock::now();
      side.run(root);
      side.seconds.push_back(SecondsSince(start));
      roots.emplace_back(root, &side);
      // A run works in its output folder, which is about to be removed.
      fs::current_path(work);
    }
    for (const auto& [root, side] : roots) {
      if (round == 0 && FileCount(root) != expectedFiles) {
        std::fprintf(stderr, "%s wrote %zu files, expected %zu\n", root.c_str(), FileCount(root), expectedFiles);
        result = 1;
      }
      fs::remove_all(root);
    }
  }
}

// "ratio 1.12x (rounds 1.08-1.15x)": the ratio of the medians, and the spread
// of the ratios of the two sides within each round.
void PrintRatio(const Side& side, const Side& base, const char* goal) {
  std::vector<double> ratios;
  for (std::size_t i = 0; i < side.seconds.size(); ++i) ratios.push_back(side.seconds[i] / base.seconds[i]);
  std::printf("  %s / %s: %.2fx (rounds %.2f-%.2fx)%s\n", side.name, base.name,
              Median(side.seconds) / Median(base.seconds),
              *std::min_element(ratios.begin(), ratios.end()), *std::max_element(ratios.begin(), ratios.end()), goal);
}

void PrintTimes(const std::vector<Side>& sides, int items) {
  for (const Side& side : sides) {
    const double seconds = Median(side.seconds);
    std::printf("  %-26s %.3f s (%.0f items/s)\n", side.name, seconds, items / seconds);
  }
}

// The list and the shape of its output, from one conversion outside the timing.
struct BenchCase {
  fs::path list;
  OutputShape shape;
};

BenchCase PrepareCase(const fs::path& work, const char* name, const char* label, bench::BenchListShape listShape,
                      int rounds, int& result) {
  BenchCase benchCase{work / (std::string(name) + ".dat"), {}};
  const auto listBytes = bench::WriteBenchList(benchCase.list.string(), listShape);
  const fs::path shapeRoot = work / (std::string(name) + "-shape");
  Convert(benchCase.list, shapeRoot);
  benchCase.shape = ShapeOf(shapeRoot);
  fs::current_path(work);
  fs::remove_all(shapeRoot);
  const int items = listShape.groupCount * listShape.itemsPerGroup;
  std::printf("%s: %d items in %d groups, list of %.1f MB, output %.1f MB (largest file %zu bytes), %d rounds\n", label,
              items, listShape.groupCount, static_cast<double>(listBytes) / 1e6,
              static_cast<double>(benchCase.shape.byteCount) / 1e6, benchCase.shape.largestFile, rounds);
  if (benchCase.shape.fileCount != static_cast<std::size_t>(items)) {
    std::fprintf(stderr, "conversion wrote %zu files, expected %d\n", benchCase.shape.fileCount, items);
    result = 1;
  }
  return benchCase;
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

// The peak memory of this program run with --peak-memory and `arguments`, as
// the child reports it; -1 when it fails.
long ChildPeakKiB(const std::string& arguments) {
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  const std::string command = "'" + self + "' --peak-memory " + arguments;
  FILE* child = ::popen(command.c_str(), "r");
  if (child == nullptr) return -1;
  long kib = -1;
  if (std::fscanf(child, "%ld", &kib) != 1) kib = -1;
  return ::pclose(child) == 0 ? kib : -1;
}

long PeakOfRun(const fs::path& work, const fs::path& list) {
  const fs::path out = work / "peak-out";
  const long kib = ChildPeakKiB("'" + list.string() + "' '" + out.string() + "'");
  fs::remove_all(out);
  return kib;
}

constexpr bench::BenchListShape kTypicalShape{100, 1000, 0};

void TypicalItems(const fs::path& work, int& result) {
  const BenchCase typical = PrepareCase(work, "typical", "conversion", kTypicalShape, kTypicalRounds, result);
  ProgressWatcher watcher;
  std::vector<Side> sides = {
      {"conversion", [&](const fs::path& root) { Convert(typical.list, root); }, {}},
      {"floor",
       [&](const fs::path& root) {
         if (!Floor(typical.list, typical.shape, root)) result = 1;
       },
       {}},
      {"conversion with progress",
       [&](const fs::path& root) {
         Convert(typical.list, root, [&](std::int64_t read, std::int64_t bytes) { watcher(read, bytes); });
       },
       {}},
  };
  RunRounds(work, sides, kTypicalRounds, typical.shape.fileCount, result);
  PrintTimes(sides, kTypicalShape.groupCount * kTypicalShape.itemsPerGroup);
  PrintRatio(sides[0], sides[1], " (goal <= 1.30x)");
  PrintRatio(sides[2], sides[0], "");
  std::printf("  the watcher showed progress %d times, last at %d%%\n", watcher.Updates(), watcher.ShownPercent());
  if (watcher.Updates() == 0) result = 1;
  fs::remove(typical.list);
}

void LongTexts(const fs::path& work, int& result) {
  constexpr bench::BenchListShape shape{10, 1000, 10 * 1024};
  const BenchCase longText =
      PrepareCase(work, "long", "conversion with 10 KB arguments", shape, kLongTextRounds, result);
  std::vector<Side> sides = {
      {"conversion", [&](const fs::path& root) { Convert(longText.list, root); }, {}},
      {"floor",
       [&](const fs::path& root) {
         if (!Floor(longText.list, longText.shape, root)) result = 1;
       },
       {}},
  };
  RunRounds(work, sides, kLongTextRounds, longText.shape.fileCount, result);
  PrintTimes(sides, shape.groupCount * shape.itemsPerGroup);
  PrintRatio(sides[0], sides[1], " (goal <= 1.20x)");
  fs::remove(longText.list);
}

// A first run into an empty folder, then the same run over the tree it wrote,
// which replaces every shortcut (each flushed to the disk before its rename);
// the floor saves the same files, the second time over its own, flushed.
void Rewrite(const fs::path& work, int& result) {
  constexpr bench::BenchListShape shape{20, 100, 0};
  const BenchCase rewrite = PrepareCase(work, "rewrite", "first run and rewrite", shape, kRewriteRounds, result);
  Side conversion[2] = {{"conversion, first run", {}, {}}, {"conversion, rewrite", {}, {}}};
  Side floor[2] = {{"floor, first run", {}, {}}, {"floor, rewrite", {}, {}}};
  for (int round = 0; round < kRewriteRounds; ++round) {
    for (int turn = 0; turn < 2; ++turn) {
      const bool convert = (turn + round) % 2 == 0;
      Side* passes = convert ? conversion : floor;
      const fs::path root = work / "rewrite-out";
      for (int pass = 0; pass < 2; ++pass) {
        ::sync();
        const auto start = Clock::now();
        if (convert) {
          Convert(rewrite.list, root);
        } else if (!Floor(rewrite.list, rewrite.shape, root)) {
          result = 1;
        }
        passes[pass].seconds.push_back(SecondsSince(start));
        fs::current_path(work);
      }
      if (FileCount(root) != rewrite.shape.fileCount) {
        std::fprintf(stderr, "%s wrote %zu files, expected %zu\n", passes[0].name, FileCount(root),
                     rewrite.shape.fileCount);
        result = 1;
      }
      fs::remove_all(root);
    }
  }
  PrintTimes({conversion[0], conversion[1], floor[0], floor[1]}, shape.groupCount * shape.itemsPerGroup);
  PrintRatio(conversion[0], floor[0], "");
  PrintRatio(conversion[1], floor[1], "");
  PrintRatio(conversion[1], conversion[0], "");
  fs::remove(rewrite.list);
}

// Each run in a process of its own, which reports its own high-water mark.
void PeakMemory(const fs::path& work, int& result) {
  const fs::path smallList = work / "small.dat";
  const auto smallBytes = bench::WriteBenchList(smallList.string(), {100, 10, 0});
  const fs::path largeList = work / "large.dat";
  const auto largeBytes = bench::WriteBenchList(largeList.string(), kTypicalShape);
  const int largeItems = kTypicalShape.groupCount * kTypicalShape.itemsPerGroup;
  const long idle = ChildPeakKiB("");
  const long small = PeakOfRun(work, smallList);
  const long large = PeakOfRun(work, largeList);
  // A run holds the list's bytes whole while it reads them, one item at a
  // time, and every shortcut name it has given, per folder, so that no
  // shortcut of the run overwrites another: those two grow with the list.
  const double listGrowthKiB = static_cast<double>(largeBytes - smallBytes) / 1024;
  std::printf("peak memory of a run: %ld KiB for 1,000 items (list %.0f KiB), %ld KiB for %d items (list %.0f KiB)\n",
              small, static_cast<double>(smallBytes) / 1024, large, largeItems,
              static_cast<double>(largeBytes) / 1024);
  std::printf("  growth %ld KiB: the list's %.0f KiB more, held whole, and %.0f bytes more per item "
              "(the names kept to tell duplicates apart)\n",
              large - small, listGrowthKiB,
              (static_cast<double>(large - small) - listGrowthKiB) * 1024 / (largeItems - 1000));
  std::printf("  (the same process without a run: %ld KiB)\n", idle);
  if (idle < 0 || small < 0 || large < 0) result = 1;
  fs::remove(smallList);
  fs::remove(largeList);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::string(argv[1]) == "--peak-memory") return PeakMemoryRun(argc, argv);

  const fs::path work = fs::temp_directory_path() / ("qav2lnk-conversion-bench-" + std::to_string(::getpid()));
  fs::remove_all(work);
  fs::create_directories(work);
  std::setvbuf(stdout, nullptr, _IOLBF, 0);  // each figure as soon as it is known
  const auto wanted = [&](const char* section) {
    return argc == 1 || std::find_if(argv + 1, argv + argc, [&](const char* arg) {
                          return std::string(arg) == section;
                        }) != argv + argc;
  };
  int result = 0;
  if (wanted("typical")) TypicalItems(work, result);
  if (wanted("long-text")) LongTexts(work, result);
  if (wanted("rewrite")) Rewrite(work, result);
  if (wanted("memory")) PeakMemory(work, result);
  fs::current_path(fs::temp_directory_path());
  fs::remove_all(work);
  return result;
}
