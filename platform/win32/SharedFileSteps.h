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
// once, and again after a pause while it fails with a sharing or lock
// violation, at most kSharingTries times in all: the pauses grow from 25 ms,
// about a second in all, as long as a scanner or an indexer may hold a small
// file. ERROR_ACCESS_DENIED is tried again as well, but only while
// `deniedMayPass` (when given) says another program's handle may be the
// cause, and at most `deniedTries` times in all. `pause` waits the given
// milliseconds (Sleep, or a test's own). True once an attempt succeeds; on
// failure GetLastError() is the last attempt's error.
constexpr int kSharingTries = 10;
bool RetriedWhileShared(const std::function<bool()>& attempt,
                        const std::function<void(DWORD milliseconds)>& pause = Sleep, int deniedTries = 1,
                        const std::function<bool()>& deniedMayPass = {});

// How many times a replace refused with ERROR_ACCESS_DENIED is tried when
// `refusedInARow` shortcuts before it in its folder were refused to the end
// (SaveRun::RefusedInARow): all kSharingTries at first, then half as many
// after each refusal, down to the one attempt. A reader of an old shortcut
// lets go within the retries; a folder that refuses every replace costs its
// run about one shortcut's retries.
int AccessDeniedTries(int refusedInARow);

}  // namespace platform
