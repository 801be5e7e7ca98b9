#include "platform/TemporarySaves.h"

#include "platform/Platform.h"
#include "text/Text.h"

#include <exception>
#include <utility>

namespace platform {

namespace {

constexpr std::string_view kPrefix = ".qav2lnk-";
constexpr std::string_view kSuffix = ".tmp";

// When this process started, as near as the program can tell: before main.
const std::chrono::system_clock::time_point processStart = std::chrono::system_clock::now();

// Reads a decimal number from the front of `text` as TemporarySaveName
// writes it; nothing when there is none or it does not fit.
std::optional<std::uint32_t> TakeNumber(std::string_view& text) {
  std::size_t digits = 0;
  std::uint64_t value = 0;
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') {
    value = value * 10 + static_cast<std::uint64_t>(text[digits] - '0');
    if (value > UINT32_MAX) return std::nullopt;
    ++digits;
  }
  if (digits == 0 || (digits > 1 && text[0] == '0')) return std::nullopt;
  text.remove_prefix(digits);
  return static_cast<std::uint32_t>(value);
}

}  // namespace

std::string TemporarySaveName(std::uint32_t processId, std::uint32_t number) {
  return std::string(kPrefix) + std::to_string(processId) + "-" + std::to_string(number) + std::string(kSuffix);
}

std::optional<std::uint32_t> TemporarySaveWriter(std::string_view fileName) {
  if (fileName.substr(0, kPrefix.size()) != kPrefix) return std::nullopt;
  fileName.remove_prefix(kPrefix.size());
  const std::optional<std::uint32_t> processId = TakeNumber(fileName);
  if (!processId || !CanBeProcessId(*processId) || fileName.empty() || fileName.front() != '-') return std::nullopt;
  fileName.remove_prefix(1);
  if (!TakeNumber(fileName) || fileName != kSuffix) return std::nullopt;
  return processId;
}

bool SaveThroughTemporary(TemporarySave& save) {
  if (save.Write()) {
    switch (save.PlaceIfFree()) {
      case TemporarySave::Placed::kPlaced:
        return true;
      case TemporarySave::Placed::kTaken:
        if (save.Flush() && save.Replace()) return true;
        break;
      case TemporarySave::Placed::kFailed:
        break;
    }
  }
  save.Discard();
  return false;
}

SaveRun::~SaveRun() { RemoveHeldTemporaries(); }

void SaveRun::KeepForTheEnd(std::u16string temporaryPath) { held_.push_back(std::move(temporaryPath)); }

void SaveRun::RemoveHeldTemporaries() noexcept {
  for (const std::u16string& path : held_) {
    try {
      RemoveFile(path);
    } catch (const std::exception&) {
      // No memory for the path as the system takes it: the next run's sweep.
    }
  }
  held_.clear();
}

int SaveRun::RefusedInARow(std::u16string_view folder) const noexcept {
  return folder == refusingFolder_ ? refusedInARow_ : 0;
}

void SaveRun::Refused(std::u16string_view folder) {
  if (folder != refusingFolder_) {
    refusingFolder_.assign(folder);
    refusedInARow_ = 0;
  }
  ++refusedInARow_;
}

void SaveRun::Saved(std::u16string_view folder) {
  if (folder == refusingFolder_) refusedInARow_ = 0;
}

void RemoveLeftoverSaves(const std::u16string& path) noexcept { RemoveLeftoverSavesWrittenBefore(path, processStart); }

void RemoveLeftoverSavesWrittenBefore(const std::u16string& path,
                                      std::chrono::system_clock::time_point start) noexcept try {
  for (const FolderFile& file : FilesIn(path)) {
    const std::optional<std::uint32_t> writer = TemporarySaveWriter(text::Utf16ToUtf8(file.name));
    // A file written since this process started may be a save of an instance
    // running beside it, whose id a process that ended had before: it stays,
    // and a later run takes it once it is old.
    if (!writer || file.lastWrite >= start || ProcessRuns(*writer)) continue;
    RemoveFile(path + u"\\" + file.name);
  }
} catch (const std::exception&) {
  // No memory to list the folder or name a file: what is left stays, for a
  // later run, and this run goes on as if the folder held no leftovers.
}

}  // namespace platform
