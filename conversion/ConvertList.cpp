#include "conversion/ConvertList.h"

#include <exception>

#include "listfile/ListReader.h"
#include "platform/Platform.h"
#include "text/Text.h"

namespace {

// What of `item` its shortcut carries: target, arguments, working folder,
// icon and show mode, copied into `shortcut` (its storage reused). The
// shortcut's folder and name are the run's to choose.
void TakeItemFields(const TItemRecord& item, TShortcutSpec& shortcut) {
  shortcut.Target = item.Path;
  shortcut.Arguments = item.Params;
  shortcut.WorkDir = item.WorkDir;
  shortcut.IconFile = item.IconFile;
  shortcut.IconIndex = item.IconIndex;
  shortcut.HasIcon = item.IconFlag == 1;
  shortcut.ShowMode = item.ShowMode;
}

// Turns what the reader yields into folders and shortcuts, one item at a time.
class ListConverter final : public IListConsumer {
 public:
  ListConverter(const TConversionEnvironment& environment, TNamePreference preference)
      : environment_(environment), names_(preference, environment.CodePage) {}

  void OnGroup(const text::AnsiText& folderName) override {
    // Even for a root that ends in "\" (a drive's root), one more "\" follows.
    shortcut_.LinkFolder = environment_.OutputRoot + u"\\" + names_.EnterGroup(folderName);
    // The folder is made where its shortcuts go: the same place as relative
    // to the current folder, which the run set to the output root, but also
    // when that change failed, so that no folder appears outside the root.
    // An existing folder is not an error; one that cannot be made shows in
    // the saves of its shortcuts, which then fail and are counted.
    platform::CreateFolder(shortcut_.LinkFolder);
    // A run that was killed in the middle of a save left its temporary file.
    platform::RemoveLeftoverSaves(shortcut_.LinkFolder);
  }

  void OnItem(const TItemRecord& item) override {
    TakeItemFields(item, shortcut_);
    shortcut_.LinkName = names_.NameFor(item);
    if (!MakeShortcut(environment_.CreateShellLink, shortcut_, environment_.CodePage, saves_) && unsavedCount_++ == 0) {
      firstUnsavedPath_ =
          shortcut_.LinkFolder + u"\\" + platform::TextToUtf16(environment_.CodePage, shortcut_.LinkName);
    }
  }

  void OnProgress(std::int64_t bytesRead, std::int64_t fileBytes) override {
    if (environment_.Progress) environment_.Progress(bytesRead, fileBytes);
  }

  int UnsavedCount() const noexcept { return unsavedCount_; }
  const std::u16string& FirstUnsavedPath() const noexcept { return firstUnsavedPath_; }

 private:
  const TConversionEnvironment& environment_;
  TShortcutSpec shortcut_;  // reused: one shortcut in hand at a time
  TShortcutNames names_;
  int unsavedCount_ = 0;
  std::u16string firstUnsavedPath_;
  // What the run's saves share; it removes the temporary files that other
  // programs held when the converter goes, however the run ends.
  platform::SaveRun saves_;
};

// The run over a list read already, the current folder set.
void ConvertRead(const TListFile& list, TNamePreference preference, const TConversionEnvironment& environment) {
  ListConverter converter(environment, preference);
  try {
    ReadListFile(list, converter);
  } catch (const ListFormatError& error) {
    if (converter.UnsavedCount() == 0) throw;
    throw UnsavedShortcutsError(error, converter.UnsavedCount(), converter.FirstUnsavedPath());
  } catch (const std::exception&) {
    throw;
  } catch (...) {
    // The caller's stop, thrown from Progress: the shortcuts that could not
    // be saved before it must not go unmentioned.
    if (converter.UnsavedCount() == 0) throw;
    throw UnsavedShortcutsError(converter.UnsavedCount(), converter.FirstUnsavedPath());
  }
  if (converter.UnsavedCount() > 0) {
    throw UnsavedShortcutsError(converter.UnsavedCount(), converter.FirstUnsavedPath());
  }
}

}  // namespace

TConversionEnvironment DefaultConversionEnvironment(unsigned codePage) {
  return TConversionEnvironment(FolderPart(platform::ExecutablePath()), platform::CreateShellLink, codePage);
}

// Not examined: the run makes every folder at its full path under the output
// root, so the current folder decides nothing; it is set for whatever the
// shortcuts' targets resolve against while they are saved. It is set before
// the list is opened, so that an open error leaves it at the output root too.
void ConvertList(const std::u16string& listPath, TNamePreference preference,
                 const TConversionEnvironment& environment) {
  platform::SetCurrentFolder(environment.OutputRoot);
  ConvertRead(LoadListFile(listPath), preference, environment);
}

void ConvertList(const TListFile& list, TNamePreference preference, const TConversionEnvironment& environment) {
  platform::SetCurrentFolder(environment.OutputRoot);
  ConvertRead(list, preference, environment);
}
