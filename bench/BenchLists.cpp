#include "bench/BenchLists.h"

#include <array>
#include <fstream>
#include <stdexcept>
#include <string_view>

namespace bench {

namespace {

void PutWord(std::string& out, std::int32_t value) {
  const auto bits = static_cast<std::uint32_t>(value);
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((bits >> shift) & 0xFF));
}

// A counted string and the word after it.
void PutText(std::string& out, std::string_view text) {
  PutWord(out, static_cast<std::int32_t>(text.size() + 1));
  out.append(text);
  out.push_back('\0');
  PutWord(out, 0);
}

// One item record, from its length field to its flag byte.
void PutRecord(std::string& out, int group, int item) {
  const std::string number = std::to_string(group) + "-" + std::to_string(item);
  const std::string folder = "C:\\Programs\\app" + number;
  const std::array<std::string, 8> texts = {
      "Item " + number,          folder + "\\app.exe", "-n " + number + " \"a b\"", folder,
      folder + "\\icons.dll",    "",                   "Description of item " + number, ""};
  std::string fields;
  PutWord(fields, 0);
  for (const auto& text : texts) PutText(fields, text);
  PutWord(fields, 0);
  const std::array<std::int32_t, 6> numbers = {0, item % 4, 0, item % 3, 0, 0};
  for (const auto value : numbers) {
    PutWord(fields, value);
    fields.append(8, '\0');
  }
  fields.push_back(item % 5 == 0 ? '\1' : '\0');
  // Bytes after the flag byte belong to the record and are skipped by the
  // reader; they keep even a one-item chunk above the 300-byte threshold.
  fields.append(32, '\0');
  PutWord(out, static_cast<std::int32_t>(fields.size()));
  out += fields;
}

}  // namespace

std::int64_t WriteBenchList(const std::string& hostPath, BenchListShape shape) {
  std::ofstream file(hostPath, std::ios::binary | std::ios::trunc);
  if (!file) throw std::runtime_error("cannot write " + hostPath);
  std::int64_t total = 0;
  std::string header;
  std::string body;
  for (int group = 0; group < shape.groupCount; ++group) {
    // The chunk's length is known only once its records are, so a chunk is
    // put together before it is written.
    body.clear();
    PutWord(body, 0);
    PutText(body, "Group " + std::to_string(group));
    for (int item = 0; item < shape.itemsPerGroup; ++item) {
      if (item > 0) PutWord(body, 0);
      PutRecord(body, group, item);
    }
    header.assign("PGDT");
    PutWord(header, static_cast<std::int32_t>(body.size()));
    file.write(header.data(), static_cast<std::streamsize>(header.size()));
    file.write(body.data(), static_cast<std::streamsize>(body.size()));
    total += static_cast<std::int64_t>(header.size() + body.size());
  }
  if (!file.flush()) throw std::runtime_error("cannot write " + hostPath);
  return total;
}

}  // namespace bench
