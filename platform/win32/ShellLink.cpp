// The Windows shell's own link object, driven through IShellLinkA and IPersistFile.
#include <windows.h>
#include <objbase.h>
#include <objidl.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <cstdint>
#include <string>

#include "errors/Error.h"
#include "platform/Platform.h"
#include "text/Text.h"
#include "text/Wide.h"
#include "winapi/ComPtr.h"
#include "platform/win32/ComError.h"
#include "platform/win32/ShellLinkObject.h"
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

// Whether the process `processId` may still be writing: it runs, or it
// cannot be asked (another user's), which counts as running.
bool MayStillRun(DWORD processId) {
  const HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, processId);
  if (process == nullptr) return GetLastError() != ERROR_INVALID_PARAMETER;  // no such process
  const bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
  CloseHandle(process);
  return running;
}

class Win32ShellLink final : public ShellLink {
 public:
  explicit Win32ShellLink(const CLSID& classId) {
    const HRESULT created = CoCreateInstance(classId, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER,
                                             IID_IUnknown, object_.Put());
    if (FAILED(created)) throw errors::ComError(created, ComErrorMessage(created));
    if (FAILED(object_->QueryInterface(IID_IShellLinkA, link_.Put()))) throw errors::InterfaceNotSupportedError();
    if (FAILED(object_->QueryInterface(IID_IPersistFile, file_.Put()))) throw errors::InterfaceNotSupportedError();
  }

  // The results of the setters are deliberately not examined: what the object
  // takes from them is its business.
  void SetArguments(const char* arguments) override { link_->SetArguments(arguments); }
  void SetPath(const char* path) override { link_->SetPath(path); }
  void SetWorkingDirectory(const char* folder) override { link_->SetWorkingDirectory(folder); }
  void SetShowCmd(int showCommand) override { link_->SetShowCmd(showCommand); }
  void SetIconLocation(const char* iconFile, int iconIndex) override { link_->SetIconLocation(iconFile, iconIndex); }
  bool Save(const std::u16string& path) override {
    // The object writes straight onto the file it is given, and a save that
    // fails half-way (a full disk) leaves a file no reader can open. So it
    // writes a file beside the shortcut, which replaces the shortcut only
    // once it is complete.
    const std::u16string temporary = TemporaryPathBeside(path);
    // FALSE: a save of a copy, the path does not become the object's file.
    const bool saved = SUCCEEDED(file_->Save(text::AsWide(temporary.c_str()), FALSE)) &&
                       MoveFileExW(text::AsWide(temporary.c_str()), text::AsWide(path.c_str()),
                                   MOVEFILE_REPLACE_EXISTING) != FALSE;
    // Whatever is left of a failed save; after a successful move there is
    // nothing left to delete.
    if (!saved) DeleteFileW(text::AsWide(temporary.c_str()));
    return saved;
  }

 private:
  // Declared in the order obtained, so they are released in reverse.
  winapi::ComPtr<IUnknown> object_;
  winapi::ComPtr<IShellLinkA> link_;
  winapi::ComPtr<IPersistFile> file_;
};

}  // namespace

std::unique_ptr<ShellLink> CreateShellLinkOfClass(const CLSID& classId) {
  return std::make_unique<Win32ShellLink>(classId);
}

std::unique_ptr<ShellLink> CreateShellLink() { return CreateShellLinkOfClass(CLSID_ShellLink); }

void RemoveLeftoverSaves(const std::u16string& path) {
  const std::u16string pattern = path + u"\\.qav2lnk-*.tmp";
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileW(text::AsWide(pattern.c_str()), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
    const std::u16string name = text::FromWide(found.cFileName);
    const std::optional<std::uint32_t> writer = TemporarySaveWriter(text::Utf16ToUtf8(name));
    if (!writer || *writer == GetCurrentProcessId() || MayStillRun(*writer)) continue;
    // Not examined: a file that cannot be removed (read-only, in use) stays.
    DeleteFileW(text::AsWide((path + u"\\" + name).c_str()));
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

}  // namespace platform
