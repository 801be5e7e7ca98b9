#include "tests/listfile/RecordingConsumer.h"

#include <stdexcept>

#include "listfile/ListBytes.h"
#include "tests/support/TempFolder.h"

namespace listfiletest {

std::string GroupEvent(const std::string& folderName) { return "G:" + folderName; }

std::string ItemEvent(const TItemRecord& item) {
  return "I:" + item.Name + "|" + item.Path + "|" + item.Params + "|" + item.WorkDir + "|" + item.IconFile + "|" +
         item.Description + "|" + std::to_string(item.IconIndex) + "|" + std::to_string(item.ShowMode) + "|" +
         std::to_string(item.IconFlag);
}

std::string ExpectedItemEvent(const listbuilder::ListRecord& record) {
  TItemRecord item;
  item.Name = listbuilder::TextAsRead(record.texts[0]);
  item.Path = listbuilder::TextAsRead(record.texts[1]);
  item.Params = listbuilder::TextAsRead(record.texts[2]);
  item.WorkDir = listbuilder::TextAsRead(record.texts[3]);
  item.IconFile = listbuilder::TextAsRead(record.texts[4]);
  item.Description = listbuilder::TextAsRead(record.texts[6]);
  item.IconIndex = record.numbers[1];
  item.ShowMode = record.numbers[3];
  item.IconFlag = record.flag;
  return ItemEvent(item);
}

void RecordingConsumer::OnGroup(const std::string& folderName) { Record(GroupEvent(folderName)); }

void RecordingConsumer::OnItem(const TItemRecord& item) { Record(ItemEvent(item)); }

void RecordingConsumer::Record(std::string event) {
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
  result.events = std::move(consumer.events);
  return result;
}

ScanResult ScanMemory(std::string_view bytes) {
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
