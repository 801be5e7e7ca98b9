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

// The last "\" or ":" in `path` that is a character of its own (a Shift-JIS
// second byte can be 0x5C: 表 is 95 5C).
std::size_t LastSeparator(std::string_view path) {
  std::size_t last = std::string_view::npos;
  for (std::size_t i = 0; i < path.size(); ++i) {
    const auto byte = static_cast<unsigned char>(path[i]);
    if (StartsDoubleByteCharacter(path, i)) {
      ++i;  // the next byte belongs to this character
    } else if (byte == '\\' || byte == ':') {
      last = i;
    }
  }
  return last;
}

// Whether a file name can hold this single-byte character.
bool ForbiddenInNames(unsigned char byte) {
  switch (byte) {
    case '<': case '>': case ':': case '"': case '/': case '\\': case '|': case '?': case '*':
      return true;
    default:
      return byte >= 0x01 && byte <= 0x1F;
  }
}

// The rules both kinds of name share: cut at the zero byte, characters a
// file name cannot hold and broken characters replaced, a device name
// guarded, then cut to `maxUnits`.
std::string SafeName(std::string_view name, std::size_t maxUnits) {
  std::string safe(name.substr(0, std::min(name.find('\0'), name.size())));
  for (std::size_t i = 0; i < safe.size(); ++i) {
    const auto byte = static_cast<unsigned char>(safe[i]);
    if (StartsDoubleByteCharacter(safe, i)) {
      ++i;
    } else if (ForbiddenInNames(byte) || platform::IsLeadByte(byte)) {
      // A broken character too: left alone it would pair with whatever
      // follows the name, such as the "\" after a folder or the "." of ".lnk".
      safe[i] = '_';
    }
  }
  if (IsDeviceName(safe)) safe.insert(0, 1, '_');
  // Every character is now one UTF-16 unit: a pair or a single byte.
  std::size_t units = 0;
  for (std::size_t i = 0; i < safe.size(); ++i, ++units) {
    if (units == maxUnits) {
      safe.resize(i);
      break;
    }
    if (StartsDoubleByteCharacter(safe, i)) ++i;
  }
  return safe;
}

}  // namespace

std::u16string FolderPart(std::u16string_view path) {
  const std::size_t last = path.find_last_of(u"\\:");
  if (last == std::u16string_view::npos) return {};
  // Drop the final "\" unless it is a root's: C:\ and \\ keep theirs.
  const bool followsSeparator = last > 0 && (path[last - 1] == u'\\' || path[last - 1] == u':');
  const bool dropIt = path[last] == u'\\' && last > 0 && !followsSeparator;
  return std::u16string(path.substr(0, dropIt ? last : last + 1));
}

std::string_view FileNamePart(std::string_view path) {
  const std::size_t at = LastSeparator(path);
  return at == std::string_view::npos ? path : path.substr(at + 1);
}

std::string_view WithoutExtension(std::string_view fileName) {
  // "." is never a second byte in Shift-JIS, so a plain search is exact.
  const std::size_t dot = fileName.rfind('.');
  return dot == std::string_view::npos ? fileName : fileName.substr(0, dot);
}

std::string ChooseBaseName(const TItemRecord& item, TNamePreference preference) {
  const std::string_view first = preference == TNamePreference::NameFirst ? item.Name : item.Description;
  const std::string_view second = preference == TNamePreference::NameFirst ? item.Description : item.Name;
  if (!first.empty()) return std::string(first);
  if (!second.empty()) return std::string(second);
  return std::string(WithoutExtension(FileNamePart(item.Path)));
}

std::string SafeFolderName(std::string_view name) {
  std::string safe = SafeName(name, kMaxNameUnits);
  // Neither a second byte nor a replaced lead byte is a dot or a space, so
  // the bytes at the end are whole characters.
  for (std::size_t i = safe.size(); i > 0 && (safe[i - 1] == '.' || safe[i - 1] == ' '); --i) safe[i - 1] = '_';
  return safe;
}

std::string SafeBaseName(std::string_view name, std::size_t maxUnits) { return SafeName(name, maxUnits); }

std::size_t Utf16UnitCount(std::string_view ansi) {
  std::size_t units = 0;
  for (std::size_t i = 0; i < ansi.size(); ++i, ++units) {
    if (platform::IsLeadByte(static_cast<unsigned char>(ansi[i])) && i + 1 < ansi.size()) ++i;
  }
  return units;
}
