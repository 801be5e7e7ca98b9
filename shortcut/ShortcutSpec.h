#pragma once
// What one shortcut is made of: built by the conversion run for each item and
// handed whole to MakeShortcut.

#include <cstdint>
#include <string>

#include "text/Text.h"

// The parameters of MakeShortcut, in its order. Texts are the list's bytes
// (in the run's code page) but for the folder, a program path in UTF-16 (the output root may hold
// characters the ANSI code page lacks).
struct TShortcutSpec {
  text::AnsiText Target;
  std::u16string LinkFolder;
  text::AnsiText Arguments;
  text::AnsiText WorkDir;
  text::AnsiText IconFile;
  std::int32_t IconIndex = 0;
  bool HasIcon = false;
  text::AnsiText LinkName;  // the file name, ".lnk" included
  std::int32_t ShowMode = 0;
};
