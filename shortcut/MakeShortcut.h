#pragma once
// Writes one Windows shortcut through a shell link object.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/Platform.h"
#include "shortcut/ShortcutSpec.h"

// Makes the shell link object for one shortcut whose texts are bytes of the
// given code page.
using ShellLinkFactory = std::function<std::unique_ptr<platform::ShellLink>(unsigned codePage)>;

// Writes the shortcut `LinkFolder` + "\" + `LinkName` to `Target`; true when
// it was saved. Texts are bytes of the run's code page (the ANSI code page,
// or Shift-JIS where the user chose it), but for `LinkFolder`, a program path
// in UTF-16 (the output root may hold characters the code page lacks). The object
// takes each ANSI text up to its first zero byte; `LinkName` is the whole file
// name as the run gave it (".lnk" included) and is joined as it is. Throws
// only when the shell link object cannot be created (errors::ComError,
// errors::InterfaceNotSupportedError); a failed save writes nothing and
// leaves an earlier shortcut as it was. The texts are read by the system's
// code page, and a temporary file that another program holds past the save's
// retries is removed before this returns, or left for a later run's sweep.
bool MakeShortcut(const text::AnsiText& Target, const std::u16string& LinkFolder, const text::AnsiText& Arguments,
                  const text::AnsiText& WorkDir, const text::AnsiText& IconFile, std::int32_t IconIndex, bool HasIcon,
                  const text::AnsiText& LinkName, std::int32_t ShowMode);

// The same with the shell link objects taken from `factory`, for texts of
// `codePage` (the run's): the object is made for it, and `LinkName` is
// turned into UTF-16 by it. The save shares `run` with the run's others.
bool MakeShortcut(const ShellLinkFactory& factory, const text::AnsiText& Target, const std::u16string& LinkFolder,
                  const text::AnsiText& Arguments, const text::AnsiText& WorkDir, const text::AnsiText& IconFile,
                  std::int32_t IconIndex, bool HasIcon, const text::AnsiText& LinkName, std::int32_t ShowMode,
                  unsigned codePage, platform::SaveRun& run);

// The same for one whole `shortcut`, the form in which the run hands its shortcuts on.
bool MakeShortcut(const ShellLinkFactory& factory, const TShortcutSpec& shortcut, unsigned codePage,
                  platform::SaveRun& run);
