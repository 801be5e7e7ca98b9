/*
 * Builds records and group chunks for the tests; every item helper ends in Padded, which gives the
 * record its room after the flag byte.
 */
#include "tests/support/ListItems.h"

#include <utility>

namespace testsupport {

ListRecord Padded(ListRecord record, std::size_t paddingBytes) {
  // Replaces any padding already there, so the last call decides; zero removes it.
  record.padding = std::string(paddingBytes, '.');
  return record;
}

ListRecord BareItem(const std::string& name) { return Roomy(MakeListRecord(name, "C:\\" + name + ".exe")); }

ListRecord NamedItem(const std::string& name, std::size_t paddingBytes) {
  return Padded(MakeListRecord(name, "C:\\" + name + ".exe", "-" + name, "C:\\", "", name + " desc"), paddingBytes);
}

ListRecord ShortcutItem(std::string name, std::string path, std::string description, std::size_t paddingBytes) {
  return Padded(MakeListRecord(std::move(name), std::move(path), {}, {}, {}, std::move(description)), paddingBytes);
}

ListChunk Group(ListText name, std::vector<ListRecord> records) {
  // Fields other than name and records keep the builder's defaults.
  ListChunk chunk;
  chunk.name = std::move(name);
  chunk.records = std::move(records);
  return chunk;
}

}  // namespace testsupport
