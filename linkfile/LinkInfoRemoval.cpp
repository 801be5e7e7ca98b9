#include "linkfile/LinkInfoRemoval.h"

#include <cstddef>
#include <cstdint>

// What is read (all numbers little-endian; offsets in hexadecimal):
//
// Header, 0x4C bytes
//   00  4   header size 0x4C
//   14  4   link flags: 0x01 HasLinkTargetIDList, 0x02 HasLinkInfo,
//           0x100 ForceNoLinkInfo
// ID list (flag 0x01), right after the header
//   00  2   size of the items and the terminator that follow
//           items: u16 size (counting itself), data; a u16 0 ends the list
// LinkInfo (flag 0x02), right after the ID list
//   00  4   LinkInfo size (the whole structure)
//   04  4   header size: 0x1C, or 0x24 and more with the Unicode offsets
//   08  4   flags: 0x1 VolumeIDAndLocalBasePath
//   10  4   local base path offset (ANSI, NUL-terminated)
//   18  4   common path suffix offset (ANSI, NUL-terminated; 0: none)
//   1C  4   local base path offset, Unicode (header size 0x24 and more; 0: none)
// Offsets count from the LinkInfo's first byte and must lie inside it.

namespace linkfile {

namespace {

constexpr std::size_t kHeaderSize = 0x4C;
constexpr std::size_t kFlagsOffset = 0x14;
constexpr std::uint32_t kHasIdList = 0x01;
constexpr std::uint32_t kHasLinkInfo = 0x02;
constexpr std::uint32_t kForceNoLinkInfo = 0x100;
constexpr std::uint32_t kLinkInfoHeaderSize = 0x1C;
constexpr std::uint32_t kLinkInfoHeaderSizeWithUnicode = 0x24;
constexpr std::uint32_t kVolumeIdAndLocalBasePath = 0x1;

// Little-endian words at a position of `bytes`; each read says whether the
// word lay whole inside.
class Bytes {
 public:
  explicit Bytes(std::string_view bytes) : bytes_(bytes) {}
  std::size_t Size() const { return bytes_.size(); }

  bool U16At(std::size_t offset, std::uint16_t& out) const {
    if (offset > bytes_.size() || 2 > bytes_.size() - offset) return false;
    out = static_cast<std::uint16_t>(Byte(offset) | (Byte(offset + 1) << 8));
    return true;
  }
  bool U32At(std::size_t offset, std::uint32_t& out) const {
    std::uint16_t low = 0;
    std::uint16_t high = 0;
    if (!U16At(offset, low) || !U16At(offset + 2, high)) return false;
    out = static_cast<std::uint32_t>(low) | (static_cast<std::uint32_t>(high) << 16);
    return true;
  }
  // The NUL-terminated string at `offset`, which must end inside.
  bool CStringAt(std::size_t offset, std::string_view& out) const {
    if (offset >= bytes_.size()) return false;
    const std::size_t end = bytes_.find('\0', offset);
    if (end == std::string_view::npos) return false;
    out = bytes_.substr(offset, end - offset);
    return true;
  }

 private:
  unsigned Byte(std::size_t offset) const { return static_cast<unsigned char>(bytes_[offset]); }
  std::string_view bytes_;
};

// Where the LinkInfo lies in a file that has one to remove: its start and
// size. False when the ID list does not lie whole in the file or holds no item.
bool FindLinkInfo(const Bytes& file, std::size_t& start, std::size_t& size) {
  std::uint16_t listSize = 0;
  if (!file.U16At(kHeaderSize, listSize)) return false;
  const std::size_t listStart = kHeaderSize + 2;
  if (listSize > file.Size() - listStart) return false;
  std::uint16_t firstItemSize = 0;
  if (listSize < 2 || !file.U16At(listStart, firstItemSize) || firstItemSize == 0 || firstItemSize > listSize - 2) {
    return false;
  }
  start = listStart + listSize;
  std::uint32_t linkInfoSize = 0;
  if (!file.U32At(start, linkInfoSize)) return false;
  if (linkInfoSize < kLinkInfoHeaderSize || linkInfoSize > file.Size() - start) return false;
  size = linkInfoSize;
  return true;
}

// The LinkInfo's path when it is only an ANSI one: local base path and
// suffix. False for a LinkInfo without a local path, with a Unicode one, or
// that this reader cannot follow.
bool AnsiOnlyPath(const Bytes& info, std::string& path) {
  std::uint32_t headerSize = 0;
  std::uint32_t flags = 0;
  std::uint32_t localOffset = 0;
  std::uint32_t suffixOffset = 0;
  if (!info.U32At(0x04, headerSize) || !info.U32At(0x08, flags) || !info.U32At(0x10, localOffset) ||
      !info.U32At(0x18, suffixOffset)) {
    return false;
  }
  if (headerSize < kLinkInfoHeaderSize || headerSize > info.Size()) return false;
  if ((flags & kVolumeIdAndLocalBasePath) == 0) return false;
  if (headerSize >= kLinkInfoHeaderSizeWithUnicode) {
    std::uint32_t unicodeOffset = 0;
    if (!info.U32At(0x1C, unicodeOffset) || unicodeOffset != 0) return false;
  }
  std::string_view local;
  if (localOffset < headerSize || !info.CStringAt(localOffset, local)) return false;
  std::string_view suffix;
  if (suffixOffset != 0 && (suffixOffset < headerSize || !info.CStringAt(suffixOffset, suffix))) return false;
  path = std::string(local) + std::string(suffix);
  return true;
}

char16_t AsciiUpper(char16_t unit) { return unit >= u'a' && unit <= u'z' ? static_cast<char16_t>(unit - 0x20) : unit; }

bool SamePath(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  }
  return true;
}

}  // namespace

std::optional<std::string> WithoutLinkInfoNotNamingTarget(std::string_view link, std::u16string_view target,
                                                          const AnsiPathReader& readAnsi) {
  const Bytes file(link);
  std::uint32_t headerSize = 0;
  std::uint32_t flags = 0;
  if (!file.U32At(0, headerSize) || headerSize != kHeaderSize || !file.U32At(kFlagsOffset, flags)) return std::nullopt;
  if ((flags & kHasIdList) == 0 || (flags & kHasLinkInfo) == 0 || (flags & kForceNoLinkInfo) != 0) return std::nullopt;
  std::size_t start = 0;
  std::size_t size = 0;
  if (!FindLinkInfo(file, start, size)) return std::nullopt;
  std::string ansiPath;
  if (!AnsiOnlyPath(Bytes(link.substr(start, size)), ansiPath)) return std::nullopt;
  if (SamePath(readAnsi(ansiPath), target)) return std::nullopt;

  std::string without;
  without.reserve(link.size() - size);
  without.append(link.substr(0, start));
  without.append(link.substr(start + size));
  const std::uint32_t kept = flags & ~kHasLinkInfo;
  for (std::size_t i = 0; i < 4; ++i) without[kFlagsOffset + i] = static_cast<char>((kept >> (8 * i)) & 0xFF);
  return without;
}

}  // namespace linkfile
