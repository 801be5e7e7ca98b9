#include "linkfile/ShellLinkFile.h"

#include <algorithm>
#include <array>
#include <bit>
#include <limits>
#include <utility>
#include <vector>

// Layout written (all numbers little-endian; offsets in hexadecimal):
//
// Header, 0x4C bytes
//   00  4   header size 0x4C
//   04  16  CLSID_ShellLink {00021401-0000-0000-C000-000000000046}
//   14  4   link flags: 0x01 ID list, 0x02 LinkInfo, 0x10 working folder,
//           0x20 arguments, 0x40 icon location, 0x80 Unicode strings
//   18  4   target attributes 0     1C  24  three target times 0
//   34  4   target size 0           38  4   icon index (signed)
//   3C  4   show command (1, 3, 7)  40  2   hot key 0;  42  10  reserved 0
//
// ID list (flag 0x01), only for a drive path "X:\..."
//   u16 size of the items plus the terminator
//   root item   14 00 1F 50 + CLSID of My Computer {20D04FE0-3AEA-1069-A2D8-08002B30309D}
//   volume item 19 00 2F "X:\" (upper-case letter) + 19 zero bytes
//   per path component, one file-entry item:
//     +0  2   item size           +2  1   0x31 folder / 0x32 file    +3  1  0
//     +4  4   size 0              +8  4   FAT date and time 0
//     +C  2   attributes (0x10 for a folder, 0 for a file)
//     +E  n   the component's ANSI bytes, NUL, padded to an even length
//     then the extension block, version 3:
//       +0  2  block size         +2  2  version 3      +4  4  0xBEEF0004
//       +8  8  two FAT times 0    +10 2  long-name offset 0x14
//       +12 2  localised-name size 0
//       +14    the long name in UTF-16, NUL-terminated
//       last 2 the block's offset from the item's start
//     Every component but the last is a folder; the last one is a folder too
//     when the path ends in "\" (so "C:\Tools\" is typed as the folder it
//     names). A drive root "X:\" has the root and volume items only.
//   u16 0 terminator
//
// LinkInfo (flag 0x02), for every target that is not empty
//   00  4   size                  04  4   header size 0x1C    08  4  flags 1 (volume and local path)
//   0C  4   volume offset 0x1C    10  4   local path offset   14  4  network offset 0
//   18  4   suffix offset
//   1C      VolumeID: size 0x11, drive type, serial 0, label offset 0x10, label ""
//           (drive type 3, fixed, for a path that starts "X:\"; 1, no root
//           folder, otherwise)
//           local base path: the target's ANSI bytes as given, NUL
//           common path suffix: "" (one NUL)
//
// StringData, UTF-16LE, each a u16 count of code units and the units, no NUL;
// in this order and only when not empty: working folder, arguments, icon file.
//
// Extra data: the terminal block, u32 0.
//
// Targets that are not drive paths:
// - UNC "\\server\share\...": no ID list; LinkInfo with drive type 1 and the
//   whole UNC path as the local base path. The shell link object under Wine
//   writes the same, and its loader reads the target only from the local base
//   path, so the network-share form that Windows writes would read back empty.
// - A bare name ("notepad.exe"), a relative or drive-relative path, a URL, a
//   path with a "." or ".." component: no ID list (this writer cannot resolve
//   them into the items of a real folder); LinkInfo as for UNC, so the target
//   reads back exactly as it was given. Windows' own object resolves a bare
//   name through the search path instead; this writer does not search.
// - An empty target: neither ID list nor LinkInfo, so it reads back empty.
// A target in double quotes at both ends is stored without them, as the shell
// link object stores it. An ID list that would not fit its 16-bit size field
// (a path of tens of thousands of characters) is left out; LinkInfo still
// carries the path.

namespace linkfile {

namespace {

constexpr std::uint32_t kHasIdList = 0x01;
constexpr std::uint32_t kHasLinkInfo = 0x02;
constexpr std::uint32_t kHasWorkingDir = 0x10;
constexpr std::uint32_t kHasArguments = 0x20;
constexpr std::uint32_t kHasIconLocation = 0x40;
constexpr std::uint32_t kIsUnicode = 0x80;

constexpr std::uint32_t kDriveNoRootDir = 1;
constexpr std::uint32_t kDriveFixed = 3;

constexpr std::array<unsigned char, 16> kShellLinkClsid = {0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                                           0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};
constexpr std::array<unsigned char, 16> kMyComputerClsid = {0xE0, 0x4F, 0xD0, 0x20, 0xEA, 0x3A, 0x69, 0x10,
                                                            0xA2, 0xD8, 0x08, 0x00, 0x2B, 0x30, 0x30, 0x9D};

class ByteWriter {
 public:
  // Room for the whole file: one allocation, not a growing series.
  explicit ByteWriter(std::size_t capacity) { bytes_.reserve(capacity); }
  void U8(unsigned value) { bytes_.push_back(static_cast<char>(value & 0xFF)); }
  void U16LE(std::size_t value) {
    const char bytes[2] = {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)};
    bytes_.append(bytes, sizeof bytes);
  }
  void U32LE(std::uint32_t value) {
    const char bytes[4] = {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF),
                           static_cast<char>((value >> 16) & 0xFF), static_cast<char>((value >> 24) & 0xFF)};
    bytes_.append(bytes, sizeof bytes);
  }
  void Zeros(std::size_t count) { bytes_.append(count, '\0'); }
  void Bytes(std::string_view data) { bytes_.append(data); }
  template <std::size_t N>
  void Bytes(const std::array<unsigned char, N>& data) {
    bytes_.append(reinterpret_cast<const char*>(data.data()), N);
  }
  void Utf16(std::u16string_view text) {
    if constexpr (std::endian::native == std::endian::little) {
      bytes_.append(reinterpret_cast<const char*>(text.data()), 2 * text.size());
    } else {
      for (const char16_t unit : text) U16LE(unit);
    }
  }
  // Bytes below 0x80 as UTF-16LE units of the same codes, in a loop simple
  // enough for the compiler to run on vector registers.
  void WidenedAscii(std::string_view ascii) {
    const std::size_t at = bytes_.size();
    bytes_.resize(at + 2 * ascii.size());
    char* const out = bytes_.data() + at;
    const char* const in = ascii.data();
    const std::size_t count = ascii.size();
    for (std::size_t i = 0; i < count; ++i) {
      out[2 * i] = in[i];
      out[2 * i + 1] = '\0';
    }
  }
  void PatchU16LE(std::size_t at, std::size_t value) {
    bytes_[at] = static_cast<char>(value & 0xFF);
    bytes_[at + 1] = static_cast<char>((value >> 8) & 0xFF);
  }
  void PatchU32LE(std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes_[at + static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
  }
  void Truncate(std::size_t size) { bytes_.resize(size); }
  std::size_t Size() const { return bytes_.size(); }
  std::string& Data() { return bytes_; }

 private:
  std::string bytes_;
};

bool IsAscii(std::string_view text) {
  // No early exit: the loop stays simple enough to run on vector registers.
  unsigned char any = 0;
  for (const char byte : text) any |= static_cast<unsigned char>(byte);
  return any < 0x80;
}

// The text up to its first zero byte, and whether all of it is below 0x80:
// one pass, 64 bytes at a time on vector registers, for long arguments.
std::pair<std::string_view, bool> AsciiUpToZero(std::string_view text) {
  const auto* const bytes = reinterpret_cast<const unsigned char*>(text.data());
  constexpr std::size_t kStep = 64;
  std::size_t at = 0;
  unsigned char any = 0;
  for (; text.size() - at >= kStep; at += kStep) {
    unsigned char stepAny = 0;
    unsigned char stepLeast = 0xFF;
    for (std::size_t i = 0; i < kStep; ++i) {
      stepAny |= bytes[at + i];
      stepLeast = std::min(stepLeast, bytes[at + i]);
    }
    if (stepLeast == 0) break;  // the zero lies in this step
    any |= stepAny;
  }
  for (; at < text.size() && bytes[at] != 0; ++at) any |= bytes[at];
  return {text.substr(0, at), any < 0x80};
}

// A text in the UTF-16 the file stores: kept as its ANSI bytes when the code
// page maps them to the same codes, converted otherwise.
class Utf16Text {
 public:
  // `maxUnits`: the text is cut there, never inside a surrogate pair.
  Utf16Text(std::string_view ansi, const AnsiCodePageFunctions& codePage, std::size_t maxUnits) {
    if (codePage.AsciiIsItself && IsAscii(ansi)) {
      ascii_ = ansi.substr(0, maxUnits);
      return;
    }
    Convert(ansi, codePage, maxUnits);
  }

  // The same for `text` up to its first zero byte, which the system would
  // take as its end.
  static Utf16Text UpToZero(std::string_view text, const AnsiCodePageFunctions& codePage, std::size_t maxUnits) {
    Utf16Text result;
    const auto [ansi, ascii] = AsciiUpToZero(text);
    if (codePage.AsciiIsItself && ascii) {
      result.ascii_ = ansi.substr(0, maxUnits);
    } else {
      result.Convert(ansi, codePage, maxUnits);
    }
    return result;
  }

  std::size_t Units() const { return isConverted_ ? converted_.size() : ascii_.size(); }
  bool Empty() const { return Units() == 0; }
  void WriteTo(ByteWriter& out) const {
    if (isConverted_) {
      out.Utf16(converted_);
    } else {
      out.WidenedAscii(ascii_);
    }
  }

 private:
  Utf16Text() = default;

  void Convert(std::string_view ansi, const AnsiCodePageFunctions& codePage, std::size_t maxUnits) {
    converted_ = codePage.ToUtf16(ansi);
    isConverted_ = true;
    if (converted_.size() > maxUnits) {
      std::size_t keep = maxUnits;
      if (keep > 0 && converted_[keep - 1] >= 0xD800 && converted_[keep - 1] <= 0xDBFF) --keep;
      converted_.resize(keep);
    }
  }

  std::string_view ascii_;
  std::u16string converted_;
  bool isConverted_ = false;
};

std::string_view UpToZero(std::string_view text) { return text.substr(0, text.find('\0')); }

// A CP932 second byte may be 0x5C, so separators are found by stepping over
// whole double-byte characters rather than by searching for the byte.
struct Component {
  std::string_view ansi;
  bool isFolder = false;
};

enum class TargetForm { Empty, DrivePath, Other };

struct Target {
  TargetForm form = TargetForm::Empty;
  std::string_view ansi;
  bool onDrive = false;  // starts with "X:\"
  char driveLetter = 0;
  std::vector<Component> components;
};

bool IsSeparator(char byte) { return byte == '\\' || byte == '/'; }

bool IsAsciiLetter(char byte) { return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z'); }

// A byte below 0x80 that stands for itself is a character of its own.
bool IsLeadByte(unsigned char byte, const AnsiCodePageFunctions& codePage) {
  return (byte >= 0x80 || !codePage.AsciiIsItself) && codePage.IsLeadByte(byte);
}

Target Classify(std::string_view path, const AnsiCodePageFunctions& codePage) {
  if (path.size() >= 2 && path.front() == '"' && path.back() == '"') path = path.substr(1, path.size() - 2);
  Target target;
  target.ansi = path;
  if (path.empty()) return target;
  target.form = TargetForm::Other;
  if (path.size() < 3 || !IsAsciiLetter(path[0]) || path[1] != ':' || !IsSeparator(path[2])) return target;
  target.onDrive = true;

  std::vector<Component> components;
  std::size_t start = 3;
  std::size_t i = 3;
  while (i < path.size()) {
    if (IsSeparator(path[i])) {
      if (i > start) components.push_back({path.substr(start, i - start), true});
      start = ++i;
    } else if (IsLeadByte(static_cast<unsigned char>(path[i]), codePage) && i + 1 < path.size()) {
      i += 2;
    } else {
      ++i;
    }
  }
  if (i > start) components.push_back({path.substr(start, i - start), false});
  for (const Component& component : components) {
    if (component.ansi == "." || component.ansi == "..") return target;
  }
  target.form = TargetForm::DrivePath;
  target.driveLetter = static_cast<char>(path[0] >= 'a' ? path[0] - ('a' - 'A') : path[0]);
  target.components = std::move(components);
  return target;
}

void WriteFileEntryItem(ByteWriter& out, const Component& component, const AnsiCodePageFunctions& codePage) {
  const Utf16Text longName(component.ansi, codePage, std::numeric_limits<std::size_t>::max());
  const std::size_t nameBytes = (component.ansi.size() + 2) & ~std::size_t{1};  // NUL, then even
  const std::size_t blockBytes = 0x14 + 2 * (longName.Units() + 1) + 2;
  const std::size_t blockOffset = 0x0E + nameBytes;
  out.U16LE(blockOffset + blockBytes);
  out.U8(component.isFolder ? 0x31 : 0x32);
  out.U8(0);
  out.U32LE(0);  // size
  out.U32LE(0);  // FAT date and time
  out.U16LE(component.isFolder ? 0x10 : 0x00);
  out.Bytes(component.ansi);
  out.Zeros(nameBytes - component.ansi.size());
  out.U16LE(blockBytes);
  out.U16LE(3);
  out.U32LE(0xBEEF0004);
  out.U32LE(0);  // creation time
  out.U32LE(0);  // access time
  out.U16LE(0x14);
  out.U16LE(0);
  longName.WriteTo(out);
  out.U16LE(0);
  out.U16LE(blockOffset);
}

// Room for the ID list of `target` when each component's long name has no
// more UTF-16 units than it has bytes (so in CP932): the size field, the root
// and volume items, each file entry and the terminator.
std::size_t IdListBytesHint(const Target& target) {
  std::size_t bytes = 2 + 0x14 + 0x19 + 2;
  for (const Component& component : target.components) bytes += 0x2A + 3 * component.ansi.size();
  return bytes;
}

// The size field, the items and the terminator, written where `out` ends;
// false, with `out` as it was, when they do not fit the size field.
bool WriteIdList(ByteWriter& out, const Target& target, const AnsiCodePageFunctions& codePage) {
  const std::size_t sizeField = out.Size();
  const auto fail = [&] {
    out.Truncate(sizeField);
    return false;
  };
  out.U16LE(0);  // the size, once known
  out.U16LE(0x14);
  out.U8(0x1F);
  out.U8(0x50);
  out.Bytes(kMyComputerClsid);
  out.U16LE(0x19);
  out.U8(0x2F);
  out.U8(static_cast<unsigned char>(target.driveLetter));
  out.Bytes(":\\");
  out.Zeros(19);
  for (const Component& component : target.components) {
    // A component this long could not be counted by its 16-bit item size.
    if (component.ansi.size() > 0xFFFF) return fail();
    WriteFileEntryItem(out, component, codePage);
    if (out.Size() - (sizeField + 2) > 0xFFFF) return fail();
  }
  out.U16LE(0);
  const std::size_t listBytes = out.Size() - (sizeField + 2);
  if (listBytes > 0xFFFF) return fail();
  out.PatchU16LE(sizeField, listBytes);
  return true;
}

constexpr std::uint32_t kLinkInfoHeaderBytes = 0x1C;
constexpr std::uint32_t kVolumeIdBytes = 0x11;

// The header, the VolumeID, the path and its NUL, the empty suffix.
std::size_t LinkInfoBytes(const Target& target) {
  return kLinkInfoHeaderBytes + kVolumeIdBytes + target.ansi.size() + 2;
}

void WriteLinkInfo(ByteWriter& out, const Target& target) {
  const auto pathBytes = static_cast<std::uint32_t>(target.ansi.size() + 1);
  const std::uint32_t pathOffset = kLinkInfoHeaderBytes + kVolumeIdBytes;
  const std::uint32_t suffixOffset = pathOffset + pathBytes;
  out.U32LE(suffixOffset + 1);
  out.U32LE(kLinkInfoHeaderBytes);
  out.U32LE(1);
  out.U32LE(kLinkInfoHeaderBytes);
  out.U32LE(pathOffset);
  out.U32LE(0);
  out.U32LE(suffixOffset);
  out.U32LE(kVolumeIdBytes);
  out.U32LE(target.onDrive ? kDriveFixed : kDriveNoRootDir);
  out.U32LE(0);     // serial number
  out.U32LE(0x10);  // label offset: an ANSI label follows
  out.U8(0);        // empty label
  out.Bytes(target.ansi);
  out.U8(0);
  out.U8(0);  // empty suffix
}

}  // namespace

std::string SerializeShellLink(const ShellLinkProperties& properties, const AnsiCodePageFunctions& codePage) {
  const Target target = Classify(UpToZero(properties.Path), codePage);
  const Utf16Text workingDir = Utf16Text::UpToZero(properties.WorkingDirectory, codePage, kMaxLinkTextUnits);
  const Utf16Text arguments = Utf16Text::UpToZero(properties.Arguments, codePage, kMaxLinkTextUnits);
  const Utf16Text iconFile = Utf16Text::UpToZero(properties.IconFile, codePage, kMaxLinkTextUnits);
  const Utf16Text* const texts[] = {&workingDir, &arguments, &iconFile};

  // The ID list's flag is set once the list is known to fit.
  std::uint32_t flags = kIsUnicode;
  if (target.form != TargetForm::Empty) flags |= kHasLinkInfo;
  if (!workingDir.Empty()) flags |= kHasWorkingDir;
  if (!arguments.Empty()) flags |= kHasArguments;
  if (!iconFile.Empty()) flags |= kHasIconLocation;

  // The whole file's size, so that long texts are not copied on the way.
  constexpr std::size_t kFlagsOffset = 0x14;
  std::size_t fileBytes = 0x4C + 4;
  if (target.form == TargetForm::DrivePath) fileBytes += IdListBytesHint(target);
  if (target.form != TargetForm::Empty) fileBytes += LinkInfoBytes(target);
  for (const Utf16Text* text : texts) fileBytes += text->Empty() ? 0 : 2 + 2 * text->Units();

  ByteWriter out(fileBytes);
  out.U32LE(0x4C);
  out.Bytes(kShellLinkClsid);
  out.U32LE(flags);
  out.U32LE(0);   // attributes
  out.Zeros(24);  // creation, access and write times
  out.U32LE(0);   // size
  out.U32LE(static_cast<std::uint32_t>(properties.IconIndex));
  out.U32LE(properties.ShowCommand);
  out.U16LE(0);   // hot key
  out.Zeros(10);  // reserved
  if (target.form == TargetForm::DrivePath && WriteIdList(out, target, codePage)) {
    out.PatchU32LE(kFlagsOffset, flags | kHasIdList);
  }
  if (target.form != TargetForm::Empty) WriteLinkInfo(out, target);
  for (const Utf16Text* text : texts) {
    if (text->Empty()) continue;
    out.U16LE(text->Units());
    text->WriteTo(out);
  }
  out.U32LE(0);  // terminal block
  return std::move(out.Data());
}

}  // namespace linkfile
