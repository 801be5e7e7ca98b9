#pragma once
// The one seam between the program and the operating system. The core (list
// reader, conversion run, shortcut writer) asks the system for nothing else.
// CMake compiles exactly one implementation: platform/win32 or platform/posix.
//
// Texts are bytes of the ANSI code page, as on Windows. On Windows that is the
// system's code page (932, Shift-JIS, on the systems the program serves). The
// posix build plays a Japanese Windows: its ANSI code page is CP932, paths use
// "\" as the separator, and the layer turns them into UTF-8 with "/" only where
// it touches the file system.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

// ---- The ANSI code page ---------------------------------------------------

// The number of the ANSI code page (932 for Shift-JIS).
unsigned AnsiCodePage();
// Whether `byte` starts a double-byte character in the ANSI code page.
bool IsLeadByte(unsigned char byte);
// ANSI bytes to UTF-16, as MultiByteToWideChar(CP_ACP) converts them.
std::u16string AnsiToUtf16(std::string_view ansi);
// UTF-16 to ANSI bytes; characters the code page lacks become "?".
std::string Utf16ToAnsi(std::u16string_view utf16);

// ---- Files and folders ----------------------------------------------------

// A file opened for reading with no sharing: while it is open, nobody else can
// open it. Move-only; closed by the destructor.
class ReadOnlyFile {
 public:
  // Throws FileOpenError with the path when the file cannot be opened.
  static ReadOnlyFile Open(const std::string& ansiPath);

  ReadOnlyFile(ReadOnlyFile&& other) noexcept;
  ReadOnlyFile& operator=(ReadOnlyFile&& other) noexcept;
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
  ~ReadOnlyFile();

  // The file's size in bytes.
  std::int64_t Size() const;
  // Reads up to `byteCount` bytes at `offset` into `buffer`; returns how many
  // were read, fewer only at the end of the file. Throws Error on a read error.
  std::size_t ReadAt(std::int64_t offset, void* buffer, std::size_t byteCount) const;

 private:
  explicit ReadOnlyFile(std::intptr_t handle) noexcept : handle_(handle) {}
  void Close() noexcept;
  std::intptr_t handle_;
};

// The full path of the running executable.
std::string ExecutablePath();
// Makes `ansiPath` the process's current folder; false on failure.
bool SetCurrentFolder(const std::string& ansiPath);
// Creates the folder `ansiPath` (relative paths against the current folder);
// false on failure, also when it exists already.
bool CreateFolder(const std::string& ansiPath);

// ---- The shell link object --------------------------------------------------

// One shortcut's shell link object. Texts are zero-terminated ANSI strings, so
// a text is taken only up to its first zero byte. The results of the setters
// and of the save are the object's business: the program does not examine them.
class ShellLink {
 public:
  virtual ~ShellLink() = default;
  virtual void SetArguments(const char* arguments) = 0;
  virtual void SetPath(const char* path) = 0;
  virtual void SetWorkingDirectory(const char* folder) = 0;
  virtual void SetShowCmd(int showCommand) = 0;
  virtual void SetIconLocation(const char* iconFile, int iconIndex) = 0;
  // Saves the shortcut to `path` (a save of a copy). A failed save writes nothing.
  virtual void Save(const std::u16string& path) = 0;
};

// Creates a shell link object. Throws ComError when it cannot be created and
// InterfaceNotSupportedError when it lacks an interface the program needs.
std::unique_ptr<ShellLink> CreateShellLink();

}  // namespace platform
