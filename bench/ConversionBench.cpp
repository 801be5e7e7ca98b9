// The conversion run against its floor, natively: converting a list of
// 100,000 items in 100 groups, against a program that only creates the same
// folders and writes the same number of files of the same sizes. Also the
// run's peak memory for 1,000 and for 100,000 items, each in a fresh process.
//
//   conversion-bench                  the comparison and the memory figures
//   conversion-bench --peak-memory N  one run over N items (used by the above)
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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

constexpr int kGroups = 100;
constexpr int kItemsPerGroup = 1000;
constexpr int kRounds = 4;

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

void Convert(const fs::path& list, const fs::path& root) {
  fs::create_directories(root);
  ConvertList(bench::ProgramPathOf(list), TNamePreference::DescriptionFirst, {bench::ProgramPathOf(root), platform::CreateShellLink, {}});
}

// What a conversion wrote: each folder with its files' names and sizes.
struct OutputShape {
  struct Folder {
    std::string name;
    std::vector<std::pair<std::string, std::size_t>> files;
  };
  std::vector<Folder> folders;
  std::size_t fileCount = 0;
};

OutputShape ShapeOf(const fs::path& root) {
  OutputShape shape;
  for (const auto& folder : fs::directory_iterator(root)) {
    OutputShape::Folder entry{folder.path().filename().string(), {}};
    for (const auto& file : fs::directory_iterator(folder.path())) {
      entry.files.emplace_back(file.path().filename().string(), static_cast<std::size_t>(file.file_size()));
    }
    shape.fileCount += entry.files.size();
    shape.folders.push_back(std::move(entry));
  }
  return shape;
}

// The floor: the same folders and files, written with nothing in between.
void WriteFloor(const OutputShape& shape, const fs::path& root) {
  fs::create_directories(root);
  const std::string bytes(4096, 'x');
  for (const auto& folder : shape.folders) {
    const std::string folderPath = (root / folder.name).string();
    ::mkdir(folderPath.c_str(), 0777);
    for (const auto& [name, size] : folder.files) {
      const std::string path = folderPath + "/" + name;
      const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
      if (fd < 0) continue;
      if (::write(fd, bytes.data(), std::min(size, bytes.size())) < 0) std::perror("write");
      ::close(fd);
    }
  }
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Peak resident memory in KiB of this program run with --peak-memory `items`.
long PeakMemoryKiB(int items) {
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  const std::string count = std::to_string(items);
  char* argv[] = {const_cast<char*>(self.c_str()), const_cast<char*>("--peak-memory"), const_cast<char*>(count.c_str()),
                  nullptr};
  pid_t child = 0;
  if (posix_spawn(&child, self.c_str(), nullptr, nullptr, argv, environ) != 0) return -1;
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return usage.ru_maxrss;
}

int PeakMemoryRun(const fs::path& work, int items) {
  const int groups = std::min(kGroups, std::max(1, items / 10));
  const fs::path list = work / "qav.dat";
  bench::WriteBenchList(list.string(), {groups, items / groups});
  Convert(list, work / "out");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path work = fs::temp_directory_path() / ("qav2lnk-conversion-bench-" + std::to_string(::getpid()));
  fs::remove_all(work);
  fs::create_directories(work);
  int result = 0;
  if (argc == 3 && std::string(argv[1]) == "--peak-memory") {
    result = PeakMemoryRun(work, std::atoi(argv[2]));
    fs::remove_all(work);
    return result;
  }

  const fs::path list = work / "qav.dat";
  const auto listBytes = bench::WriteBenchList(list.string(), {kGroups, kItemsPerGroup});
  const int items = kGroups * kItemsPerGroup;
  std::printf("conversion: %d items in %d groups, list of %.1f MB, %d rounds\n", items, kGroups,
              static_cast<double>(listBytes) / 1e6, kRounds);

  // The files a conversion writes, from one run outside the timing; the
  // floor writes the same.
  const OutputShape shape = ShapeOf([&] {
    Convert(list, work / "shape");
    return work / "shape";
  }());
  fs::remove_all(work / "shape");
  if (shape.fileCount != static_cast<std::size_t>(items)) {
    std::fprintf(stderr, "conversion wrote %zu files, expected %d\n", shape.fileCount, items);
    result = 1;
  }

  // The file system pays later for files just removed: the two sides take
  // turns at going first.
  std::vector<double> conversion;
  std::vector<double> floor;
  for (int round = 0; round < kRounds; ++round) {
    const fs::path converted = work / ("converted-" + std::to_string(round));
    const fs::path written = work / ("floor-" + std::to_string(round));
    const auto convert = [&] {
      const auto start = Clock::now();
      Convert(list, converted);
      conversion.push_back(SecondsSince(start));
    };
    const auto writeFloor = [&] {
      const auto start = Clock::now();
      WriteFloor(shape, written);
      floor.push_back(SecondsSince(start));
    };
    if (round % 2 == 0) {
      convert();
      writeFloor();
    } else {
      writeFloor();
      convert();
    }
    fs::remove_all(converted);
    fs::remove_all(written);
  }
  const double conversionSeconds = Median(conversion);
  const double floorSeconds = Median(floor);
  std::printf("  conversion %.3f s (%.0f items/s), floor %.3f s: ratio %.2fx (goal <= 1.30x)\n", conversionSeconds,
              items / conversionSeconds, floorSeconds, conversionSeconds / floorSeconds);

  const long small = PeakMemoryKiB(1000);
  const long large = PeakMemoryKiB(items);
  std::printf("  peak memory of a run: %ld KiB for 1,000 items, %ld KiB for %d items: ratio %.2fx (goal: flat)\n",
              small, large, items, static_cast<double>(large) / static_cast<double>(small));
  if (small < 0 || large < 0) result = 1;
  fs::remove_all(work);
  return result;
}
