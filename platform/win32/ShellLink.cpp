// The Windows shell's own link object, driven through IShellLinkA and IPersistFile.
#include <windows.h>
#include <objbase.h>
#include <objidl.h>
#include <shlobj.h>
#include <shobjidl.h>

#include "platform/Error.h"
#include "platform/Platform.h"
#include "platform/Text.h"
#include "platform/win32/ComError.h"
#include "platform/win32/ComPtr.h"
#include "platform/win32/ShellLinkObject.h"

namespace platform {

namespace {

class Win32ShellLink final : public ShellLink {
 public:
  explicit Win32ShellLink(const CLSID& classId) {
    const HRESULT created = CoCreateInstance(classId, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER,
                                             IID_IUnknown, object_.Put());
    if (FAILED(created)) throw ComError(created, ComErrorMessage(created));
    if (FAILED(object_->QueryInterface(IID_IShellLinkA, link_.Put()))) throw InterfaceNotSupportedError();
    if (FAILED(object_->QueryInterface(IID_IPersistFile, file_.Put()))) throw InterfaceNotSupportedError();
  }

  // The results of the setters and of the save are deliberately not examined:
  // a shortcut that cannot be written is skipped without a message.
  void SetArguments(const char* arguments) override { link_->SetArguments(arguments); }
  void SetPath(const char* path) override { link_->SetPath(path); }
  void SetWorkingDirectory(const char* folder) override { link_->SetWorkingDirectory(folder); }
  void SetShowCmd(int showCommand) override { link_->SetShowCmd(showCommand); }
  void SetIconLocation(const char* iconFile, int iconIndex) override { link_->SetIconLocation(iconFile, iconIndex); }
  void Save(const std::u16string& path) override {
    // FALSE: a save of a copy, the path does not become the object's file.
    file_->Save(reinterpret_cast<LPCOLESTR>(path.c_str()), FALSE);
  }

 private:
  // Declared in the order obtained, so they are released in reverse.
  ComPtr<IUnknown> object_;
  ComPtr<IShellLinkA> link_;
  ComPtr<IPersistFile> file_;
};

}  // namespace

std::unique_ptr<ShellLink> CreateShellLinkOfClass(const CLSID& classId) {
  return std::make_unique<Win32ShellLink>(classId);
}

std::unique_ptr<ShellLink> CreateShellLink() { return CreateShellLinkOfClass(CLSID_ShellLink); }

}  // namespace platform
