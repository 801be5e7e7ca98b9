#pragma once
// The file steps of a save that another program may get in the way of: a
// virus scanner or the search indexer opens a new file as soon as it appears,
// for a moment, and Windows then refuses whatever would not share with it.

#include <windows.h>

#include <functional>
#include <string>

namespace platform {

// Flushes the data of the file at `path` to the disk, through a handle that
// shares the file with every reader and writer: one that holds it open does
// not make the flush fail. False when the file cannot be opened or flushed.
bool FlushFileAt(const std::u16string& path);

// Renames `from` over `to`, the rename written through to the disk; false on
// failure.
bool ReplaceFileAt(const std::u16string& from, const std::u16string& to);

// Makes `attempt` (true when it succeeded, GetLastError() telling why not)
// once, and again after a short pause while it fails with a sharing or lock
// violation, at most kSharingTries times in all; `pause` waits the given
// milliseconds (Sleep, or a test's own). True once an attempt succeeds.
constexpr int kSharingTries = 5;
bool RetriedWhileShared(const std::function<bool()>& attempt,
                        const std::function<void(DWORD milliseconds)>& pause = Sleep);

}  // namespace platform
