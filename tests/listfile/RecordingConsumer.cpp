/*
 * Turns what the list reader yields into comparable strings, and runs the reader over bytes from a
 * file or from memory. Expected events pass through the same ItemEvent formatting as recorded
 * ones, so built and read records compare as plain text. A format error becomes a flag in the
 * result, beside the events recorded up to it.
 */
#include "tests/listfile/RecordingConsumer.h"

#include <stdexcept>

#include "tests/support/TempFolder.h"

namespace listfiletest {

std::string GroupEvent(const std::string& folderName) { return "G:" + folderName; }

std::string ItemEvent(const TItemRecord& item) {
  std::string event = "I:";
  for (const std::string_view text : {item.Name, item.Path, item.Params, item.WorkDir, item.IconFile, item.Description}) {
    event.append(text).append("|");
  }
  return event + std::to_string(item.IconIndex) + "|" + std::to_string(item.ShowMode) + "|" +
         std::to_string(item.IconFlag);
}

// Only texts 0 to 4 and 6, numbers 1 and 3 and the flag enter the event: numbers {7, 3, 0, 2, 0,
// 9} give icon index 3 and show mode 2.
std::string ExpectedItemEvent(const listbuilder::ListRecord& record) {
  std::string texts[8];
  for (std::size_t i = 0; i < 8; ++i) texts[i] = listbuilder::TextAsRead(record.texts[i]);
  TItemRecord item;
  item.Name = texts[0];
  item.Path = texts[1];
  item.Params = texts[2];
  item.WorkDir = texts[3];
  item.IconFile = texts[4];
  item.Description = texts[6];
  item.IconIndex = record.numbers[1];
  item.ShowMode = record.numbers[3];
  item.IconFlag = record.flag;
  return ItemEvent(item);
}

void RecordingConsumer::OnGroup(const std::string& folderName) { Record(GroupEvent(folderName)); }

void RecordingConsumer::OnItem(const TItemRecord& item) { Record(ItemEvent(item)); }

void RecordingConsumer::Record(std::string event) {
  // With throwAt_ at 2, two events are kept and the third throws.
  if (events.size() == throwAt_) throw std::runtime_error("consumer stops at " + event);
  events.push_back(std::move(event));
}

ScanResult ScanBytes(const std::string& bytes) {
  testsupport::TempFolder folder;
  const std::u16string path = folder.Path() + u"\\qav.dat";
  testsupport::WriteFileBytes(path, bytes);
  RecordingConsumer consumer;
  ScanResult result;
  try {
    ReadListFile(path, consumer);
  } catch (const ListFormatError& error) {
    result.formatError = true;
    if (error.Argument() != path) throw std::runtime_error("format error names another file");
  }
  // Placed after the handler, so events from before a format error are kept too.
  result.events = std::move(consumer.events);
  return result;
}

ScanResult ScanMemory(std::string_view bytes) {
  // Only a label for the error to carry; no file is made.
  const std::u16string name = u"memory\\qav.dat";
  RecordingConsumer consumer;
  ScanResult result;
  try {
    ReadListBytes(bytes, name, consumer);
  } catch (const ListFormatError& error) {
    result.formatError = true;
    if (error.Argument() != name) throw std::runtime_error("format error names another list");
  }
  result.events = std::move(consumer.events);
  return result;
}

}  // namespace listfiletest
