#include "conversion/FileNames.h"

#include <algorithm>
#include <array>

#include "platform/Platform.h"

namespace {

constexpr text::AnsiView kLinkExtension = ".lnk";

// Whether the byte at `i` starts a double-byte character of its own: a lead
// byte with a second byte after it. Second bytes are 0x40 and above (0x5C
// among them); a lead byte at the end or before a zero byte, "/", ":" or the
// like is a broken character, and taking the next byte with it would hide a
// separator.
bool StartsDoubleByteCharacter(text::AnsiView ansi, std::size_t i, unsigned codePage) {
  if (!platform::IsLeadByteIn(codePage, static_cast<unsigned char>(ansi[i])) || i + 1 >= ansi.size()) return false;
  const auto second = static_cast<unsigned char>(ansi[i + 1]);
  return second >= 0x40 && second != 0x7F;
}

// Windows opens a device, not a file, for these names, also with an
// extension ("NUL.lnk", "COM1.lnk"): a shortcut of that name would be written
// to a printer or a serial port.
bool IsDeviceName(text::AnsiView name) {
  text::AnsiText stem(name.substr(0, std::min(name.find('.'), name.size())));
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
std::size_t LastSeparator(text::AnsiView path, unsigned codePage) {
  std::size_t last = text::AnsiView::npos;
  for (std::size_t i = 0; i < path.size(); ++i) {
    const auto byte = static_cast<unsigned char>(path[i]);
    if (StartsDoubleByteCharacter(path, i, codePage)) {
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
text::AnsiText SafeName(text::AnsiView name, std::size_t maxUnits, unsigned codePage) {
  text::AnsiText safe(name.substr(0, std::min(name.find('\0'), name.size())));
  for (std::size_t i = 0; i < safe.size(); ++i) {
    const auto byte = static_cast<unsigned char>(safe[i]);
    if (StartsDoubleByteCharacter(safe, i, codePage)) {
      ++i;
    } else if (ForbiddenInNames(byte) || platform::IsLeadByteIn(codePage, byte)) {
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
    if (StartsDoubleByteCharacter(safe, i, codePage)) ++i;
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

text::AnsiView FileNamePart(text::AnsiView path, unsigned codePage) {
  const std::size_t at = LastSeparator(path, codePage);
  return at == text::AnsiView::npos ? path : path.substr(at + 1);
}

text::AnsiView WithoutExtension(text::AnsiView fileName) {
  // "." is never a second byte in Shift-JIS, so a plain search is exact.
  const std::size_t dot = fileName.rfind('.');
  return dot == text::AnsiView::npos ? fileName : fileName.substr(0, dot);
}

text::AnsiText ChooseBaseName(const TItemRecord& item, TNamePreference preference, unsigned codePage) {
  const text::AnsiView first = preference == TNamePreference::NameFirst ? item.Name : item.Description;
  const text::AnsiView second = preference == TNamePreference::NameFirst ? item.Description : item.Name;
  if (!first.empty()) return text::AnsiText(first);
  if (!second.empty()) return text::AnsiText(second);
  return text::AnsiText(WithoutExtension(FileNamePart(item.Path, codePage)));
}

text::AnsiText SafeFolderName(text::AnsiView name, unsigned codePage) {
  text::AnsiText safe = SafeName(name, kMaxNameUnits, codePage);
  // Neither a second byte nor a replaced lead byte is a dot or a space, so
  // the bytes at the end are whole characters.
  for (std::size_t i = safe.size(); i > 0 && (safe[i - 1] == '.' || safe[i - 1] == ' '); --i) safe[i - 1] = '_';
  return safe;
}

text::AnsiText SafeBaseName(text::AnsiView name, std::size_t maxUnits, unsigned codePage) {
  return SafeName(name, maxUnits, codePage);
}

bool TShortcutNames::FileNameLess::operator()(const std::u16string& a, const std::u16string& b) const {
  return platform::CompareFileNames(a, b) < 0;
}

std::u16string TShortcutNames::EnterGroup(text::AnsiView groupName) {
  std::u16string folderName = platform::TextToUtf16(codePage_, SafeFolderName(groupName, codePage_));
  folder_ = &folders_[folderName];
  return folderName;
}

text::AnsiText TShortcutNames::NameFor(const TItemRecord& item) {
  const text::AnsiText baseName =
      SafeBaseName(ChooseBaseName(item, preference_, codePage_), kMaxNameUnits - kLinkExtension.size(), codePage_);
  text::AnsiText name = baseName + text::AnsiText(kLinkExtension);
  const auto [plain, isNew] = folder_->taken.insert(platform::TextToUtf16(codePage_, name));
  if (isNew) return name;
  int& number = folder_->nextNumber.try_emplace(*plain, 2).first->second;
  for (;; ++number) {
    const text::AnsiText suffix = " (" + std::to_string(number) + ")" + text::AnsiText(kLinkExtension);
    name = SafeBaseName(baseName, kMaxNameUnits - suffix.size(), codePage_) + suffix;
    if (folder_->taken.insert(platform::TextToUtf16(codePage_, name)).second) break;
  }
  ++number;
  return name;
}
