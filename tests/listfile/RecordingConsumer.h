#pragma once
// A consumer that writes down what the reader yields, as one line per event:
// "G:<folder>" for a group, "I:<name>|<path>|<params>|<workdir>|<iconfile>|
// <description>|<icon index>|<show mode>|<icon flag>" for an item.

#include <string>
#include <string_view>
#include <vector>

#include "listfile/ListReader.h"
#include "listbuilder/ListFileBuilder.h"

namespace listfiletest {

std::string GroupEvent(const std::string& folderName);
std::string ItemEvent(const TItemRecord& item);
// The event the reader should yield for a record built from `record`.
std::string ExpectedItemEvent(const listbuilder::ListRecord& record);

class RecordingConsumer : public IListConsumer {
 public:
  void OnGroup(const std::string& folderName) override;
  void OnItem(const TItemRecord& item) override;

  // Throws std::runtime_error instead of recording the event with this index.
  void ThrowAtEvent(std::size_t index) { throwAt_ = index; }

  std::vector<std::string> events;

 private:
  void Record(std::string event);
  std::size_t throwAt_ = static_cast<std::size_t>(-1);
};

// How one read of a list went.
struct ScanResult {
  std::vector<std::string> events;
  bool formatError = false;
};

// Writes `bytes` to a file in a fresh temporary folder and reads it. Errors
// other than ListFormatError reach the caller.
ScanResult ScanBytes(const std::string& bytes);
// Reads `bytes` from memory, with the same scanner.
ScanResult ScanMemory(std::string_view bytes);

}  // namespace listfiletest
