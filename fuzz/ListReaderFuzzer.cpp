// Feeds arbitrary bytes to the list reader as a list, straight from memory
// through the scan ReadListFile runs over the file's bytes. Malformed lists
// end with ListFormatError; anything else that escapes, any sanitizer report,
// or progress outside the list, is a finding. The input lies in a buffer of
// exactly its size, so a read past the list's end is a sanitizer report.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>

#include "listfile/ListReader.h"

namespace {

// Touches every text the reader hands out, so that one that shows bytes
// outside the list shows: its first and last bytes are
// read here, in instrumented code, where the sanitizers check them against
// the allocation they lie in; std::hash, which runs outside the instrumented
// code, takes in the rest cheaply.
class TouchingConsumer : public IListConsumer {
 public:
  explicit TouchingConsumer(std::int64_t listBytes) : listBytes_(listBytes) {}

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
  void OnProgress(std::int64_t bytesRead, std::int64_t fileBytes) override {
    if (fileBytes != listBytes_ || bytesRead < 0 || bytesRead > fileBytes) {
      std::fprintf(stderr, "progress %lld of %lld in a list of %lld bytes\n", static_cast<long long>(bytesRead),
                   static_cast<long long>(fileBytes), static_cast<long long>(listBytes_));
      std::abort();
    }
  }
  std::uint32_t Checksum() const { return checksum_; }

 private:
  void Mix(std::string_view text) {
    if (!text.empty()) checksum_ += static_cast<unsigned char>(text.front()) ^ static_cast<unsigned char>(text.back());
    checksum_ = checksum_ * 31u + static_cast<std::uint32_t>(std::hash<std::string_view>{}(text));
  }
  const std::int64_t listBytes_;
  std::uint32_t checksum_ = 0;
};

volatile std::uint32_t sink;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::u16string name = u"fuzz\\qav.dat";
  TouchingConsumer consumer(static_cast<std::int64_t>(size));
  try {
    ReadListBytes(std::string_view(reinterpret_cast<const char*>(data), size), name, consumer);
  } catch (const ListFormatError&) {
    // expected for damaged lists
  }
  sink = consumer.Checksum();
  return 0;
}
