#pragma once
// Large launcher lists for the benchmarks, written as a stream: the generator
// holds one chunk at a time, whatever the size of the list.

#include <cstdint>
#include <filesystem>
#include <string>

namespace bench {

struct BenchListShape {
  int groupCount = 100;
  int itemsPerGroup = 1000;
  // When above zero, each item's arguments are this many bytes of ASCII
  // options instead of a short command line.
  int argumentBytes = 0;
  // When above zero, groups of itemsPerGroup are written until the list
  // holds at least this many bytes, whatever groupCount says.
  std::int64_t targetBytes = 0;
  // Japanese texts in Shift-JIS (group names, item names and descriptions,
  // targets, folders and arguments), as a list from a Japanese Windows holds
  // them, instead of ASCII ones of the same pattern.
  bool japanese = false;
};

// Writes a list of `shape` to the host path `hostPath`; returns its size in
// bytes. Items carry every field a conversion maps, with a mix of show modes
// and icons, and unique names within their group.
std::int64_t WriteBenchList(const std::string& hostPath, BenchListShape shape);

// The program's form of a Linux path (for the native benchmarks).
std::u16string ProgramPathOf(const std::filesystem::path& hostPath);

}  // namespace bench
