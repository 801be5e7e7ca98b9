#include "shortcut/MakeShortcut.h"

namespace {

// SW_SHOWMINNOACTIVE and SW_SHOWMAXIMIZED; any other mode keeps the object's
// default, a normal window.
constexpr int kShowMinimisedNotActive = 7;
constexpr int kShowMaximised = 3;

}  // namespace

bool MakeShortcut(const ShellLinkFactory& factory, const text::AnsiText& Target, const std::u16string& LinkFolder,
                  const text::AnsiText& Arguments, const text::AnsiText& WorkDir, const text::AnsiText& IconFile,
                  std::int32_t IconIndex, bool HasIcon, const text::AnsiText& LinkName, std::int32_t ShowMode,
                  unsigned codePage, platform::SaveRun& run) {
  // Released when this returns, also when a call below throws.
  const std::unique_ptr<platform::ShellLink> link = factory(codePage);
  link->SetArguments(Arguments.c_str());
  link->SetPath(Target.c_str());
  link->SetWorkingDirectory(WorkDir.c_str());
  if (ShowMode == 1) {
    link->SetShowCmd(kShowMinimisedNotActive);
  } else if (ShowMode == 2) {
    link->SetShowCmd(kShowMaximised);
  }
  if (HasIcon) link->SetIconLocation(IconFile.c_str(), IconIndex);
  return link->Save(LinkFolder + u"\\" + platform::TextToUtf16(codePage, LinkName), run);
}

bool MakeShortcut(const text::AnsiText& Target, const std::u16string& LinkFolder, const text::AnsiText& Arguments,
                  const text::AnsiText& WorkDir, const text::AnsiText& IconFile, std::int32_t IconIndex, bool HasIcon,
                  const text::AnsiText& LinkName, std::int32_t ShowMode) {
  // The program's interface: the texts are the system's, and the save is a run of its own.
  platform::SaveRun run;
  return MakeShortcut(platform::CreateShellLink, Target, LinkFolder, Arguments, WorkDir, IconFile, IconIndex, HasIcon,
                      LinkName, ShowMode, platform::AnsiCodePage(), run);
}

bool MakeShortcut(const ShellLinkFactory& factory, const TShortcutSpec& shortcut, unsigned codePage,
                  platform::SaveRun& run) {
  return MakeShortcut(factory, shortcut.Target, shortcut.LinkFolder, shortcut.Arguments, shortcut.WorkDir,
                      shortcut.IconFile, shortcut.IconIndex, shortcut.HasIcon, shortcut.LinkName, shortcut.ShowMode,
                      codePage, run);
}
