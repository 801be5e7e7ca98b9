#include "conversion/ConvertList.h"

#include <map>
#include <set>

#include "conversion/FileNames.h"
#include "listfile/ListReader.h"
#include "platform/Platform.h"
#include "text/Text.h"

namespace {

constexpr std::string_view kLinkExtension = ".lnk";

// Orders names as Windows tells them apart: without regard to case.
struct FileNameLess {
  bool operator()(const std::u16string& a, const std::u16string& b) const {
    return platform::CompareFileNames(a, b) < 0;
  }
};

std::string UnsavedText(int count) {
  return "ショートカット " + std::to_string(count) + " 個を保存できませんでした (最初: %s)";
}

// `message` as the first of two in one error box: with the full stop the box
// would give it alone, then a line break.
std::u16string FirstOfTwo(std::u16string message) {
  if (!message.empty() && message.back() > u'.') message += u'.';
  return message + u"\n";
}

// The names this run has given in each folder, so that no shortcut of the run
// overwrites another. Numbers come from the list alone, never from what is on
// disk, so a second run over the same list writes the same names again.
class LinkNames {
 public:
  // The folder whose names Claim gives from now on (already safe); groups of
  // the same folder name share it.
  void EnterFolder(const std::string& folderName) { folder_ = &folders_[platform::AnsiToUtf16(folderName)]; }

  // The file name for `baseName` (already safe) in the current folder: base +
  // ".lnk", or base + " (N)" + ".lnk" with the lowest N from 2 that this run
  // has not given there yet. The base is cut so that the name still fits.
  std::string Claim(const std::string& baseName) {
    std::string name = baseName + std::string(kLinkExtension);
    const auto [plain, isNew] = folder_->taken.insert(platform::AnsiToUtf16(name));
    if (isNew) return name;
    // Where the next number is to be looked for, so that many shortcuts of one
    // name cost one step each, not one step per shortcut before them.
    int& number = folder_->nextNumber.try_emplace(*plain, 2).first->second;
    for (;; ++number) {
      const std::string suffix = " (" + std::to_string(number) + ")" + std::string(kLinkExtension);
      name = SafeBaseName(baseName, kMaxNameUnits - suffix.size()) + suffix;
      if (folder_->taken.insert(platform::AnsiToUtf16(name)).second) break;
    }
    ++number;
    return name;
  }

 private:
  struct Folder {
    std::set<std::u16string, FileNameLess> taken;
    std::map<std::u16string, int, FileNameLess> nextNumber;  // by the plain name
  };
  std::map<std::u16string, Folder, FileNameLess> folders_;
  Folder* folder_ = nullptr;  // nodes of a std::map stay where they are
};

// Turns what the reader yields into folders and shortcuts, one item at a time.
class ListConverter final : public IListConsumer {
 public:
  ListConverter(const TConversionEnvironment& environment, TNamePreference preference)
      : environment_(environment), preference_(preference) {}

  void OnGroup(const std::string& folderName) override {
    const std::string safeName = SafeFolderName(folderName);
    names_.EnterFolder(safeName);
    // Even for a root that ends in "\" (a drive's root), one more "\" follows.
    spec_.LinkFolder = environment_.OutputRoot + u"\\" + platform::AnsiToUtf16(safeName);
    // The folder is made where its shortcuts go: the same place as relative
    // to the current folder, which the run set to the output root, but also
    // when that change failed, so that no folder appears outside the root.
    // An existing folder is not an error; one that cannot be made shows in
    // the saves of its shortcuts, which then fail and are counted.
    platform::CreateFolder(spec_.LinkFolder);
    // A run that was killed in the middle of a save left its temporary file.
    platform::RemoveLeftoverSaves(spec_.LinkFolder);
  }

  void OnItem(const TItemRecord& item) override {
    TakeItemFields(item, spec_);
    const std::string baseName =
        SafeBaseName(ChooseBaseName(item, preference_), kMaxNameUnits - kLinkExtension.size());
    spec_.LinkName = names_.Claim(baseName);
    if (!MakeShortcut(environment_.CreateShellLink, spec_) && unsavedCount_++ == 0) {
      firstUnsavedPath_ = spec_.LinkFolder + u"\\" + platform::AnsiToUtf16(spec_.LinkName);
    }
  }

  void OnProgress(std::int64_t bytesRead, std::int64_t fileBytes) override {
    if (environment_.Progress) environment_.Progress(bytesRead, fileBytes);
  }

  int UnsavedCount() const noexcept { return unsavedCount_; }
  const std::u16string& FirstUnsavedPath() const noexcept { return firstUnsavedPath_; }

 private:
  const TConversionEnvironment& environment_;
  const TNamePreference preference_;
  TShortcutSpec spec_;      // reused: one shortcut in hand at a time
  LinkNames names_;
  int unsavedCount_ = 0;
  std::u16string firstUnsavedPath_;
};

}  // namespace

UnsavedShortcutsError::UnsavedShortcutsError(int count, const std::u16string& firstPath)
    : Error(UnsavedText(count), firstPath), count_(count) {}

UnsavedShortcutsError::UnsavedShortcutsError(const errors::Error& endedBy, int count,
                                             const std::u16string& firstPath)
    : Error(FirstOfTwo(endedBy.Message()), UnsavedText(count), firstPath), count_(count) {}

void TakeItemFields(const TItemRecord& item, TShortcutSpec& shortcut) {
  shortcut.Target = item.Path;
  shortcut.Arguments = item.Params;
  shortcut.WorkDir = item.WorkDir;
  shortcut.IconFile = item.IconFile;
  shortcut.IconIndex = item.IconIndex;
  shortcut.HasIcon = item.IconFlag == 1;
  shortcut.ShowMode = item.ShowMode;
}

TConversionEnvironment DefaultConversionEnvironment() {
  return TConversionEnvironment{FolderPart(platform::ExecutablePath()), platform::CreateShellLink, {}};
}

void ConvertList(const std::u16string& listPath, TNamePreference preference) {
  ConvertList(listPath, preference, DefaultConversionEnvironment());
}

void ConvertList(const std::u16string& listPath, TNamePreference preference,
                 const TConversionEnvironment& environment) {
  // Not examined: the run makes every folder at its full path under the output
  // root, so the current folder decides nothing; it is set for whatever the
  // shortcuts' targets resolve against while they are saved.
  platform::SetCurrentFolder(environment.OutputRoot);
  ListConverter converter(environment, preference);
  try {
    ReadListFile(listPath, converter);
  } catch (const ListFormatError& error) {
    if (converter.UnsavedCount() == 0) throw;
    throw UnsavedShortcutsError(error, converter.UnsavedCount(), converter.FirstUnsavedPath());
  }
  if (converter.UnsavedCount() > 0) {
    throw UnsavedShortcutsError(converter.UnsavedCount(), converter.FirstUnsavedPath());
  }
}
