#include "conversion/ConvertList.h"

#include "conversion/FileNames.h"
#include "listfile/ListReader.h"
#include "platform/Platform.h"

namespace {

// Turns what the reader yields into folders and shortcuts, one item at a time.
class ShortcutWriter final : public IListConsumer {
 public:
  ShortcutWriter(const TConversionEnvironment& environment, TNamePreference preference)
      : environment_(environment), preference_(preference) {}

  void OnGroup(const std::string& folderName) override {
    // Even for a root that ends in "\" (a drive's root), one more "\" follows.
    linkFolder_ = environment_.OutputRoot + "\\" + SafePathComponent(folderName);
    // The folder is made where its shortcuts go: the same place as relative
    // to the current folder, which the run set to the output root, but also
    // when that change failed, so that no folder appears outside the root.
    // An existing folder, or one that cannot be made, is not an error: the
    // group's shortcuts then save or fail on their own, silently.
    platform::CreateFolder(linkFolder_);
  }

  void OnItem(const TItemRecord& item) override {
    spec_.Target = item.Path;
    spec_.LinkFolder = linkFolder_;
    spec_.Arguments = item.Params;
    spec_.WorkDir = item.WorkDir;
    spec_.IconFile = item.IconFile;
    spec_.IconIndex = item.IconIndex;
    spec_.HasIcon = item.IconFlag == 1;
    spec_.LinkName = SafePathComponent(ChooseBaseName(item, preference_)) + ".lnk";
    spec_.ShowMode = item.ShowMode;
    MakeShortcut(environment_.CreateShellLink, spec_.Target, spec_.LinkFolder, spec_.Arguments, spec_.WorkDir,
                 spec_.IconFile, spec_.IconIndex, spec_.HasIcon, spec_.LinkName, spec_.ShowMode);
  }

  void OnProgress(std::int64_t bytesRead, std::int64_t fileBytes) override {
    if (environment_.Progress) environment_.Progress(bytesRead, fileBytes);
  }

 private:
  const TConversionEnvironment& environment_;
  const TNamePreference preference_;
  std::string linkFolder_;
  TShortcutSpec spec_;  // reused: one shortcut in hand at a time
};

}  // namespace

TConversionEnvironment DefaultConversionEnvironment() {
  return TConversionEnvironment{FolderPart(platform::ExecutablePath()), platform::CreateShellLink, {}};
}

void ConvertList(const std::string& listPath, TNamePreference preference) {
  ConvertList(listPath, preference, DefaultConversionEnvironment());
}

void ConvertList(const std::string& listPath, TNamePreference preference, const TConversionEnvironment& environment) {
  // A failure is not examined: the group folders then go wherever the current
  // folder is, while the shortcuts are still saved under the output root.
  platform::SetCurrentFolder(environment.OutputRoot);
  ShortcutWriter writer(environment, preference);
  ReadListFile(listPath, writer);
}
