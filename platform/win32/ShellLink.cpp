// The Windows shell's own link object, driven through IShellLinkA (or
// IShellLinkW for texts of another code page than the system's) and IPersistFile.
#include <windows.h>
#include <objbase.h>
#include <objidl.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "errors/Error.h"
#include "platform/Platform.h"
#include "text/Text.h"
#include "text/Wide.h"
#include "winapi/ComPtr.h"
#include "winapi/FileHandle.h"
#include "platform/win32/ComError.h"
#include "platform/win32/LinkInfoRemoval.h"
#include "platform/win32/ShellLinkObject.h"
#include "platform/win32/SharedFileSteps.h"
#include "platform/TemporarySaves.h"

namespace platform {

namespace {

// A name of its own beside `path`, in the same folder (so that whatever the
// shell derives from the link's location is the same), short so that a long
// shortcut name cannot make it too long.
std::u16string TemporaryPathBeside(const std::u16string& path) {
  static std::uint32_t counter = 0;
  const std::size_t separator = path.find_last_of(u"\\/");
  const std::u16string folder = separator == std::u16string::npos ? std::u16string() : path.substr(0, separator + 1);
  return folder + text::Utf8ToUtf16(TemporarySaveName(GetCurrentProcessId(), counter++));
}

// The folder part of the shortcut's path, by which the run counts refusals.
std::u16string_view FolderOf(const std::u16string& path) {
  const std::size_t separator = path.find_last_of(u"\\/");
  return separator == std::u16string::npos ? std::u16string_view() : std::u16string_view(path).substr(0, separator);
}

bool Exists(const std::u16string& path) {
  return GetFileAttributesW(text::AsWide(path.c_str())) != INVALID_FILE_ATTRIBUTES;
}

// One save of `file` through the temporary file `temporary` beside `path`.
// With a `target` (the object's own, in UTF-16), the file the object wrote is
// checked for a LinkInfo that does not name it (LinkInfoRemoval.h); without
// one it stays exactly as the object wrote it.
class Win32TemporarySave final : public TemporarySave {
 public:
  Win32TemporarySave(IPersistFile& file, const std::u16string& path, SaveRun& run,
                     std::optional<std::u16string> target)
      : file_(file), path_(path), temporary_(TemporaryPathBeside(path)), run_(run), target_(std::move(target)) {}

  // FALSE: a save of a copy, the path does not become the object's file.
  bool Write() override {
    if (FAILED(file_.Save(Wide(temporary_), FALSE))) return false;
    return !target_ || RemoveLinkInfoNotNamingTarget(temporary_, *target_);
  }

  Placed PlaceIfFree() override {
    if (RetriedWhileShared([this] { return MoveFileExW(Wide(temporary_), Wide(path_), 0) != FALSE; })) {
      return Placed::kPlaced;
    }
    const DWORD error = GetLastError();
    return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS ? Placed::kTaken : Placed::kFailed;
  }

  // The object wrote the file and closed it; its data may still be in the
  // system's cache, which a handle of the file's own flushes.
  bool Flush() override {
    return RetriedWhileShared([this] { return FlushFileAt(temporary_); });
  }

  // Windows refuses to rename over a file that a reader holds open, whatever
  // it shares, with ERROR_ACCESS_DENIED (Explorer reading an icon, a scanner):
  // tried again while the old shortcut and the new file are both there, which
  // a read-only shortcut or a folder's rights that deny the replace look the
  // same as; the run's count of such refusals shortens those retries.
  bool Replace() override {
    const std::u16string_view folder = FolderOf(path_);
    const bool replaced = RetriedWhileShared([this] { return ReplaceFileAt(temporary_, path_); }, Sleep,
                                             AccessDeniedTries(run_.RefusedInARow(folder)),
                                             [this] { return Exists(path_) && Exists(temporary_); });
    if (!replaced && GetLastError() == ERROR_ACCESS_DENIED) run_.Refused(folder);
    return replaced;
  }

  // A reader that holds the file without sharing its deletion keeps it from
  // going: tried again as the other steps are, and what still stays is the
  // run's to remove at its end. After a failed write there may be nothing.
  void Discard() override {
    const bool gone = RetriedWhileShared([this] {
      if (DeleteFileW(Wide(temporary_))) return true;
      const DWORD error = GetLastError();
      return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    });
    if (!gone) run_.KeepForTheEnd(temporary_);
  }

 private:
  static const wchar_t* Wide(const std::u16string& path) { return text::AsWide(path.c_str()); }
  IPersistFile& file_;
  const std::u16string& path_;
  const std::u16string temporary_;
  SaveRun& run_;
  const std::optional<std::u16string> target_;
};

// A text as IShellLinkW takes it: the list's bytes up to their first zero,
// read by the run's code page; it lives until the end of the call.
class WideText {
 public:
  WideText(unsigned codePage, const char* text)
      : text_(text::ToWide(TextToUtf16(codePage, text != nullptr ? text::AnsiView(text) : text::AnsiView()))) {}
  operator const wchar_t*() const noexcept { return text_.c_str(); }

 private:
  std::wstring text_;
};

// `Link` is IShellLinkA for the system's own code page, which takes the
// list's bytes as they are, or IShellLinkW for another (Shift-JIS on a system
// whose code page is not 932), each text read by that code page's table.
template <class Link>
class Win32ShellLink final : public ShellLink {
 public:
  Win32ShellLink(const CLSID& classId, const IID& linkId, unsigned codePage) : codePage_(codePage) {
    const HRESULT created = CoCreateInstance(classId, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER,
                                             IID_IUnknown, object_.Put());
    if (FAILED(created)) throw errors::ComError(created, ComErrorMessage(created));
    if (FAILED(object_->QueryInterface(linkId, link_.Put()))) throw errors::InterfaceNotSupportedError();
    if (FAILED(object_->QueryInterface(IID_IPersistFile, file_.Put()))) throw errors::InterfaceNotSupportedError();
  }

  // The results of the setters are deliberately not examined: what the object
  // takes from them is its business.
  void SetArguments(const char* arguments) override { link_->SetArguments(Text(arguments)); }
  void SetPath(const char* path) override { link_->SetPath(Text(path)); }
  void SetWorkingDirectory(const char* folder) override { link_->SetWorkingDirectory(Text(folder)); }
  void SetShowCmd(int showCommand) override { link_->SetShowCmd(showCommand); }
  void SetIconLocation(const char* iconFile, int iconIndex) override {
    link_->SetIconLocation(Text(iconFile), iconIndex);
  }
  bool Save(const std::u16string& path, SaveRun& run) override {
    // The object writes straight onto the file it is given, and a save that
    // fails half-way (a full disk) leaves a file no reader can open. So it
    // writes a file beside the shortcut, which takes the shortcut's place
    // only once it is complete.
    Win32TemporarySave save(*file_.Get(), path, run, TargetToCheck());
    if (!SaveThroughTemporary(save)) return false;
    run.Saved(FolderOf(path));
    return true;
  }

 private:
  // The target whose LinkInfo a save checks: none through IShellLinkA, whose
  // texts are the system's code page, which holds them. Through IShellLinkW the
  // object's own path for it, which is what its LinkInfo's ANSI path is made
  // from (a bare name already found on the search path, as the object found
  // it); none when the object tells none, or one too long for the buffer.
  std::optional<std::u16string> TargetToCheck() const {
    if constexpr (std::is_same_v<Link, IShellLinkA>) {
      return std::nullopt;
    } else {
      std::u16string target(kLongestTarget + 1, u'\0');
      if (link_->GetPath(text::AsWide(target.data()), static_cast<int>(target.size()), nullptr, 0) != S_OK) {
        return std::nullopt;
      }
      target.resize(std::char_traits<char16_t>::length(target.c_str()));
      if (target.size() >= kLongestTarget) return std::nullopt;
      return target;
    }
  }
  // Windows' longest path, far more than the object takes as a target.
  static constexpr std::size_t kLongestTarget = 32767;

  auto Text(const char* text) const {
    if constexpr (std::is_same_v<Link, IShellLinkA>) {
      return text;
    } else {
      return WideText(codePage_, text);
    }
  }

  unsigned codePage_;
  // Declared in the order obtained, so they are released in reverse.
  winapi::ComPtr<IUnknown> object_;
  winapi::ComPtr<Link> link_;
  winapi::ComPtr<IPersistFile> file_;
};

}  // namespace

std::unique_ptr<ShellLink> CreateShellLinkOfClass(const CLSID& classId, unsigned codePage) {
  if (codePage == GetACP()) return std::make_unique<Win32ShellLink<IShellLinkA>>(classId, IID_IShellLinkA, codePage);
  return std::make_unique<Win32ShellLink<IShellLinkW>>(classId, IID_IShellLinkW, codePage);
}

std::unique_ptr<ShellLink> CreateShellLink(unsigned codePage) {
  return CreateShellLinkOfClass(CLSID_ShellLink, codePage);
}

bool FlushFileAt(const std::u16string& path) {
  const HANDLE file = CreateFileW(text::AsWide(path.c_str()), GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const bool flushed = FlushFileBuffers(file) != FALSE;
  const DWORD error = GetLastError();
  CloseHandle(file);
  SetLastError(error);  // the flush's, for RetriedWhileShared
  return flushed;
}

bool ReplaceFileAt(const std::u16string& from, const std::u16string& to) {
  return MoveFileExW(text::AsWide(from.c_str()), text::AsWide(to.c_str()),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE;
}

bool RetriedWhileShared(const std::function<bool()>& attempt, const std::function<void(DWORD)>& pause,
                        int deniedTries, const std::function<bool()>& deniedMayPass) {
  // 25, 50, ... 225 ms: about ten tries over a little more than a second. A
  // scanner's look at a small file is over by then; a file held for longer is
  // reported unsaved, not waited for.
  for (int tries = 1;; ++tries) {
    if (attempt()) return true;
    const DWORD error = GetLastError();
    const bool held = error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
    const bool denied = error == ERROR_ACCESS_DENIED && tries < deniedTries && (!deniedMayPass || deniedMayPass());
    SetLastError(error);  // the attempt's, whatever deniedMayPass asked the system
    if ((!held && !denied) || tries >= kSharingTries) return false;
    pause(static_cast<DWORD>(25 * tries));
  }
}

int AccessDeniedTries(int refusedInARow) {
  int tries = kSharingTries;
  for (int refused = 0; refused < refusedInARow && tries > 1; ++refused) tries /= 2;
  return tries;
}

// The files' times are FILETIMEs: 100-nanosecond steps since 1601.
std::vector<FolderFile> FilesIn(const std::u16string& path) {
  constexpr std::uint64_t kUnixEpoch = 116444736000000000ull;  // 1970-01-01 in FILETIME steps
  std::vector<FolderFile> files;
  const std::u16string pattern = path + u"\\*";
  WIN32_FIND_DATAW found{};
  // Closed also when a push_back throws: the sweep that asked never fails.
  const winapi::UniqueSearch search(FindFirstFileW(text::AsWide(pattern.c_str()), &found));
  if (!search.Valid()) return files;
  do {
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
    const std::uint64_t written =
        (static_cast<std::uint64_t>(found.ftLastWriteTime.dwHighDateTime) << 32) | found.ftLastWriteTime.dwLowDateTime;
    const auto sinceUnixEpoch = std::chrono::duration<std::int64_t, std::ratio<1, 10000000>>(
        static_cast<std::int64_t>(written) - static_cast<std::int64_t>(kUnixEpoch));
    files.push_back({text::FromWide(found.cFileName),
                     std::chrono::system_clock::time_point(
                         std::chrono::duration_cast<std::chrono::system_clock::duration>(sinceUnixEpoch))});
  } while (FindNextFileW(search.Get(), &found));
  return files;
}

bool ProcessRuns(std::uint32_t processId) {
  const HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, processId);
  if (process == nullptr) return GetLastError() != ERROR_INVALID_PARAMETER;  // no such process
  const bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
  CloseHandle(process);
  return running;
}

// Windows hands out process (and thread) ids from its handle table, whose
// values are multiples of 4; 0 is the idle process, never one of ours.
bool CanBeProcessId(std::uint32_t processId) { return processId != 0 && processId % 4 == 0; }

void RemoveFile(const std::u16string& path) { DeleteFileW(text::AsWide(path.c_str())); }

}  // namespace platform
