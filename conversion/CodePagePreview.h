#pragma once
// Whether reading a list as Shift-JIS or by the system's code page changes
// what a run writes, and some of what it would write each way: what the user
// sees when asked, on a system whose code page is not Shift-JIS, how the
// list is to be read.

#include <cstddef>
#include <string>
#include <vector>

#include "conversion/FileNames.h"
#include "listfile/ListReader.h"

// One text of the run as the two readings give it.
struct TReadBothWays {
  std::u16string AsShiftJis;
  std::u16string AsSystem;
};

// The most names a preview holds.
inline constexpr std::size_t kPreviewNames = 3;

struct TCodePagePreview {
  // Whether any text the reader yields (a group name, any field of any
  // item) reads as another text by the one code page than by the other:
  // only then does the choice change anything.
  bool Differs = false;
  // Up to kPreviewNames shortcuts that would be saved under other names,
  // each as "folder\name.lnk" (the group's folder and the shortcut's file
  // name, by the run's own name rules), in list order. Where no shortcut's
  // name differs but a text does, the one first such text: a folder of a
  // group without items, or an item's target, arguments, working folder,
  // icon file, name or description. Empty when nothing differs.
  std::vector<TReadBothWays> Names;
};

// Compares the texts of `list` read as Shift-JIS (platform::kShiftJis) with
// the same texts read by `systemCodePage`, naming shortcuts by `preference`
// as the run would. On a damaged list, what lies before the damage (the run
// writes that too); the run reports the damage. The scan ends once it holds
// all it can show. Throws errors::OutOfMemoryError.
TCodePagePreview PreviewCodePages(const TListFile& list, TNamePreference preference, unsigned systemCodePage);
