// Feeds arbitrary bytes to ReadListFile as a list file. Malformed lists end
// with ListFormatError; anything else that escapes, or any sanitizer report,
// is a finding.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "listfile/ListReader.h"

namespace {

// Touches every byte the reader hands out, so that the sanitizers see any
// that lie outside what was read.
class TouchingConsumer : public IListConsumer {
 public:
  void OnGroup(const std::string& folderName) override { Mix(folderName); }
  void OnItem(const TItemRecord& item) override {
    Mix(item.Name);
    Mix(item.Path);
    Mix(item.Params);
    Mix(item.WorkDir);
    Mix(item.IconFile);
    Mix(item.Description);
    checksum_ += static_cast<std::uint32_t>(item.IconIndex) + static_cast<std::uint32_t>(item.ShowMode) + item.IconFlag;
  }
  std::uint32_t Checksum() const { return checksum_; }

 private:
  void Mix(const std::string& text) {
    for (const char byte : text) checksum_ = checksum_ * 31u + static_cast<unsigned char>(byte);
  }
  std::uint32_t checksum_ = 0;
};

// One file per fuzzing process, rewritten for every input.
struct ScratchFile {
  ScratchFile() {
    hostPath = std::filesystem::temp_directory_path() / ("qav2lnk-fuzz-" + std::to_string(::getpid()) + ".dat");
    programPath = hostPath.u16string();
    for (char16_t& c : programPath) {
      if (c == u'/') c = u'\\';
    }
  }
  ~ScratchFile() {
    std::error_code ignored;
    std::filesystem::remove(hostPath, ignored);
  }
  std::filesystem::path hostPath;
  std::u16string programPath;
};

volatile std::uint32_t sink;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static ScratchFile scratch;
  {
    std::ofstream out(scratch.hostPath, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) std::abort();
  }
  TouchingConsumer consumer;
  try {
    ReadListFile(scratch.programPath, consumer);
  } catch (const ListFormatError&) {
    // expected for damaged lists
  }
  sink = consumer.Checksum();
  return 0;
}
