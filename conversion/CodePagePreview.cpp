#include "conversion/CodePagePreview.h"

#include <optional>

#include "platform/Platform.h"

namespace {

// The names one reading of the list gives: the run's own rules, over the
// run's own code page.
class Reading {
 public:
  Reading(TNamePreference preference, unsigned codePage) : codePage_(codePage), names_(preference, codePage) {}

  // The folder the group's shortcuts go into, as the run names it.
  const std::u16string& EnterGroup(text::AnsiView groupName) {
    folder_ = names_.EnterGroup(groupName);
    return folder_;
  }

  std::u16string ShortcutPath(const TItemRecord& item) {
    return folder_ + u"\\" + platform::TextToUtf16(codePage_, names_.NameFor(item));
  }

  std::u16string Text(text::AnsiView text) const { return platform::TextToUtf16(codePage_, text); }

 private:
  unsigned codePage_;
  TShortcutNames names_;
  std::u16string folder_;
};

// Thrown to end the scan once the preview is full.
struct PreviewFull {};

class PreviewConsumer final : public IListConsumer {
 public:
  PreviewConsumer(TNamePreference preference, unsigned systemCodePage)
      : shiftJis_(preference, platform::kShiftJis), system_(preference, systemCodePage) {}

  void OnGroup(const text::AnsiText& folderName) override {
    TReadBothWays folder{shiftJis_.EnterGroup(folderName), system_.EnterGroup(folderName)};
    // Every shortcut of the group then shows it; only a group without items
    // needs it shown on its own.
    if (folder.AsShiftJis != folder.AsSystem) KeepOther(std::move(folder));
  }

  void OnItem(const TItemRecord& item) override {
    std::u16string shiftJis = shiftJis_.ShortcutPath(item);
    std::u16string system = system_.ShortcutPath(item);
    if (shiftJis != system) {
      preview_.Differs = true;
      preview_.Names.push_back({std::move(shiftJis), std::move(system)});
      // Once the names are all there is to show, the rest of the list changes nothing.
      if (preview_.Names.size() == kPreviewNames) throw PreviewFull{};
      return;
    }
    // The texts a shortcut holds, the target first; then those only its
    // name could have come from.
    for (const text::AnsiView field : {item.Path, item.Params, item.WorkDir, item.IconFile, item.Name,
                                       item.Description}) {
      TReadBothWays both{shiftJis_.Text(field), system_.Text(field)};
      if (both.AsShiftJis != both.AsSystem) {
        KeepOther(std::move(both));
        return;
      }
    }
  }

  TCodePagePreview Finish() {
    if (preview_.Names.empty() && other_) preview_.Names.push_back(std::move(*other_));
    return std::move(preview_);
  }

 private:
  // A text that differs where no shortcut's name does; the first is kept.
  void KeepOther(TReadBothWays both) {
    preview_.Differs = true;
    if (!other_) other_ = std::move(both);
  }

  Reading shiftJis_;
  Reading system_;
  TCodePagePreview preview_;
  std::optional<TReadBothWays> other_;
};

}  // namespace

TCodePagePreview PreviewCodePages(const TListFile& list, TNamePreference preference, unsigned systemCodePage) {
  PreviewConsumer consumer(preference, systemCodePage);
  try {
    ReadListFile(list, consumer);
  } catch (const PreviewFull&) {
    // All it shows is there.
  } catch (const ListFormatError&) {
    // What lies before the damage is what the run writes.
  }
  return consumer.Finish();
}
