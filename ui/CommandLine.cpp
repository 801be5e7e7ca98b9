#include "ui/CommandLine.h"

#include <windows.h>
#include <shellapi.h>

#include "toolkit/Handles.h"
#include "ui/TemporaryFolder.h"

namespace ui {

std::vector<std::wstring> ListPathsIn(const wchar_t* commandLine) {
  std::vector<std::wstring> paths;
  int count = 0;
  LPWSTR* const arguments = CommandLineToArgvW(commandLine, &count);
  if (arguments == nullptr) return paths;
  const toolkit::UniqueHandle<LPWSTR*, &LocalFree> freed(arguments);
  for (int i = 1; i < count; ++i) {
    // A path the system cannot make full goes as it is, to fail in the run's open.
    std::wstring full = FullPath(arguments[i]);
    if (!full.empty()) paths.push_back(std::move(full));
  }
  return paths;
}

}  // namespace ui
