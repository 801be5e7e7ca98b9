#include "shortcut/MakeShortcut.h"

#include <algorithm>
#include <string_view>

namespace {

// SW_SHOWMINNOACTIVE and SW_SHOWMAXIMIZED; any other mode keeps the object's
// default, a normal window.
constexpr int kShowMinimisedNotActive = 7;
constexpr int kShowMaximised = 3;

}  // namespace

bool MakeShortcut(const ShellLinkFactory& factory, const std::string& Target, const std::u16string& LinkFolder,
                  const std::string& Arguments, const std::string& WorkDir, const std::string& IconFile,
                  std::int32_t IconIndex, bool HasIcon, const std::string& LinkName, std::int32_t ShowMode) {
  // Released when this returns, also when a call below throws.
  const std::unique_ptr<platform::ShellLink> link = factory();
  link->SetArguments(Arguments.c_str());
  link->SetPath(Target.c_str());
  link->SetWorkingDirectory(WorkDir.c_str());
  if (ShowMode == 1) {
    link->SetShowCmd(kShowMinimisedNotActive);
  } else if (ShowMode == 2) {
    link->SetShowCmd(kShowMaximised);
  }
  if (HasIcon) link->SetIconLocation(IconFile.c_str(), IconIndex);
  // The system takes the path as a zero-terminated string: it ends at the
  // first zero byte, wherever that lies in the folder or the name.
  std::u16string linkPath =
      LinkFolder + u"\\" + platform::AnsiToUtf16(std::string_view(LinkName).substr(0, LinkName.find('\0')));
  linkPath.resize(std::min(linkPath.find(u'\0'), linkPath.size()));
  return link->Save(linkPath);
}

bool MakeShortcut(const std::string& Target, const std::u16string& LinkFolder, const std::string& Arguments,
                  const std::string& WorkDir, const std::string& IconFile, std::int32_t IconIndex, bool HasIcon,
                  const std::string& LinkName, std::int32_t ShowMode) {
  return MakeShortcut(platform::CreateShellLink, Target, LinkFolder, Arguments, WorkDir, IconFile, IconIndex, HasIcon,
               LinkName, ShowMode);
}

bool MakeShortcut(const ShellLinkFactory& factory, const TShortcutSpec& shortcut) {
  return MakeShortcut(factory, shortcut.Target, shortcut.LinkFolder, shortcut.Arguments, shortcut.WorkDir,
                      shortcut.IconFile, shortcut.IconIndex, shortcut.HasIcon, shortcut.LinkName, shortcut.ShowMode);
}
