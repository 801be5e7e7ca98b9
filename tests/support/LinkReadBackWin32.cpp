#include <windows.h>
#include <objbase.h>
#include <objidl.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <cstring>

#include "platform/Platform.h"
#include "tests/support/LinkReadBack.h"
#include "tests/support/TempFolder.h"

namespace testsupport {

namespace {

template <typename T>
struct ComRef {
  T* p = nullptr;
  ComRef() = default;
  ComRef(const ComRef&) = delete;
  ComRef& operator=(const ComRef&) = delete;
  ~ComRef() {
    if (p != nullptr) p->Release();
  }
};

// A getter that writes nothing leaves the sentinel, which no real value is.
constexpr char kSentinel[] = "\x01untouched\x01";

template <typename Getter>
std::string Get(Getter getter) {
  char buffer[INFOTIPSIZE + 1];
  std::memcpy(buffer, kSentinel, sizeof kSentinel);
  getter(buffer, static_cast<int>(sizeof buffer));
  buffer[sizeof buffer - 1] = '\0';
  return buffer;
}

}  // namespace

std::optional<LinkProperties> ReadLinkProperties(const std::string& ansiPath) {
  const std::string bytes = ReadFileBytes(ansiPath);
  if (bytes.size() < 0x40) return std::nullopt;

  // Each thread of a test program may call this; initialising COM again is harmless.
  const HRESULT init = CoInitialize(nullptr);
  std::optional<LinkProperties> result;
  {
    ComRef<IShellLinkA> link;
    ComRef<IPersistFile> file;
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                   reinterpret_cast<void**>(&link.p))) &&
        SUCCEEDED(link.p->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file.p)))) {
      const std::u16string wide = platform::AnsiToUtf16(ansiPath);
      if (SUCCEEDED(file.p->Load(reinterpret_cast<LPCOLESTR>(wide.c_str()), STGM_READ))) {
        LinkProperties properties;
        properties.Path = Get([&](char* b, int n) { link.p->GetPath(b, n, nullptr, SLGP_RAWPATH); });
        properties.Arguments = Get([&](char* b, int n) { link.p->GetArguments(b, n); });
        properties.WorkingDirectory = Get([&](char* b, int n) { link.p->GetWorkingDirectory(b, n); });
        int index = -12345;
        properties.IconFile = Get([&](char* b, int n) { link.p->GetIconLocation(b, n, &index); });
        properties.IconIndex = index;
        std::memcpy(&properties.ShowCommand, bytes.data() + 0x3C, 4);
        result = properties;
      }
    }
  }
  if (SUCCEEDED(init)) CoUninitialize();
  return result;
}

}  // namespace testsupport
