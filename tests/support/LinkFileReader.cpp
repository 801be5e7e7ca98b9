/*
 * Decodes a shell link from front to back with one cursor, since the header, ID list, LinkInfo,
 * texts and extra blocks each start where the one before ended. The header's flags say which of
 * the optional parts follow, so a wrong flag or size shifts everything read after it. The cursor
 * handles sequential parts, while the helpers that take an offset handle structures that point
 * into themselves. The last functions build on the parsed result: one joins the ID list's items
 * into a path, and another gives that path only for links that carry no LinkInfo.
 */
#include "tests/support/LinkFileReader.h"

namespace testsupport {

namespace {

// A bounds-checked cursor over the file's bytes; every short read throws.
class Cursor {
 public:
  // Keeps a view, not a copy: the bytes must outlive the cursor and every view taken from it.
  explicit Cursor(std::string_view bytes) : bytes_(bytes) {}

  std::size_t Remaining() const { return bytes_.size() - pos_; }
  std::size_t Position() const { return pos_; }

  std::string_view Take(std::size_t count, const char* what) {
    // Comparing with what remains, instead of adding to the position, cannot overflow. On failure
    // the position has not moved.
    if (count > Remaining()) throw LinkFormatError(std::string("file ends inside ") + what);
    const std::string_view out = bytes_.substr(pos_, count);
    pos_ += count;
    return out;
  }
  std::uint8_t ReadU8(const char* what) { return static_cast<std::uint8_t>(Take(1, what)[0]); }
  std::uint16_t ReadU16LE(const char* what) {
    const std::string_view b = Take(2, what);
    return static_cast<std::uint16_t>(static_cast<unsigned char>(b[0]) | (static_cast<unsigned char>(b[1]) << 8));
  }
  std::uint32_t ReadU32LE(const char* what) {
    // Two statements fix the order of the reads; inside one expression the compiler could read the
    // high half first.
    const std::uint32_t low = ReadU16LE(what);
    const std::uint32_t high = ReadU16LE(what);
    return low | (high << 16);
  }

 private:
  std::string_view bytes_;
  // Never passes the size of bytes_, so Remaining() cannot wrap.
  std::size_t pos_ = 0;
};

std::uint16_t U16At(std::string_view bytes, std::size_t offset, const char* what) {
  // The first test keeps the subtraction from wrapping. With 10 bytes, offset 8 is the last that
  // passes.
  if (offset > bytes.size() || 2 > bytes.size() - offset) throw LinkFormatError(std::string("no room for ") + what);
  return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[offset]) |
                                    (static_cast<unsigned char>(bytes[offset + 1]) << 8));
}

std::uint32_t U32At(std::string_view bytes, std::size_t offset, const char* what) {
  return U16At(bytes, offset, what) | (static_cast<std::uint32_t>(U16At(bytes, offset + 2, what)) << 16);
}

// A NUL-terminated ANSI string that starts at `offset` and ends inside `bytes`.
std::string CStringAt(std::string_view bytes, std::size_t offset, const char* what) {
  // An offset equal to the size is refused too, as even an empty string needs its NUL.
  if (offset >= bytes.size()) throw LinkFormatError(std::string("offset outside its structure: ") + what);
  const auto end = bytes.find('\0', offset);
  if (end == std::string_view::npos) throw LinkFormatError(std::string("unterminated ") + what);
  return std::string(bytes.substr(offset, end - offset));
}

// ANSI bytes widened one by one, as this reader shows them.
std::u16string Widened(std::string_view bytes) {
  std::u16string out;
  for (const char byte : bytes) out.push_back(static_cast<unsigned char>(byte));
  return out;
}

std::u16string Utf16StringAt(std::string_view bytes, std::size_t offset, const char* what) {
  std::u16string out;
  for (;;) {
    // Without a NUL, the offset reaches the end and U16At throws, which ends the loop.
    const std::uint16_t unit = U16At(bytes, offset, what);
    if (unit == 0) return out;
    out.push_back(static_cast<char16_t>(unit));
    offset += 2;
  }
}

// The long name's block, whose offset from the item's start is the item's
// last word, in either form:
//   Windows'  +0 u16 size, +2 u16 version, +4 u32 0xBEEF0004, +8 two FAT times,
//             +16 u16 the long name's offset from the block (0x14 in version 3)
//   Wine's    +0 u16 size, +2 six zero bytes, +8 four FAT dates and times,
//             +16 four zero bytes, +20 the long name (Wine reads it there)
// Both: the long name in UTF-16, NUL-terminated; the block's offset last.
void ParseFileEntry(LinkIdItem& item) {
  const std::string_view data = item.data;  // starts at the item's offset 2
  if (data.size() < 12) throw LinkFormatError("file entry item too short");
  item.attributes = U16At(data, 10, "file entry attributes");
  item.primaryName = CStringAt(data, 12, "file entry primary name");
  const std::size_t blockOffset = U16At(data, data.size() - 2, "extension block offset");
  // The block can start only behind the fixed fields, the primary name and its NUL, counted from
  // the item's start. For "A.TXT" that is 2 + 12 + 5 + 1 = 20, which is index 18 in data. A
  // smaller or too large offset means there is no such block, and the item keeps only its primary
  // name.
  if (blockOffset < 2 + 12 + item.primaryName.size() + 1 || blockOffset - 2 >= data.size()) return;
  const std::string_view block = data.substr(blockOffset - 2);
  // Room for the fields up to 0x14 and the closing offset word, so the fixed reads below stay
  // inside the block.
  if (block.size() < 0x16) return;
  const std::uint32_t signature = U32At(block, 4, "extension signature");
  const bool windows = signature == 0xBEEF0004;
  const bool wine = signature == 0 && U16At(block, 2, "extension version") == 0 && U32At(block, 16, "wine fields") == 0;
  if (!windows && !wine) return;
  // The block runs to the item's end, its closing offset word included. This is checked only once
  // the form is known, so an unknown block is skipped, not refused.
  if (U16At(block, 0, "extension size") != block.size())
    throw LinkFormatError("extension block size does not match its item");
  item.extensionVersion = U16At(block, 2, "extension version");
  const std::uint16_t nameOffset = windows ? U16At(block, 16, "long name offset") : std::uint16_t{0x14};
  if (nameOffset < 0x14) throw LinkFormatError("long name offset inside the block's fields");
  // The closing offset word is cut off first, so that it cannot be read as part of the name or as
  // its terminator.
  item.longName = Utf16StringAt(block.substr(0, block.size() - 2), nameOffset, "long name");
}

std::vector<LinkIdItem> ParseIdList(Cursor& in) {
  const std::uint16_t listSize = in.ReadU16LE("ID list size");
  // A cursor of its own confines the items to the list's stated size, and the outer one already
  // stands behind the list. The size counts the terminator: an empty list has size 2.
  Cursor list(in.Take(listSize, "ID list"));
  std::vector<LinkIdItem> items;
  for (;;) {
    const std::uint16_t itemSize = list.ReadU16LE("ID list item size");
    if (itemSize == 0) break;
    // The size counts its own two bytes, so 3 is the least that leaves a type byte for data[0].
    if (itemSize < 3) throw LinkFormatError("ID list item smaller than its size and type");
    LinkIdItem item;
    item.data = std::string(list.Take(itemSize - 2u, "ID list item"));
    item.type = static_cast<std::uint8_t>(item.data[0]);
    // The root is matched exactly; the other kinds by their class bits, so 0x31 and 0x32 both give
    // 0x30. Items of unknown kinds are kept with just their type and data.
    if (item.type == 0x1F) {
      if (item.data.size() != 18) throw LinkFormatError("root item is not 0x14 bytes");
      item.sortIndex = static_cast<std::uint8_t>(item.data[1]);
    } else if ((item.type & 0x70) == 0x20) {
      item.primaryName = CStringAt(item.data, 1, "volume name");
    } else if ((item.type & 0x70) == 0x30) {
      ParseFileEntry(item);
    }
    items.push_back(std::move(item));
  }
  if (list.Remaining() != 0) throw LinkFormatError("bytes after the ID list's terminator");
  return items;
}

LinkInfoData ParseLinkInfo(Cursor& in) {
  const std::string_view sizeBytes = in.Take(4, "LinkInfo size");
  const std::uint32_t size = U32At(sizeBytes, 0, "LinkInfo size");
  // Also keeps size - 4 below from wrapping.
  if (size < 0x1C) throw LinkFormatError("LinkInfo smaller than its header");
  const std::string_view rest = in.Take(size - 4, "LinkInfo");
  // The size field is put back in front because the offsets inside count from the structure's
  // start.
  const std::string info = std::string(sizeBytes) + std::string(rest);
  LinkInfoData out;
  out.headerSize = U32At(info, 4, "LinkInfo header size");
  out.flags = U32At(info, 8, "LinkInfo flags");
  const std::uint32_t volumeOffset = U32At(info, 0x0C, "volume offset");
  const std::uint32_t localOffset = U32At(info, 0x10, "local path offset");
  const std::uint32_t suffixOffset = U32At(info, 0x18, "suffix offset");
  if (out.flags & 1) {
    if (volumeOffset < out.headerSize || localOffset < out.headerSize)
      throw LinkFormatError("LinkInfo offset inside its header");
    const std::string_view volume = std::string_view(info).substr(volumeOffset);
    const std::uint32_t volumeSize = U32At(volume, 0, "volume size");
    // Four 4-byte fields take 0x10 bytes, so a label, even an empty one, needs at least 0x11.
    if (volumeSize <= 0x10 || volumeSize > volume.size()) throw LinkFormatError("bad VolumeID size");
    const std::string_view volumeId = volume.substr(0, volumeSize);
    out.driveType = U32At(volumeId, 4, "drive type");
    out.driveSerial = U32At(volumeId, 8, "drive serial");
    const std::uint32_t labelOffset = U32At(volumeId, 12, "label offset");
    if (labelOffset != 0x10) throw LinkFormatError("unexpected volume label form");
    out.volumeLabel = CStringAt(volumeId, labelOffset, "volume label");
    out.localBasePath = CStringAt(info, localOffset, "local base path");
  }
  if (suffixOffset != 0) out.commonPathSuffix = CStringAt(info, suffixOffset, "common path suffix");
  return out;
}

LinkFile::Text ReadText(Cursor& in, bool unicode) {
  LinkFile::Text text;
  // Counts characters, not bytes: a count of 3 takes 6 bytes in Unicode and 3 in ANSI. No
  // terminator is expected, and a counted NUL stays in the value.
  text.count = in.ReadU16LE("string count");
  if (unicode) {
    const std::string_view units = in.Take(std::size_t{2} * text.count, "string");
    for (std::size_t i = 0; i < units.size(); i += 2) {
      text.value.push_back(static_cast<char16_t>(static_cast<unsigned char>(units[i]) |
                                                 (static_cast<unsigned char>(units[i + 1]) << 8)));
    }
  } else {
    text.value = Widened(in.Take(text.count, "string"));
  }
  return text;
}

}  // namespace

LinkFile ParseLinkFile(std::string_view bytes) {
  Cursor in(bytes);
  if (in.ReadU32LE("header size") != 0x4C) throw LinkFormatError("header size is not 0x4C");
  static constexpr unsigned char kClsid[16] = {0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                               0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};
  const std::string_view clsid = in.Take(16, "CLSID");
  for (std::size_t i = 0; i < 16; ++i) {
    if (static_cast<unsigned char>(clsid[i]) != kClsid[i]) throw LinkFormatError("not CLSID_ShellLink");
  }
  LinkFile file;
  file.flags = in.ReadU32LE("flags");
  file.fileAttributes = in.ReadU32LE("attributes");
  const std::string_view times = in.Take(24, "times");
  file.timesAreZero = times.find_first_not_of('\0') == std::string_view::npos;
  file.fileSize = in.ReadU32LE("file size");
  // Stored unsigned but read as signed: 0xFFFFFFFF becomes -1.
  file.iconIndex = static_cast<std::int32_t>(in.ReadU32LE("icon index"));
  file.showCommand = in.ReadU32LE("show command");
  file.hotKey = in.ReadU16LE("hot key");
  // Completes the header: 4 + 16 + 4 + 4 + 24 + 4 + 4 + 4 + 2 + 10 = 76 bytes, or 0x4C.
  in.Take(10, "reserved fields");

  if (file.flags & 0x01) file.idList = ParseIdList(in);
  // Flag 0x100 overrides 0x02: linkInfo then stays empty although the flag for it is set.
  if ((file.flags & 0x02) && !(file.flags & 0x100)) file.linkInfo = ParseLinkInfo(in);
  const bool unicode = (file.flags & 0x80) != 0;
  if (file.flags & 0x04) file.name = ReadText(in, unicode);
  if (file.flags & 0x08) file.relativePath = ReadText(in, unicode);
  if (file.flags & 0x10) file.workingDir = ReadText(in, unicode);
  if (file.flags & 0x20) file.arguments = ReadText(in, unicode);
  if (file.flags & 0x40) file.iconLocation = ReadText(in, unicode);

  // With fewer than four bytes left there is no terminal block, and the leftovers count as
  // trailing bytes.
  while (in.Remaining() >= 4) {
    const std::uint32_t blockSize = in.ReadU32LE("extra block size");
    if (blockSize < 4) {
      file.hasTerminalBlock = true;
      break;
    }
    if (blockSize < 8) throw LinkFormatError("extra block smaller than its header");
    // The size includes its own field: a block of 12 leaves 8 bytes here, the signature first.
    const std::string_view block = in.Take(blockSize - 4, "extra block");
    file.extraBlocks.push_back(U32At(block, 0, "extra block signature"));
  }
  file.trailingBytes = in.Remaining();
  return file;
}

std::u16string IdListPath(const std::vector<LinkIdItem>& items) {
  std::u16string path;
  for (const LinkIdItem& item : items) {
    if ((item.type & 0x70) == 0x20) {
      path += Widened(item.primaryName);
    } else if ((item.type & 0x70) == 0x30) {
      // A volume name "C:\" already ends in a separator, so "tools" and "show.exe" give
      // C:\tools\show.exe. A list that starts with a file entry gives a relative path.
      if (!path.empty() && path.back() != u'\\') path.push_back(u'\\');
      path += item.longName ? *item.longName : Widened(item.primaryName);
    }
  }
  return path;
}

std::optional<std::u16string> TargetWithoutLinkInfo(std::string_view bytes) {
  try {
    const LinkFile file = ParseLinkFile(bytes);
    // The flag is tested as well, since linkInfo can be empty while 0x02 is set (see flag 0x100 in
    // ParseLinkFile).
    if (file.linkInfo || (file.flags & 0x02) != 0 || !file.idList) return std::nullopt;
    return IdListPath(*file.idList);
  } catch (const LinkFormatError&) {
    return std::nullopt;
  }
}

std::u16string WithoutTrailingNul(std::u16string text) {
  // Removes one NUL at most; a second would stay and show up in a comparison.
  if (!text.empty() && text.back() == u'\0') text.pop_back();
  return text;
}

}  // namespace testsupport
