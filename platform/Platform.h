#pragma once
// The one seam between the program and the operating system. The core (list
// reader, conversion run, shortcut writer) asks the system for nothing else.
// CMake compiles exactly one implementation: platform/win32 or platform/posix.
//
// Texts are bytes of the ANSI code page, as on Windows. On Windows that is the
// system's code page (932, Shift-JIS, on the systems the program serves). The
// posix build plays a Japanese Windows: its ANSI code page is CP932. A run's
// texts are bytes of the code page it was handed (see "The code page of a
// run's texts" below): the ANSI code page, or Shift-JIS on another system.
//
// Paths are UTF-16 with "\" as the separator, so that the program's own
// folder and the list's path keep characters the ANSI code page lacks (a
// folder named "café" or "한글"). The posix layer turns them into UTF-8 with
// "/" only where it touches the file system.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "text/Text.h"

namespace platform {

// ---- The ANSI code page ---------------------------------------------------

// The number of the ANSI code page (932 for Shift-JIS). posix: always 932.
unsigned AnsiCodePage();
// Whether `byte` starts a double-byte character in the ANSI code page.
// posix: the lead bytes of CP932, 0x81-0x9F and 0xE0-0xFC.
bool IsLeadByte(unsigned char byte);
// ANSI bytes to UTF-16, as MultiByteToWideChar(CP_ACP) converts them: a lead
// byte and the byte after it are one character; a pair or byte without a
// character becomes U+30FB, never two characters (so a 0x5C second byte never
// turns into a "\"). Never fails; empty in, empty out. posix: the same
// conversion, built to match Windows' table byte for byte.
std::u16string AnsiToUtf16(text::AnsiView ansi);
// UTF-16 to ANSI bytes; characters the code page lacks become "?". Never fails.
text::AnsiText Utf16ToAnsi(std::u16string_view utf16);

// ---- The code page of a run's texts ------------------------------------------

// The lists are Shift-JIS. On a system whose ANSI code page is another, the
// user may have a run read them as Shift-JIS all the same: every Windows has
// the table of code page 932, whatever its own code page.
inline constexpr unsigned kShiftJis = 932;

// Whether `byte` starts a double-byte character in `codePage`, the ANSI code
// page or kShiftJis. Windows: IsDBCSLeadByteEx. posix: CP932's lead bytes,
// whatever the number (CP932 is the only code page there).
bool IsLeadByteIn(unsigned codePage, unsigned char byte);
// Bytes of `codePage` to UTF-16, as MultiByteToWideChar(codePage) converts
// them; for the ANSI code page the same as AnsiToUtf16, and Shift-JIS on any
// system as AnsiToUtf16 on a Japanese one (a pair without a character is one
// U+30FB). Never fails; empty in, empty out. posix: AnsiToUtf16.
std::u16string TextToUtf16(unsigned codePage, text::AnsiView text);

// ---- Files and folders ----------------------------------------------------

// A file opened for reading with no sharing. Move-only; closed by the
// destructor.
// Windows: share mode 0, so while it is open no other program can open the
// file, and no file can be saved over it.
// posix: posix has no mandatory lock. Other processes are not kept out; within
// this process the shortcut writer refuses to save over a file held open here,
// as Windows would.
class ReadOnlyFile {
 public:
  // Throws FileOpenError with the path when the file cannot be opened: missing,
  // no access, held by another program (Windows), or not a plain file (a
  // folder; posix also a named pipe or a device, refused without waiting).
  static ReadOnlyFile Open(const std::u16string& path);

  ReadOnlyFile(ReadOnlyFile&& other) noexcept;
  ReadOnlyFile& operator=(ReadOnlyFile&& other) noexcept;
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
  ~ReadOnlyFile();

  // The file's size in bytes. Throws FileSizeError with the path when the
  // system cannot tell it.
  std::int64_t Size() const;
  // Reads up to `byteCount` bytes at `offset` into `buffer`; returns how many
  // were read, fewer only at the end of the file. Throws FileReadError with
  // the path on a read error.
  std::size_t ReadAt(std::int64_t offset, void* buffer, std::size_t byteCount) const;

 private:
  // Windows' INVALID_HANDLE_VALUE (not NULL), and no descriptor on posix.
  static constexpr std::intptr_t kNoHandle = -1;
  ReadOnlyFile(std::intptr_t handle, std::u16string path) noexcept : handle_(handle), path_(std::move(path)) {}
  // Each implementation closes its own kind of handle.
  void Close() noexcept;
  std::intptr_t handle_;
  std::u16string path_;  // as opened, for the errors to name
};

// The full path of the running executable, "\" separated. Empty only when the
// system cannot tell it (it always can for a running program's own module).
// posix: from /proc/self/exe, with "/" turned into "\".
std::u16string ExecutablePath();
// Makes `path` the process's current folder; false on failure.
bool SetCurrentFolder(const std::u16string& path);
// Creates the folder `path` (relative paths against the current folder);
// false on failure, also when it exists already. Windows makes a name that
// ends in dots or spaces without them; posix makes it as given.
bool CreateFolder(const std::u16string& path);

// Removes from the folder `path` what saves of shortcuts left behind when
// their process ended in the middle of one (killed, crashed, power lost). A
// file is removed only when it is surely such a leftover: its name is one
// ShellLink::Save gives its temporary files, with an id a process of this
// system can have; no process with that id runs; and it was last written
// before this process started (a file written since may be the save of an
// instance running beside this one, whose id an ended process had before).
// A user's own files, folders and any other name are never touched. Never
// fails: what cannot be removed or looked at stays. The rule is the same on
// both systems (platform/TemporarySaves.cpp); each gives only the folder's
// files with their times and whether an id runs.
void RemoveLeftoverSaves(const std::u16string& path) noexcept;

// Compares two file names as the file system of Windows does: ordinal, without
// regard to case (each UTF-16 unit upper-cased by the system's table). Returns
// a negative number, zero or a positive number, so it also orders names.
// Windows: CompareStringOrdinal. posix: the same over the upper-case mapping
// of the letters CP932 can hold (Latin, full-width Latin, Greek, Cyrillic).
int CompareFileNames(std::u16string_view a, std::u16string_view b);

// ---- What the saves of one run share ------------------------------------------

// The state one run's saves hand on to each other; the run owns one and hands
// it to every save (ShellLink::Save). Not copied: a copy would remove the
// same files twice and forget the refusals of the other.
class SaveRun {
 public:
  SaveRun() = default;
  SaveRun(const SaveRun&) = delete;
  SaveRun& operator=(const SaveRun&) = delete;
  // Removes the temporary files still held (RemoveHeldTemporaries), also when
  // a stop or an error ends the run.
  ~SaveRun();

  // A temporary file another program held past its save's retries: removed
  // at the run's end, when that program has most likely let go of it.
  void KeepForTheEnd(std::u16string temporaryPath);
  // Removes those temporary files; one that is still held stays, for the
  // sweep of a later run (RemoveLeftoverSaves). Never fails.
  void RemoveHeldTemporaries() noexcept;
  std::size_t HeldTemporaryCount() const noexcept { return held_.size(); }

  // How many shortcuts in a row in `folder` the system refused to replace to
  // the end of their retries (an old shortcut that stays open, read-only, or
  // a folder whose rights deny the replace); 0 for any other folder than the
  // last one told of. Windows shortens the retries of the next refusal by it,
  // so that a folder that refuses every replace costs its run about one
  // shortcut's retries, not each shortcut's.
  int RefusedInARow(std::u16string_view folder) const noexcept;
  // The save of a shortcut in `folder` was refused to the end.
  void Refused(std::u16string_view folder);
  // A shortcut in `folder` was saved: its next refusal gets its full retries.
  void Saved(std::u16string_view folder);

 private:
  std::vector<std::u16string> held_;
  std::u16string refusingFolder_;
  int refusedInARow_ = 0;
};

// ---- The shell link object --------------------------------------------------

// One shortcut's shell link object. Texts are zero-terminated strings in the
// code page the object was made for, so a text is taken only up to its first
// zero byte. The results of the setters
// are the object's business: the program does not examine them.
class ShellLink {
 public:
  virtual ~ShellLink() = default;
  virtual void SetArguments(const char* arguments) = 0;
  virtual void SetPath(const char* path) = 0;
  virtual void SetWorkingDirectory(const char* folder) = 0;
  virtual void SetShowCmd(int showCommand) = 0;
  virtual void SetIconLocation(const char* iconFile, int iconIndex) = 0;
  // Saves the shortcut to `path` (a save of a copy); true when it was saved.
  // The shortcut is written beside `path` first (see TemporarySaves.h) and
  // takes its place only when it is complete: a failed save leaves an earlier
  // file at `path` as it was, and its temporary file is removed, or, where
  // another program holds it past the save's retries, handed to `run`, which
  // removes it at its end. An earlier file is replaced only once the new
  // one's data is on the disk, and the rename is written through, so that
  // after a power loss the path holds the old shortcut or the new one, whole.
  // Windows: FlushFileBuffers, then MoveFileExW with MOVEFILE_WRITE_THROUGH;
  // a file that another program (a virus scanner, the indexer, Explorer
  // reading an icon) holds for a moment is shared with it and each step
  // tried again for about a second before the save counts as failed (see
  // SaveRun for a folder that refuses every replace). posix: fsync, rename,
  // then the folder fsync'd.
  virtual bool Save(const std::u16string& path, SaveRun& run) = 0;
};

// Creates a shell link object whose texts are bytes of `codePage` (the ANSI
// code page or kShiftJis). Windows: the shell's CLSID_ShellLink through
// IPersistFile and, for the ANSI code page, IShellLinkA, which takes the texts
// as they are; for another code page through IShellLinkW, with each text
// converted from that code page (TextToUtf16). Throws ComError when it cannot
// be created and InterfaceNotSupportedError when it lacks an interface the
// program needs. posix: the program's own object, which writes the Shell Link
// Binary File Format itself; it never throws.
std::unique_ptr<ShellLink> CreateShellLink(unsigned codePage);

}  // namespace platform
