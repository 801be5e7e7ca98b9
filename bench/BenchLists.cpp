#include "bench/BenchLists.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>

#include "listbuilder/ListFileBuilder.h"
#include "text/Text.h"

namespace bench {

namespace {

// "-n NUMBER", then options up to `bytes` (a long command line of the kind an
// installer writes), or the usual short line when `bytes` is 0.
std::string Arguments(const std::string& number, int bytes) {
  std::string arguments = "-n " + number + " \"a b\"";
  if (bytes <= 0) return arguments;
  for (int option = 0; arguments.size() < static_cast<std::size_t>(bytes); ++option) {
    arguments += " --option" + std::to_string(option) + "=C:\\Data\\value" + std::to_string(option);
  }
  arguments.resize(static_cast<std::size_t>(bytes));
  return arguments;
}

// One group's chunk; items carry every field a conversion maps.
std::string GroupChunk(int group, int itemCount, int argumentBytes) {
  listbuilder::ListChunk chunk;
  chunk.name = "Group " + std::to_string(group);
  for (int item = 0; item < itemCount; ++item) {
    const std::string number = std::to_string(group) + "-" + std::to_string(item);
    const std::string folder = "C:\\Programs\\app" + number;
    listbuilder::ListRecord record =
        listbuilder::MakeListRecord("Item " + number, folder + "\\app.exe", Arguments(number, argumentBytes), folder,
                                    folder + "\\icons.dll", "Description of item " + number);
    record.numbers = {0, item % 4, 0, item % 3, 0, 0};
    record.flag = item % 5 == 0 ? 1 : 0;
    // Bytes after the flag byte belong to the record and are skipped by the
    // reader; they keep even a one-item chunk above the 300-byte threshold.
    record.padding.assign(32, '\0');
    chunk.records.push_back(std::move(record));
  }
  return listbuilder::ListFileBuilder().Chunk(chunk).Bytes();
}

}  // namespace

std::int64_t WriteBenchList(const std::string& hostPath, BenchListShape shape) {
  std::ofstream file(hostPath, std::ios::binary | std::ios::trunc);
  if (!file) throw std::runtime_error("cannot write " + hostPath);
  std::int64_t total = 0;
  for (int group = 0; shape.targetBytes > 0 ? total < shape.targetBytes : group < shape.groupCount; ++group) {
    const std::string chunk = GroupChunk(group, shape.itemsPerGroup, shape.argumentBytes);
    file.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    total += static_cast<std::int64_t>(chunk.size());
  }
  if (!file.flush()) throw std::runtime_error("cannot write " + hostPath);
  return total;
}

std::u16string ProgramPathOf(const std::filesystem::path& hostPath) {
  return text::ProgramPathOfNative(hostPath.string());
}

}  // namespace bench
