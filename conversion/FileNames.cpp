#include "conversion/FileNames.h"

#include <algorithm>

#include "platform/Platform.h"

namespace {

struct Separator {
  std::size_t at = std::string_view::npos;  // npos: none
  bool followsSeparator = false;            // the character before it is "\" or ":" too
};

// The last "\" or ":" in `path` that is a character of its own (a Shift-JIS
// second byte can be 0x5C: 表 is 95 5C).
Separator LastSeparator(std::string_view path) {
  Separator last;
  bool previousIsSeparator = false;
  for (std::size_t i = 0; i < path.size(); ++i) {
    const auto byte = static_cast<unsigned char>(path[i]);
    if (platform::IsLeadByte(byte)) {
      ++i;  // the next byte belongs to this character
      previousIsSeparator = false;
    } else if (byte == '\\' || byte == ':') {
      last = Separator{i, previousIsSeparator};
      previousIsSeparator = true;
    } else {
      previousIsSeparator = false;
    }
  }
  return last;
}

}  // namespace

std::string FolderPart(std::string_view path) {
  const Separator last = LastSeparator(path);
  if (last.at == std::string_view::npos) return {};
  // Drop the final "\" unless it is a root's: C:\ and \\ keep theirs.
  const bool dropIt = path[last.at] == '\\' && last.at > 0 && !last.followsSeparator;
  return std::string(path.substr(0, dropIt ? last.at : last.at + 1));
}

std::string_view FileNamePart(std::string_view path) {
  const std::size_t at = LastSeparator(path).at;
  return at == std::string_view::npos ? path : path.substr(at + 1);
}

std::string_view WithoutExtension(std::string_view fileName) {
  // "." is never a second byte in Shift-JIS, so a plain search is exact.
  const std::size_t dot = fileName.rfind('.');
  return dot == std::string_view::npos ? fileName : fileName.substr(0, dot);
}

std::string ChooseBaseName(const TItemRecord& item, TNamePreference preference) {
  const std::string& first = preference == TNamePreference::NameFirst ? item.Name : item.Description;
  const std::string& second = preference == TNamePreference::NameFirst ? item.Description : item.Name;
  if (!first.empty()) return first;
  if (!second.empty()) return second;
  return std::string(WithoutExtension(FileNamePart(item.Path)));
}

std::string SafePathComponent(std::string_view name) {
  std::string safe(name.substr(0, std::min(name.find('\0'), name.size())));
  for (std::size_t i = 0; i < safe.size(); ++i) {
    const auto byte = static_cast<unsigned char>(safe[i]);
    if (platform::IsLeadByte(byte)) {
      ++i;
    } else if (byte == '\\' || byte == '/' || byte == ':') {
      safe[i] = '_';
    }
  }
  // "." and ".." name the folder itself and its parent; Windows also drops
  // trailing dots and spaces, so "..." or ". ." would end up as one of them.
  if (!safe.empty() && safe.find_first_not_of(". ") == std::string::npos) std::fill(safe.begin(), safe.end(), '_');
  return safe;
}
