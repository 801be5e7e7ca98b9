#pragma once
// What a conversion run's folders and shortcuts are called: the output root,
// each shortcut's whole file name (the base name chosen from the item, cut at
// a zero byte, made safe, cut to fit ".lnk" and a number, numbered where the
// run has given it already) and safe folder names. List texts are bytes of the
// run's code page (Shift-JIS, or the system's own where the user chose it):
// "\" is a separator only where it is not the second byte of a double-byte
// character of that code page. `codePage` is the run's, always given.

#include <map>
#include <set>
#include <string>
#include <string_view>

#include "listfile/ListReader.h"
#include "platform/Platform.h"
#include "text/Text.h"

// Which item field is tried first for a shortcut's file name.
enum class TNamePreference {
  DescriptionFirst,  // the default
  NameFirst,
};

// The folder part of the program path `path`: everything before its last "\"
// or ":", keeping that "\" only where it follows ":" or another "\" (a drive's
// root: C:\), and keeping a ":" (C:x.exe gives C:). Empty when `path` has
// neither. UTF-16, so no second byte can pass for a separator.
std::u16string FolderPart(std::u16string_view path);

// What follows the last "\" or ":" of `path`; the whole of `path` without them.
text::AnsiView FileNamePart(text::AnsiView path, unsigned codePage);

// `fileName` without the part from its last "." on; unchanged without a ".".
text::AnsiView WithoutExtension(text::AnsiView fileName);

// The shortcut's base name: the first non-empty of the two name fields in the
// order of `preference`, else the file-name part of the item's path without
// its extension. A text of blanks counts as a name; empty means zero bytes.
text::AnsiText ChooseBaseName(const TItemRecord& item, TNamePreference preference,
                              unsigned codePage);

// The longest file or folder name Windows takes, in UTF-16 units.
inline constexpr std::size_t kMaxNameUnits = 255;

// `name` made into one folder name that Windows makes as it is and that stays
// where it is put: cut at its first zero byte (the system would stop reading
// there anyway); every character a file name cannot hold (< > : " / \ | ? *
// and the control bytes 1 to 31, each where it is a character of its own, so
// 表 and ソ keep their 0x5C second byte) and every lead byte without its second
// byte replaced by "_"; a device name of Windows (NUL, COM1.x, ...) gets a "_"
// in front; cut to kMaxNameUnits, never inside a double-byte character; then
// trailing dots and spaces replaced by "_", since Windows would drop them and
// make another folder than the one the shortcuts are saved into (this also
// turns "." and ".." into "_" and "__"). Everything else stays as it is.
text::AnsiText SafeFolderName(text::AnsiView name, unsigned codePage);

// `name` made into a shortcut's base name by the same rules, except that dots
// and blanks stay as they are: ".lnk" always follows, so "..", "   " and "Ver."
// give the sound names "...lnk", "   .lnk" and "Ver..lnk". Cut to at most
// `maxUnits` UTF-16 units, never inside a double-byte character.
text::AnsiText SafeBaseName(text::AnsiView name, std::size_t maxUnits, unsigned codePage);

// The file names of one run's shortcuts, folder by folder, so that no shortcut
// of the run overwrites another. Numbers come from the list alone, never from
// what is on disk, so a second run over the same list gives the same names.
class TShortcutNames {
 public:
  // `codePage`: the run's, in which the names are split, compared and made safe.
  TShortcutNames(TNamePreference preference, unsigned codePage)
      : preference_(preference), codePage_(codePage) {}

  // Enters the folder of the group `groupName`, whose names NameFor gives
  // from now on: the group's name made safe (SafeFolderName), in UTF-16, the
  // folder's name as the run makes it. Groups whose folder names Windows
  // takes for the same share its names.
  std::u16string EnterGroup(text::AnsiView groupName);

  // The file name of `item`'s shortcut in the folder entered last (the reader
  // yields a group before its items): its base name (ChooseBaseName) made
  // safe (SafeBaseName) with room for ".lnk", then ".lnk"; where the run has
  // given that name in the folder already (compared as Windows compares file
  // names), the base, cut shorter where the number needs the room, then
  // " (N)" and ".lnk", with the lowest N from 2 that the run has not given
  // there. At most kMaxNameUnits UTF-16 units, and never a zero byte.
  text::AnsiText NameFor(const TItemRecord& item);

 private:
  // Orders names as Windows tells them apart: without regard to case.
  struct FileNameLess {
    bool operator()(const std::u16string& a, const std::u16string& b) const;
  };
  struct Folder {
    std::set<std::u16string, FileNameLess> taken;
    // By the plain name: where the next number is to be looked for, so that
    // many shortcuts of one name cost one step each, not one step per
    // shortcut before them.
    std::map<std::u16string, int, FileNameLess> nextNumber;
  };

  TNamePreference preference_;
  unsigned codePage_;
  std::map<std::u16string, Folder, FileNameLess> folders_;
  Folder* folder_ = nullptr;  // nodes of a std::map stay where they are
};
