#pragma once
// The temporary files a shortcut's save goes through, shared by both shell
// link objects and by the removal of what a save left behind.
//
// A save writes ".qav2lnk-<process id>-<number>.tmp" beside the shortcut and
// then puts it in the shortcut's place or removes it. One that another program
// holds past the save's retries is removed when the run ends (SaveRun). One
// that stays after that was left by a process that ended in the middle of a
// save (killed, crashed, power lost) or by a reader that held it past the
// run's end; the process id in its name tells whether its writer may still be
// at work.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// ---- Names ------------------------------------------------------------------

// The temporary file name for the `number`th save of the process `processId`.
std::string TemporarySaveName(std::uint32_t processId, std::uint32_t number);

// The process id in `fileName` when it is a name TemporarySaveName gives for
// a process this system can have (decimal numbers without leading zeros, an
// id CanBeProcessId accepts, the letters as given); nothing for every other
// name, so a user's own file never matches.
std::optional<std::uint32_t> TemporarySaveWriter(std::string_view fileName);

// ---- A save through a temporary file ----------------------------------------

// The steps of one save, each system's own (platform/win32/ShellLink.cpp,
// platform/posix/WholeFile.cpp); SaveThroughTemporary puts them in order.
class TemporarySave {
 public:
  enum class Placed { kPlaced, kTaken, kFailed };
  virtual ~TemporarySave() = default;
  // Writes the whole shortcut to the temporary file; false on failure.
  virtual bool Write() = 0;
  // Renames the temporary file to the shortcut's path if nothing is there:
  // kTaken when something is, kFailed on any other failure.
  virtual Placed PlaceIfFree() = 0;
  // Makes the temporary file's data reach the disk; false on failure.
  virtual bool Flush() = 0;
  // Renames the temporary file over what is at the shortcut's path, the
  // rename itself written through to the disk; false on failure.
  virtual bool Replace() = 0;
  // Removes the temporary file, or whatever part of it was written; what
  // cannot be removed yet is handed to the run (SaveRun::KeepForTheEnd).
  virtual void Discard() = 0;
};

// Saves through `save`: written, then renamed into the shortcut's place. A
// file that is there already is replaced only after the new one's data is on
// the disk, so that a power loss right after the rename cannot leave an empty
// or zero-filled file where a whole shortcut was: the file system journals the
// rename, not the data. A first save needs no flush: a power loss can cost it
// only the new shortcut, never an old one. True when the shortcut is in place;
// on failure the temporary file is discarded and what was at the path stays.
bool SaveThroughTemporary(TemporarySave& save);

// ---- The sweep of leftovers: what each system answers -----------------------

struct FolderFile {
  std::u16string name;
  std::chrono::system_clock::time_point lastWrite;
};

// The plain files in the folder `path` (no folders; posix: no symbolic links
// either) with the times they were last written; empty when the folder cannot
// be read.
std::vector<FolderFile> FilesIn(const std::u16string& path);

// Whether a process with the id `processId` runs, or may: an id that cannot
// be asked about (another user's process) counts as running.
// Windows: a process that has not ended. posix: kill(pid, 0) finds it.
bool ProcessRuns(std::uint32_t processId);

// Whether this system gives a process the id `processId`.
// Windows: a multiple of 4 above 0. posix: 1 to 4,194,304 (Linux's largest
// pid_max).
bool CanBeProcessId(std::uint32_t processId);

// Removes the file `path`; what cannot be removed stays.
void RemoveFile(const std::u16string& path);

// RemoveLeftoverSaves (Platform.h) with the start of the sweeping process
// given: a leftover is removed only when it was last written before `start`.
void RemoveLeftoverSavesWrittenBefore(const std::u16string& path,
                                      std::chrono::system_clock::time_point start) noexcept;

}  // namespace platform
