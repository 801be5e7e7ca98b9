#pragma once
// One conversion run: a list file in, one folder per group and one shortcut per
// item out, beside the executable.

#include <cstdint>
#include <functional>
#include <string>

#include "errors/Error.h"
#include "listfile/ListReader.h"
#include "shortcut/MakeShortcut.h"

// Which item field is tried first for a shortcut's file name.
enum class TNamePreference {
  DescriptionFirst,  // the default
  NameFirst,
};

// Where a run writes and how it writes shortcuts. The program uses
// DefaultConversionEnvironment(); tests point the run at a folder of their own.
struct TConversionEnvironment {
  std::u16string OutputRoot;        // a drive's root keeps its "\"
  ShellLinkFactory CreateShellLink;  // the platform's shell link objects by default
  // Told how far the run is in the list file (bytes behind the reader, file
  // size) after each group and item and as the reader reads on; may be empty.
  // The window uses it to show progress and to keep itself painted.
  std::function<void(std::int64_t bytesRead, std::int64_t fileBytes)> Progress;
};

// The output root is the folder of the running executable.
TConversionEnvironment DefaultConversionEnvironment();

// Shortcuts that a run could not save (a folder that could not be made, a
// full disk, a file in the way). Raised when the run ends, after everything
// that could be written was written. When a damaged list ended the run, the
// message says that first, then this.
class UnsavedShortcutsError : public errors::Error {
 public:
  UnsavedShortcutsError(int count, const std::u16string& firstPath);
  // Both in one message: `endedBy` (the list's format error), then the count.
  UnsavedShortcutsError(const errors::Error& endedBy, int count, const std::u16string& firstPath);
  int Count() const noexcept { return count_; }

 private:
  int count_;
};

// Runs one conversion of the list file `listPath`. Errors from the reader and
// from the creation of shell link objects end the run and reach the caller;
// what was written before stays. Shortcuts that could not be saved are
// reported at the end (UnsavedShortcutsError). Two shortcuts of one run that
// would have the same path (compared as Windows compares file names) are
// told apart by " (2)", " (3)", ... before ".lnk", in list order.
void ConvertList(const std::u16string& listPath, TNamePreference preference);
void ConvertList(const std::u16string& listPath, TNamePreference preference,
                 const TConversionEnvironment& environment);

// What of `item` its shortcut carries: target, arguments, working folder,
// icon and show mode, copied into `shortcut` (its storage reused). The
// shortcut's folder and name are the run's to choose.
void TakeItemFields(const TItemRecord& item, TShortcutSpec& shortcut);
