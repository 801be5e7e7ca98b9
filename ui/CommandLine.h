#pragma once
// The paths given on the program's command line: what Explorer passes for
// files dropped onto the program's icon, or for "送る" (Send to).

#include <string>
#include <vector>

namespace ui {

// The arguments of `commandLine` after the program's own path, each made a
// full path now (FullPath): a run makes the program's folder the current
// one, against which a relative path would then be taken. Throws
// std::bad_alloc when memory runs out; the system's argument block is freed
// on every path.
std::vector<std::wstring> ListPathsIn(const wchar_t* commandLine);

}  // namespace ui
