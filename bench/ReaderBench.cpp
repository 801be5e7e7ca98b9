// Times ReadListFile over a generated list of about 200 MB against reading the
// same file's bytes through a buffer of the reader's window size, and measures
// the peak memory of reading a small and a large list in fresh processes.
//
//   list-reader-bench [MEGABYTES]     the benchmark (default 200 MB)
//   list-reader-bench --read FILE     one read of FILE (the memory probe's child)

#include <sys/resource.h>
#include <sys/wait.h>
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
#include "listfile/ListReader.h"
#include "platform/Platform.h"
#include "tests/support/ListFileBuilder.h"

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kBufferBytes = 64 * 1024;
constexpr int kRounds = 7;

// Counts what it is given, so that the reader's work cannot be left out.
class CountingConsumer : public IListConsumer {
 public:
  void OnGroup(const std::string& folderName) override {
    ++groups;
    textBytes += folderName.size();
  }
  void OnItem(const TItemRecord& item) override {
    ++items;
    textBytes += item.Name.size() + item.Path.size() + item.Description.size();
  }
  std::uint64_t groups = 0;
  std::uint64_t items = 0;
  std::uint64_t textBytes = 0;
};

// One chunk of `itemCount` items of typical sizes; `serial` varies the texts.
std::string SampleChunk(std::size_t serial, std::size_t itemCount) {
  testsupport::ListChunk chunk;
  chunk.name = "Group " + std::to_string(serial);
  for (std::size_t i = 0; i < itemCount; ++i) {
    const std::string name = "Item " + std::to_string(serial) + "-" + std::to_string(i);
    testsupport::ListRecord record = testsupport::MakeListRecord(
        name, "C:\\Program Files\\Vendor " + std::to_string(i) + "\\Application\\program" + std::to_string(i) + ".exe",
        "/open \"C:\\Users\\someone\\Documents\\file.txt\"", "C:\\Program Files\\Vendor " + std::to_string(i),
        "C:\\Windows\\system32\\shell32.dll", "The description of " + name);
    record.numbers = {0, static_cast<std::int32_t>(i % 40), 0, static_cast<std::int32_t>(i % 3), 0, 0};
    record.flag = static_cast<std::uint8_t>(i % 2);
    record.padding = std::string(16, '\0');
    chunk.records.push_back(std::move(record));
  }
  return testsupport::ListFileBuilder().Chunk(chunk).Raw("junkjunk").Bytes();
}

// Writes a list of at least `targetBytes`, chunk by chunk, without holding it.
std::uint64_t WriteList(const fs::path& path, std::uint64_t targetBytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  std::uint64_t written = 0;
  for (std::size_t serial = 0; written < targetBytes; ++serial) {
    const std::string chunk = SampleChunk(serial, 10 + serial % 30);
    out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    written += chunk.size();
  }
  if (!out) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    std::exit(1);
  }
  return written;
}

double Seconds(std::chrono::steady_clock::duration duration) {
  return std::chrono::duration<double>(duration).count();
}

template <typename Work>
double BestSeconds(Work work) {
  double best = 1e30;
  for (int round = 0; round < kRounds; ++round) {
    const auto start = std::chrono::steady_clock::now();
    work();
    best = std::min(best, Seconds(std::chrono::steady_clock::now() - start));
  }
  return best;
}

std::uint64_t ReadRaw(const std::u16string& path) {
  const auto file = platform::ReadOnlyFile::Open(path);
  std::vector<unsigned char> buffer(kBufferBytes);
  std::uint64_t sum = 0;
  std::int64_t offset = 0;
  for (;;) {
    const std::size_t got = file.ReadAt(offset, buffer.data(), buffer.size());
    if (got == 0) break;
    sum += buffer[got - 1];  // touch the buffer, as the reader does
    offset += static_cast<std::int64_t>(got);
  }
  return sum;
}

// Peak resident memory, in KiB, of one read of `path` in a fresh process.
long PeakKibOfRead(const char* self, const fs::path& path) {
  const pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) {
    const std::string file = path.string();
    ::execl(self, self, "--read", file.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  struct rusage usage {};
  if (::wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return usage.ru_maxrss;
}

int ReadOnce(const char* file) {
  CountingConsumer consumer;
  ReadListFile(bench::ProgramPathOf(file), consumer);
  return consumer.items > 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--read") return ReadOnce(argv[2]);
  const std::uint64_t megabytes = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 200;

  const fs::path folder = fs::temp_directory_path() / ("qav2lnk-bench-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const fs::path large = folder / "large.dat";
  const fs::path small = folder / "small.dat";
  const std::uint64_t largeBytes = WriteList(large, megabytes << 20);
  const std::uint64_t smallBytes = WriteList(small, 1 << 20);
  const std::u16string largePath = bench::ProgramPathOf(large);

  CountingConsumer counted;
  ReadListFile(largePath, counted);  // also brings the file into the cache
  ReadRaw(largePath);

  const double readerSeconds = BestSeconds([&] {
    CountingConsumer consumer;
    ReadListFile(largePath, consumer);
  });
  const double rawSeconds = BestSeconds([&] { ReadRaw(largePath); });
  const double mib = static_cast<double>(largeBytes) / (1 << 20);

  std::printf("list reader: %.1f MiB, %llu groups, %llu items\n", mib, static_cast<unsigned long long>(counted.groups),
              static_cast<unsigned long long>(counted.items));
  std::printf("  ReadListFile          %8.3f s  %8.1f MiB/s\n", readerSeconds, mib / readerSeconds);
  std::printf("  raw ReadAt (%zu KiB)   %8.3f s  %8.1f MiB/s\n", kBufferBytes / 1024, rawSeconds, mib / rawSeconds);
  std::printf("  ratio reader/raw      %8.2f   (goal <= 2.00)\n", readerSeconds / rawSeconds);

  const long smallPeak = PeakKibOfRead(argv[0], small);
  const long largePeak = PeakKibOfRead(argv[0], large);
  std::printf("  peak RSS, %.1f MiB list  %6ld KiB\n", static_cast<double>(smallBytes) / (1 << 20), smallPeak);
  std::printf("  peak RSS, %.1f MiB list  %6ld KiB  (growth %+ld KiB)\n", mib, largePeak, largePeak - smallPeak);

  std::error_code ignored;
  fs::remove_all(folder, ignored);
  return smallPeak < 0 || largePeak < 0 ? 1 : 0;
}
