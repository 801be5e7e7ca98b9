#pragma once
// The one loop for system calls that write a path into a buffer they are
// given. Part of winapi/, the Windows plumbing that toolkit/ and
// platform/win32/ both include.

#include <functional>
#include <string>

namespace winapi {

// The path that `call(buffer, wcharCount)` writes, for a call that returns
// the path's length without its zero when it fits, and otherwise either the
// size it needs (GetFullPathNameW, GetLongPathNameW, GetTempPathW) or the
// buffer's own size, the path cut (GetModuleFileNameW); zero on a failure.
// The buffer grows until the path fits, up to the 32,768 characters of the
// longest path Windows has. Empty on a failure, or for a path longer still.
std::wstring SystemPath(const std::function<unsigned long(wchar_t* buffer, unsigned long wcharCount)>& call);

}  // namespace winapi
