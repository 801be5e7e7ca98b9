#pragma once
// The list reader over any source of bytes. ReadListFile reads a file through
// it; tests and fuzzers scan lists held in memory with the same scanner.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "listfile/ListReader.h"

// The size of the blocks the scanner reads a list in (the fuzzing build makes
// its own smaller). A raw read that is to be compared with the scanner's
// reads through a buffer of this size.
constexpr std::size_t kListBlockBytes = 256 * 1024;

// Where the scanner takes the list's bytes from. It reads them in blocks of
// kListBlockBytes, so a call here costs little next to what it delivers; for
// a list longer than one block the reads come from a thread of the scanner's
// own, one at a time, while the scan goes on.
class IListBytes {
 public:
  virtual ~IListBytes() = default;
  // The list's size in bytes, taken once at the start of a scan.
  virtual std::int64_t Size() const = 0;
  // Reads up to `byteCount` bytes at `offset` into `buffer`; returns how many
  // were read, fewer only at the end. Throws errors::Error on a read error.
  virtual std::size_t ReadAt(std::int64_t offset, void* buffer, std::size_t byteCount) const = 0;
};

// Scans the list in `bytes` as ReadListFile scans a file, with the same
// results and errors; `path` is the name ListFormatError gives.
void ReadListBytes(const IListBytes& bytes, const std::u16string& path, IListConsumer& consumer);
// The same over bytes in memory, which must stay unchanged during the call.
void ReadListBytes(std::string_view bytes, const std::u16string& path, IListConsumer& consumer);
