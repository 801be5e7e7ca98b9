#pragma once
// Writes one Windows shortcut through a shell link object.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/Platform.h"
#include "shortcut/ShortcutSpec.h"

// Makes the shell link object for one shortcut; the default is the platform's.
using ShellLinkFactory = std::function<std::unique_ptr<platform::ShellLink>()>;

// Writes the shortcut `LinkFolder` + "\" + `LinkName` to `Target`; true when
// it was saved. Texts are ANSI and handed on up to their first zero byte, but
// for `LinkFolder`, a program path in UTF-16 (the output root may hold
// characters the ANSI code page lacks). Throws only when the shell link object
// cannot be created (errors::ComError, errors::InterfaceNotSupportedError);
// a failed save writes nothing and leaves an earlier shortcut as it was.
bool MakeShortcut(const std::string& Target, const std::u16string& LinkFolder, const std::string& Arguments,
                  const std::string& WorkDir, const std::string& IconFile, std::int32_t IconIndex, bool HasIcon,
                  const std::string& LinkName, std::int32_t ShowMode);

// The same with the shell link objects taken from `factory`.
bool MakeShortcut(const ShellLinkFactory& factory, const std::string& Target, const std::u16string& LinkFolder,
                  const std::string& Arguments, const std::string& WorkDir, const std::string& IconFile,
                  std::int32_t IconIndex, bool HasIcon, const std::string& LinkName, std::int32_t ShowMode);

// The same for one whole `shortcut`, the form in which the run hands its shortcuts on.
bool MakeShortcut(const ShellLinkFactory& factory, const TShortcutSpec& shortcut);
