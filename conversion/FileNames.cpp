#include "conversion/FileNames.h"

#include <algorithm>
#include <array>

#include "platform/Platform.h"

namespace {

// Whether the byte at `i` starts a double-byte character of its own: a lead
// byte with a second byte after it. Second bytes are 0x40 and above (0x5C
// among them); a lead byte at the end or before a zero byte, "/", ":" or the
// like is a broken character, and taking the next byte with it would hide a
// separator.
bool StartsDoubleByteCharacter(std::string_view text, std::size_t i) {
  if (!platform::IsLeadByte(static_cast<unsigned char>(text[i])) || i + 1 >= text.size()) return false;
  const auto second = static_cast<unsigned char>(text[i + 1]);
  return second >= 0x40 && second != 0x7F;
}

// Windows opens a device, not a file, for these names, also with an
// extension ("NUL.lnk", "COM1.lnk"): a shortcut of that name would be written
// to a printer or a serial port.
bool IsDeviceName(std::string_view name) {
  std::string stem(name.substr(0, std::min(name.find('.'), name.size())));
  stem.erase(stem.find_last_not_of(' ') + 1);
  for (char& c : stem) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  static constexpr std::array<std::string_view, 6> kDevices = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
  if (std::find(kDevices.begin(), kDevices.end(), stem) != kDevices.end()) return true;
  return stem.size() == 4 && (stem.compare(0, 3, "COM") == 0 || stem.compare(0, 3, "LPT") == 0) && stem[3] >= '0' &&
         stem[3] <= '9';
}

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
    if (StartsDoubleByteCharacter(path, i)) {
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
    if (StartsDoubleByteCharacter(safe, i)) {
      ++i;
    } else if (byte == '\\' || byte == '/' || byte == ':' || platform::IsLeadByte(byte)) {
      // A broken character too: left alone it would pair with whatever
      // follows the name, such as the "\\" after a folder or the "." of ".lnk".
      safe[i] = '_';
    }
  }
  // "." and ".." name the folder itself and its parent; Windows also drops
  // trailing dots and spaces, so "..." or ". ." would end up as one of them.
  if (!safe.empty() && safe.find_first_not_of(". ") == std::string::npos) std::fill(safe.begin(), safe.end(), '_');
  if (IsDeviceName(safe)) safe.insert(0, 1, '_');
  return safe;
}
