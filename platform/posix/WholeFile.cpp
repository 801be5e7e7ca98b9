// Files written as a whole or not at all, as the shell link object of Windows
// saves them (there through a temporary file, see platform/win32/ShellLink.cpp),
// and the removal of the temporary files that interrupted saves left.
#include "platform/posix/WholeFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>

#include "platform/Platform.h"
#include "platform/TemporarySaves.h"
#include "platform/posix/Files.h"
#include "text/Text.h"

namespace platform {

namespace {

// Closes a descriptor and removes the file being written unless it was kept.
class TemporaryFile {
 public:
  TemporaryFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() {
    Close();
    if (!kept_) ::unlink(path_.c_str());
  }
  int Fd() const { return fd_; }
  const std::string& Path() const { return path_; }
  bool Close() {
    if (fd_ < 0) return true;
    const bool closed = ::close(fd_) == 0;
    fd_ = -1;
    return closed;
  }
  void Keep() { kept_ = true; }

 private:
  int fd_;
  std::string path_;
  bool kept_ = false;
};

bool WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(wrote);
  }
  return true;
}

// Writes `bytes` to `path` as a whole or not at all: the bytes go to a new file
// beside it, which then replaces `path` in one step. A failure leaves an
// existing file at `path` as it was and no temporary file behind.
bool ReplaceFile(const std::string& path, const std::string& bytes) {
  static std::uint32_t counter = 0;
  const auto slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  for (int attempt = 0; attempt < 100; ++attempt) {
    // A short name of its own, so a long shortcut name cannot make it too long.
    const std::string temporary =
        folder + TemporarySaveName(static_cast<std::uint32_t>(::getpid()), counter++);
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return false;  // e.g. the folder does not exist
    }
    TemporaryFile file(fd, temporary);
    if (!WriteAll(file.Fd(), bytes) || !file.Close()) return false;
    if (::rename(file.Path().c_str(), path.c_str()) != 0) return false;
    file.Keep();
    return true;
  }
  return false;
}

}  // namespace

// Writes `bytes` to `path` as a whole or not at all. A new file is written in
// place (removed again if the write fails), which saves a rename per
// shortcut; an existing one is replaced through a temporary file, unless this
// process holds it open (a file held open exists, so only then is it asked).
bool SaveWholeFile(const std::string& path, const std::string& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return errno == EEXIST && !IsHeldOpen(path) && ReplaceFile(path, bytes);
  TemporaryFile file(fd, path);
  if (!WriteAll(file.Fd(), bytes) || !file.Close()) return false;
  file.Keep();
  return true;
}

void RemoveLeftoverSaves(const std::u16string& path) {
  const std::string folder = text::NativePathOf(path);
  DIR* const entries = ::opendir(folder.c_str());
  if (entries == nullptr) return;
  const auto self = static_cast<std::uint32_t>(::getpid());
  while (const dirent* entry = ::readdir(entries)) {
    const std::optional<std::uint32_t> writer = TemporarySaveWriter(entry->d_name);
    if (!writer || *writer == self || *writer > INT32_MAX) continue;
    // Only a process id with no process behind it: a writer that still runs
    // (or is another user's, EPERM) keeps its file.
    if (::kill(static_cast<pid_t>(*writer), 0) == 0 || errno != ESRCH) continue;
    const std::string file = folder + "/" + entry->d_name;
    struct stat info {};
    // Not examined: a file that cannot be removed stays.
    if (::lstat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode)) ::unlink(file.c_str());
  }
  ::closedir(entries);
}

}  // namespace platform
