/*
 * Reads a shortcut back through the shell's own link object. ReadLinkProperties loads the file by
 * IPersistFile, asks the IShellLinkA getters for the texts by way of Get, and takes the show
 * command from the raw bytes. The result stays empty unless creating, querying and loading all
 * succeed.
 */
#include <windows.h>
#include <objbase.h>
#include <objidl.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <cstring>

#include "platform/Platform.h"
#include "winapi/ComPtr.h"
#include "tests/support/LinkFileReader.h"
#include "tests/support/LinkReadBack.h"
#include "tests/support/TempFolder.h"

namespace testsupport {

namespace {

// A getter that writes nothing leaves the sentinel, which no real value is.
constexpr char kSentinel[] = "\x01untouched\x01";

template <typename Getter>
std::string Get(Getter getter) {
  char buffer[INFOTIPSIZE + 1];
  std::memcpy(buffer, kSentinel, sizeof kSentinel);
  getter(buffer, static_cast<int>(sizeof buffer));
  // Ends a text that fills the whole buffer, so that making the string cannot read past it.
  buffer[sizeof buffer - 1] = '\0';
  return buffer;
}

}  // namespace

std::optional<LinkProperties> ReadLinkProperties(const std::u16string& path) {
  const std::string bytes = ReadFileBytes(path);
  if (bytes.size() < 0x40) return std::nullopt;

  // Each thread of a test program may call this; initialising COM again is harmless.
  const HRESULT init = CoInitialize(nullptr);
  std::optional<LinkProperties> result;
  {
    // The inner block ends the lives of both pointers before CoUninitialize below, since COM
    // objects must be released while COM is still initialised.
    winapi::ComPtr<IShellLinkA> link;
    winapi::ComPtr<IPersistFile> file;
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                   link.Put())) &&
        SUCCEEDED(link->QueryInterface(IID_IPersistFile, file.Put()))) {
      if (SUCCEEDED(file->Load(reinterpret_cast<LPCOLESTR>(path.c_str()), STGM_READ))) {
        LinkProperties properties;
        properties.Path = Get([&](char* b, int n) { link->GetPath(b, n, nullptr, SLGP_RAWPATH); });
        properties.Arguments = Get([&](char* b, int n) { link->GetArguments(b, n); });
        properties.WorkingDirectory = Get([&](char* b, int n) { link->GetWorkingDirectory(b, n); });
        // Stays in the result if the getter sets no index, so that a missing answer does not pass
        // for index 0.
        int index = -12345;
        properties.IconFile = Get([&](char* b, int n) { link->GetIconLocation(b, n, &index); });
        properties.IconIndex = index;
        std::memcpy(&properties.ShowCommand, bytes.data() + 0x3C, 4);
        // Comes after GetPath because it replaces that answer when the file has no LinkInfo.
        if (const auto target = TargetWithoutLinkInfo(bytes)) properties.Path = platform::Utf16ToAnsi(*target);
        result = properties;
      }
    }
  }
  // S_FALSE, from a thread already initialised, counts as success and needs its own balancing
  // call; a failed initialisation must not be balanced.
  if (SUCCEEDED(init)) CoUninitialize();
  return result;
}

}  // namespace testsupport
