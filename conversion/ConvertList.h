#pragma once
// One conversion run: a list file in, one folder per group and one shortcut per
// item out, beside the executable.

#include <cstdint>
#include <functional>
#include <string>

#include "shortcut/MakeShortcut.h"

// Which item field is tried first for a shortcut's file name.
enum class TNamePreference {
  DescriptionFirst,  // the default
  NameFirst,
};

// One shortcut to write: the parameters of MakeShortcut, in its order.
struct TShortcutSpec {
  std::string Target;
  std::string LinkFolder;
  std::string Arguments;
  std::string WorkDir;
  std::string IconFile;
  std::int32_t IconIndex = 0;
  bool HasIcon = false;
  std::string LinkName;
  std::int32_t ShowMode = 0;
};

// Where a run writes and how it writes shortcuts. The program uses
// DefaultConversionEnvironment(); tests point the run at a folder of their own.
struct TConversionEnvironment {
  std::string OutputRoot;           // ANSI; a drive's root keeps its "\"
  ShellLinkFactory CreateShellLink;  // the platform's shell link objects by default
  // Told how far the run is in the list file (bytes behind the reader, file
  // size) after each group and item and as the reader reads on; may be empty.
  // The window uses it to show progress and to keep itself painted.
  std::function<void(std::int64_t bytesRead, std::int64_t fileBytes)> Progress;
};

// The output root is the folder of the running executable.
TConversionEnvironment DefaultConversionEnvironment();

// Runs one conversion of the list file `listPath` (ANSI). Errors from the
// reader and from the creation of shell link objects end the run and reach
// the caller; what was written before stays.
void ConvertList(const std::string& listPath, TNamePreference preference);
void ConvertList(const std::string& listPath, TNamePreference preference, const TConversionEnvironment& environment);
