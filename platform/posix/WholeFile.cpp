// Files written as a whole or not at all, as the shell link object of Windows
// saves them (through a temporary file, see platform/win32/ShellLink.cpp),
// and what the sweep of leftovers asks the system.
#include "platform/posix/WholeFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "platform/TemporarySaves.h"
#include "platform/posix/Files.h"
#include "text/Text.h"

namespace platform {

namespace {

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

// One save of `bytes` to `path` through a temporary file beside it.
class PosixTemporarySave final : public TemporarySave {
 public:
  PosixTemporarySave(const std::string& path, const std::string& bytes) : path_(path), bytes_(bytes) {
    const auto slash = path.rfind('/');
    folder_ = slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
  }

  bool Write() override {
    static std::uint32_t counter = 0;
    const std::string beside = folder_ == "/" ? folder_ : folder_ + "/";
    for (int attempt = 0; attempt < 100; ++attempt) {
      // A short name of its own, so a long shortcut name cannot make it too long.
      temporary_ = beside + TemporarySaveName(static_cast<std::uint32_t>(::getpid()), counter++);
      const int fd = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd < 0) {
        if (errno == EEXIST) continue;
        temporary_.clear();  // e.g. the folder does not exist: nothing to discard
        return false;
      }
      const bool written = WriteAll(fd, bytes_);
      return ::close(fd) == 0 && written;
    }
    temporary_.clear();
    return false;
  }

  // RENAME_NOREPLACE: the rename fails with EEXIST instead of replacing. A
  // file system or kernel without it (EINVAL, ENOSYS) is treated as if a
  // file were there, so the data is flushed before the rename all the same.
  Placed PlaceIfFree() override {
    if (::renameat2(AT_FDCWD, temporary_.c_str(), AT_FDCWD, path_.c_str(), RENAME_NOREPLACE) == 0) {
      return Placed::kPlaced;
    }
    return errno == EEXIST || errno == EINVAL || errno == ENOSYS ? Placed::kTaken : Placed::kFailed;
  }

  bool Flush() override {
    // Windows refuses to replace a file held open without sharing.
    if (IsHeldOpen(path_)) return false;
    return SyncPath(temporary_, O_RDONLY);
  }

  // The rename is journalled only once the folder itself is synced. Not
  // examined: once renamed, the shortcut is in its place either way.
  bool Replace() override {
    if (::rename(temporary_.c_str(), path_.c_str()) != 0) return false;
    SyncPath(folder_, O_RDONLY | O_DIRECTORY);
    return true;
  }

  void Discard() override {
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
  }

 private:
  static bool SyncPath(const std::string& path, int flags) {
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
  }

  const std::string& path_;
  const std::string& bytes_;
  std::string folder_;
  std::string temporary_;
};

}  // namespace

bool SaveWholeFile(const std::string& path, const std::string& bytes) {
  PosixTemporarySave save(path, bytes);
  return SaveThroughTemporary(save);
}

std::vector<FolderFile> FilesIn(const std::u16string& path) {
  std::vector<FolderFile> files;
  const std::string folder = text::NativePathOf(path);
  // Closed also when a push_back throws: the sweep that asked never fails.
  const std::unique_ptr<DIR, int (*)(DIR*)> entries(::opendir(folder.c_str()), &::closedir);
  if (!entries) return files;
  while (const dirent* entry = ::readdir(entries.get())) {
    struct stat info {};
    if (::lstat((folder + "/" + entry->d_name).c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    const auto written = std::chrono::seconds(info.st_mtim.tv_sec) + std::chrono::nanoseconds(info.st_mtim.tv_nsec);
    files.push_back({text::Utf8ToUtf16(entry->d_name),
                     std::chrono::system_clock::time_point(
                         std::chrono::duration_cast<std::chrono::system_clock::duration>(written))});
  }
  return files;
}

// EPERM: a process of another user runs with that id.
bool ProcessRuns(std::uint32_t processId) {
  return ::kill(static_cast<pid_t>(processId), 0) == 0 || errno != ESRCH;
}

// 4,194,304 is PID_MAX_LIMIT, the most /proc/sys/kernel/pid_max can be set to.
bool CanBeProcessId(std::uint32_t processId) { return processId >= 1 && processId <= 4194304; }

void RemoveFile(const std::u16string& path) { ::unlink(text::NativePathOf(path).c_str()); }

}  // namespace platform
