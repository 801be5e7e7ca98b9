// The list reader against a raw read of the same bytes through a buffer of the
// reader's block size, each as a whole process: this program starts itself
// once per read and times it from the start to the end of that process, the
// two sides taking turns at going first. The reader reads its blocks on a
// second thread while it decodes; the raw read has one thread, which the
// copying out of the system's cache keeps busy. So that this shows, the CPU
// time of each process (all its threads) is printed beside the times. Three lists: about 100 MiB and 1 GiB
// of typical groups, and 1 GiB of bytes between chunks with one chunk at its
// end. The lists are generated once into a folder and reused by later runs.
// Last, the peak memory of reading a 1 MiB and the 1 GiB list, as each reading
// process reports its own.
//
//   list-reader-bench [FOLDER]   the benchmark, lists in FOLDER (default: a
//                                temporary folder, removed afterwards)
//   list-reader-bench --read FILE   one read by the reader; prints the groups
//                                   and items it yielded, its peak memory and
//                                   its CPU time
//   list-reader-bench --raw FILE    one raw read; prints the bytes read, a
//                                   checksum and its CPU time

#include <spawn.h>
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
#include "listfile/ListBytes.h"
#include "listfile/ListReader.h"
#include "platform/Platform.h"
#include "listbuilder/ListFileBuilder.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kBufferBytes = kListBlockBytes;
constexpr int kRounds = 7;
// Changes whenever the generated lists change, so that older ones are not reused.
constexpr int kListVersion = 1;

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
  listbuilder::ListChunk chunk;
  chunk.name = "Group " + std::to_string(serial);
  for (std::size_t i = 0; i < itemCount; ++i) {
    const std::string name = "Item " + std::to_string(serial) + "-" + std::to_string(i);
    listbuilder::ListRecord record = listbuilder::MakeListRecord(
        name, "C:\\Program Files\\Vendor " + std::to_string(i) + "\\Application\\program" + std::to_string(i) + ".exe",
        "/open \"C:\\Users\\someone\\Documents\\file.txt\"", "C:\\Program Files\\Vendor " + std::to_string(i),
        "C:\\Windows\\system32\\shell32.dll", "The description of " + name);
    record.numbers = {0, static_cast<std::int32_t>(i % 40), 0, static_cast<std::int32_t>(i % 3), 0, 0};
    record.flag = static_cast<std::uint8_t>(i % 2);
    record.padding = std::string(16, '\0');
    chunk.records.push_back(std::move(record));
  }
  return listbuilder::ListFileBuilder().Chunk(chunk).Raw("junkjunk").Bytes();
}

// A list of at least `targetBytes` of typical chunks, written chunk by chunk.
void WriteTypicalList(std::ofstream& out, std::uint64_t targetBytes) {
  std::uint64_t written = 0;
  for (std::size_t serial = 0; written < targetBytes; ++serial) {
    const std::string chunk = SampleChunk(serial, 10 + serial % 30);
    out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    written += chunk.size();
  }
}

constexpr std::size_t kItemsAfterBytesWithoutChunks = 20;

// `targetBytes` of bytes that hold no chunk tag (a multiple of 4, so that the
// reader's 4-byte steps meet the tag after them), then one chunk.
void WriteListWithoutChunks(std::ofstream& out, std::uint64_t targetBytes) {
  std::string block(kBufferBytes, '\0');
  std::uint32_t state = 12345;
  for (char& byte : block) {
    state = state * 1103515245 + 12345;
    byte = static_cast<char>(state >> 24);
    if (byte == 'P') byte = 'p';
  }
  for (std::uint64_t written = 0; written < targetBytes; written += block.size()) {
    out.write(block.data(), static_cast<std::streamsize>(block.size()));
  }
  const std::string chunk = SampleChunk(0, kItemsAfterBytesWithoutChunks);
  out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
}

struct BenchList {
  const char* label;
  fs::path path;
  std::uint64_t bytes = 0;
  std::uint64_t expectedItems = 0;  // 0: not known beforehand
};

// The list `name` in `folder`, written unless a complete one of this version
// is there already (a stamp beside it records its version and size).
BenchList PrepareList(const fs::path& folder, const char* name, const char* label, std::uint64_t targetBytes,
                      bool withoutChunks) {
  BenchList list{label, folder / (std::string(name) + ".dat"), 0};
  const fs::path stamp = folder / (std::string(name) + ".complete");
  const std::string expected = std::to_string(kListVersion) + " " + std::to_string(targetBytes);
  std::error_code error;
  std::string recorded;
  std::uint64_t recordedBytes = 0;
  if (std::ifstream in(stamp); std::getline(in, recorded) && in >> recordedBytes && recorded == expected &&
                               fs::file_size(list.path, error) == recordedBytes) {
    list.bytes = recordedBytes;
    if (withoutChunks) list.expectedItems = kItemsAfterBytesWithoutChunks;
    return list;
  }
  fs::remove(stamp, error);
  {
    std::ofstream out(list.path, std::ios::binary | std::ios::trunc);
    if (withoutChunks) {
      WriteListWithoutChunks(out, targetBytes);
    } else {
      WriteTypicalList(out, targetBytes);
    }
    if (!out.flush()) {
      std::fprintf(stderr, "cannot write %s\n", list.path.c_str());
      std::exit(1);
    }
  }
  list.bytes = fs::file_size(list.path);
  if (withoutChunks) list.expectedItems = kItemsAfterBytesWithoutChunks;
  std::ofstream(stamp) << expected << "\n" << list.bytes << "\n";
  return list;
}

// The bytes read, and a sum of one byte per read so that no read can be left out.
std::pair<std::uint64_t, unsigned> ReadRaw(const std::u16string& path) {
  const auto file = platform::ReadOnlyFile::Open(path);
  std::vector<unsigned char> buffer(kBufferBytes);
  std::uint64_t total = 0;
  unsigned checksum = 0;
  for (;;) {
    const std::size_t got = file.ReadAt(static_cast<std::int64_t>(total), buffer.data(), buffer.size());
    if (got == 0) break;
    checksum += buffer[got - 1];  // touch the buffer, as the reader does
    total += got;
  }
  return {total, checksum};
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

// The CPU time of this process so far, user and system, of all its threads.
double OwnCpuSeconds() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// What a child printed, and how long it ran from its start to its end.
struct ChildRun {
  bool ok = false;
  double seconds = 0;
  std::string output;
};

ChildRun RunSelf(const char* mode, const fs::path& file) {
  ChildRun run;
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  const std::string path = file.string();
  char* argv[] = {const_cast<char*>(self.c_str()), const_cast<char*>(mode), const_cast<char*>(path.c_str()), nullptr};
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return run;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  const auto start = Clock::now();
  pid_t child = 0;
  const int spawned = posix_spawn(&child, self.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeFds[1]);
  if (spawned == 0) {
    char buffer[256];
    for (ssize_t got; (got = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) {
      run.output.append(buffer, static_cast<std::size_t>(got));
    }
    int status = 0;
    run.ok = ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  ::close(pipeFds[0]);
  return run;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Times the reader and the raw read of `list`, each in processes of its own,
// alternately first; prints both and their ratio. False when a read fails or
// the raw read does not see the whole file.
bool CompareWithRawRead(const BenchList& list) {
  std::vector<double> reader;
  std::vector<double> raw;
  std::vector<double> ratios;
  std::vector<double> readerCpu;
  std::vector<double> rawCpu;
  unsigned long long groups = 0;
  unsigned long long items = 0;
  bool ok = RunSelf("--raw", list.path).ok;  // brings the file into the cache
  for (int round = 0; round < kRounds && ok; ++round) {
    ChildRun readerRun;
    ChildRun rawRun;
    if (round % 2 == 0) {
      readerRun = RunSelf("--read", list.path);
      rawRun = RunSelf("--raw", list.path);
    } else {
      rawRun = RunSelf("--raw", list.path);
      readerRun = RunSelf("--read", list.path);
    }
    unsigned long long rawBytes = 0;
    unsigned checksum = 0;
    double cpu = 0;
    ok = readerRun.ok && rawRun.ok &&
         std::sscanf(rawRun.output.c_str(), "%llu %u %lf", &rawBytes, &checksum, &cpu) == 3 && rawBytes == list.bytes;
    rawCpu.push_back(cpu);
    long kib = 0;
    ok = ok && std::sscanf(readerRun.output.c_str(), "%llu %llu %ld %lf", &groups, &items, &kib, &cpu) == 4;
    readerCpu.push_back(cpu);
    reader.push_back(readerRun.seconds);
    raw.push_back(rawRun.seconds);
    ratios.push_back(readerRun.seconds / rawRun.seconds);
  }
  if (!ok || (list.expectedItems != 0 && items != list.expectedItems)) {
    std::fprintf(stderr, "a read of %s failed or yielded %llu items\n", list.path.c_str(), items);
    return false;
  }
  const double mib = static_cast<double>(list.bytes) / (1 << 20);
  std::printf("%s: %.1f MiB, %llu groups, %llu items, %d rounds\n", list.label, mib, groups, items, kRounds);
  std::printf("  reader                 %7.3f s  %7.1f MiB/s\n", Median(reader), mib / Median(reader));
  std::printf("  raw read (%zu KiB)     %7.3f s  %7.1f MiB/s\n", kBufferBytes / 1024, Median(raw), mib / Median(raw));
  std::printf("  reader / raw read: %.2fx (rounds %.2f-%.2fx) (goal <= 1.50x)\n", Median(reader) / Median(raw),
              *std::min_element(ratios.begin(), ratios.end()), *std::max_element(ratios.begin(), ratios.end()));
  std::printf("  CPU time: reader %.3f s (both threads), raw read %.3f s: %.2fx\n", Median(readerCpu), Median(rawCpu),
              Median(readerCpu) / Median(rawCpu));
  return true;
}

long PeakKiBOfRead(const fs::path& list) {
  const ChildRun run = RunSelf("--read", list);
  unsigned long long groups = 0;
  unsigned long long items = 0;
  long kib = -1;
  if (!run.ok || std::sscanf(run.output.c_str(), "%llu %llu %ld", &groups, &items, &kib) != 3) return -1;
  return kib;
}

int ReadOnce(const char* file) {
  CountingConsumer consumer;
  ReadListFile(bench::ProgramPathOf(file), consumer);
  std::printf("%llu %llu %ld %.6f\n", static_cast<unsigned long long>(consumer.groups),
              static_cast<unsigned long long>(consumer.items), OwnPeakKiB(), OwnCpuSeconds());
  return consumer.items > 0 ? 0 : 1;
}

int RawReadOnce(const char* file) {
  const auto [bytes, checksum] = ReadRaw(bench::ProgramPathOf(file));
  std::printf("%llu %u %.6f\n", static_cast<unsigned long long>(bytes), checksum, OwnCpuSeconds());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--read") return ReadOnce(argv[2]);
  if (argc == 3 && std::string(argv[1]) == "--raw") return RawReadOnce(argv[2]);

  std::setvbuf(stdout, nullptr, _IOLBF, 0);  // each figure as soon as it is known
  const bool temporary = argc < 2;
  const fs::path folder = temporary
                              ? fs::temp_directory_path() / ("qav2lnk-reader-bench-" + std::to_string(::getpid()))
                              : fs::path(argv[1]);
  fs::create_directories(folder);
  const std::uint64_t mebibyte = 1 << 20;
  const BenchList lists[] = {
      PrepareList(folder, "typical-100m", "list reader, typical list", 100 * mebibyte, false),
      PrepareList(folder, "typical-1g", "list reader, typical list", 1024 * mebibyte, false),
      PrepareList(folder, "no-chunks-1g", "list reader, bytes between chunks and one chunk at the end",
                  1024 * mebibyte, true),
  };
  const BenchList small = PrepareList(folder, "typical-1m", "", mebibyte, false);

  bool ok = true;
  for (const BenchList& list : lists) ok = CompareWithRawRead(list) && ok;

  const long smallPeak = PeakKiBOfRead(small.path);
  const long largePeak = PeakKiBOfRead(lists[1].path);
  std::printf("peak memory of a read: %ld KiB for a %.1f MiB list, %ld KiB for %.1f MiB (growth %+ld KiB)\n",
              smallPeak, static_cast<double>(small.bytes) / mebibyte, largePeak,
              static_cast<double>(lists[1].bytes) / mebibyte, largePeak - smallPeak);

  if (temporary) {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
  return ok && smallPeak >= 0 && largePeak >= 0 ? 0 : 1;
}
