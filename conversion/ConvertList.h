#pragma once
// One conversion run: a list file in, one folder per group and one shortcut per
// item out, beside the executable.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "conversion/FileNames.h"
#include "errors/Error.h"
#include "platform/Platform.h"
#include "shortcut/MakeShortcut.h"

// Where a run writes and how it writes shortcuts. The program uses
// DefaultConversionEnvironment(codePage); tests point the run at a folder of
// their own. The code page is always given: a run never guesses it.
struct TConversionEnvironment {
  TConversionEnvironment(std::u16string outputRoot, ShellLinkFactory createShellLink, unsigned codePage,
                         std::function<void(std::int64_t, std::int64_t)> progress = {})
      : OutputRoot(std::move(outputRoot)),
        CreateShellLink(std::move(createShellLink)),
        Progress(std::move(progress)),
        CodePage(codePage) {}

  std::u16string OutputRoot;        // a drive's root keeps its "\"
  ShellLinkFactory CreateShellLink;  // platform::CreateShellLink in the program
  // Told how far the run is in the list file (bytes decoded, file size)
  // after each group and item and at the end; may be empty. The window uses
  // it to show progress, to keep itself painted and to hear a close request,
  // which it raises as an exception that ends the run between two items: a
  // stop, anything thrown that is no std::exception. A stop goes on to the
  // caller as it is, unless shortcuts could not be saved before it: then the
  // run raises their report (UnsavedShortcutsError) in its place, as at its
  // end, and the caller, which asked for the stop, knows it stopped.
  std::function<void(std::int64_t bytesRead, std::int64_t fileBytes)> Progress;
  // The code page of the list's texts, for every name of the run and for its
  // shell link objects: the system's ANSI code page, or platform::kShiftJis
  // where the user chose it on a system whose code page is another.
  unsigned CodePage;
};

// The output root is the folder of the running executable, the shell link
// objects the platform's; the texts are in `codePage`.
TConversionEnvironment DefaultConversionEnvironment(unsigned codePage);

// The run's report of shortcuts it could not save.
using errors::UnsavedShortcutsError;

// Runs one conversion of the list file `listPath`. Errors from the reader and
// from the creation of shell link objects end the run and reach the caller;
// what was written before stays. Shortcuts that could not be saved (a folder
// that could not be made, a full disk, a file in the way) are reported when
// the run ends, after everything that could be written was written
// (UnsavedShortcutsError; when a damaged list ended the run, the one message
// says that first, then this). Each shortcut's file name is TShortcutNames'.
// A temporary file that another program held past its save's retries is
// removed when the run ends, however it ends (platform::SaveRun).
void ConvertList(const std::u16string& listPath, TNamePreference preference,
                 const TConversionEnvironment& environment);
// The same run over a list read already (LoadListFile), which stays held
// while it runs: the run converts exactly the bytes that were read, so a
// question asked about them before it (PreviewCodePages) shows what it writes.
void ConvertList(const TListFile& list, TNamePreference preference, const TConversionEnvironment& environment);
