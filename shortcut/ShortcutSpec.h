#pragma once
// What one shortcut is made of: built by the conversion run for each item and
// handed whole to MakeShortcut.

#include <cstdint>
#include <string>

// The parameters of MakeShortcut, in its order. Texts are ANSI bytes but for
// the folder, a program path in UTF-16 (the output root may hold characters
// the ANSI code page lacks).
struct TShortcutSpec {
  std::string Target;
  std::u16string LinkFolder;
  std::string Arguments;
  std::string WorkDir;
  std::string IconFile;
  std::int32_t IconIndex = 0;
  bool HasIcon = false;
  std::string LinkName;
  std::int32_t ShowMode = 0;
};
