#pragma once
// A small reader of .lnk file bytes for the tests, written apart from the
// program's writer so that it checks the layout rather than repeating it.
// Every length is checked against what remains; a file that breaks a rule
// raises LinkFormatError.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

class LinkFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One item of the ID list.
struct LinkIdItem {
  std::uint8_t type = 0;   // class type byte: 0x1F root, 0x2x volume, 0x31/0x32 folder/file
  std::string data;        // the bytes after the size field
  std::uint8_t sortIndex = 0;   // root items: the byte after the type
  std::string primaryName;      // volume items: "C:\"; file entries: the ANSI name
  std::uint16_t attributes = 0; // file entries
  // File entries: the long name from the extension block, when it has one:
  // Windows' 0xBEEF0004 block (extensionVersion 3 and later) or Wine's own,
  // which has no signature (extensionVersion 0).
  std::optional<std::u16string> longName;
  std::uint16_t extensionVersion = 0;
};

struct LinkInfoData {
  std::uint32_t headerSize = 0;
  std::uint32_t flags = 0;
  std::uint32_t driveType = 0;
  std::uint32_t driveSerial = 0;
  std::string volumeLabel;
  std::string localBasePath;
  std::string commonPathSuffix;
};

struct LinkFile {
  std::uint32_t flags = 0;
  std::uint32_t fileAttributes = 0;
  std::uint32_t fileSize = 0;
  std::int32_t iconIndex = 0;
  std::uint32_t showCommand = 0;
  std::uint16_t hotKey = 0;
  bool timesAreZero = false;
  std::optional<std::vector<LinkIdItem>> idList;
  std::optional<LinkInfoData> linkInfo;
  // StringData as UTF-16 (ANSI strings are widened byte by byte), each with
  // its count as stored.
  struct Text {
    std::u16string value;
    std::uint16_t count = 0;
  };
  std::optional<Text> name, relativePath, workingDir, arguments, iconLocation;
  // Signatures of the extra-data blocks before the terminal block.
  std::vector<std::uint32_t> extraBlocks;
  bool hasTerminalBlock = false;
  std::size_t trailingBytes = 0;  // bytes after the terminal block
};

LinkFile ParseLinkFile(std::string_view bytes);

// The target the ID list names, as a shell resolves it without the LinkInfo:
// the volume's name (C:\ with its separator), then each file entry's long
// name (its primary name, widened byte by byte, where it has none), one
// separator between them.
// Items of other kinds (the root) add nothing.
std::u16string IdListPath(const std::vector<LinkIdItem>& items);

// For a file without a LinkInfo (the program takes out one that does not name
// the target), the target its ID list names (IdListPath), which is what the
// shell starts; nothing for a file with a LinkInfo, without an ID list, or
// that this reader cannot read. GetPath under Wine and lnkinfo read the
// target only from the LinkInfo.
std::optional<std::u16string> TargetWithoutLinkInfo(std::string_view bytes);

// A StringData text with any NUL at its end removed (some writers count one).
std::u16string WithoutTrailingNul(std::u16string text);

}  // namespace testsupport
