#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "platform/Error.h"
#include "platform/Platform.h"
#include "platform/posix/NativePath.h"

namespace platform {

namespace {
constexpr std::intptr_t kNoHandle = -1;
}

ReadOnlyFile ReadOnlyFile::Open(const std::string& ansiPath) {
  const int fd = ::open(ToNativePath(ansiPath).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw FileOpenError(ansiPath);
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    throw FileOpenError(ansiPath);
  }
  return ReadOnlyFile(fd);
}

ReadOnlyFile::ReadOnlyFile(ReadOnlyFile&& other) noexcept : handle_(other.handle_) { other.handle_ = kNoHandle; }

ReadOnlyFile& ReadOnlyFile::operator=(ReadOnlyFile&& other) noexcept {
  if (this != &other) {
    Close();
    handle_ = other.handle_;
    other.handle_ = kNoHandle;
  }
  return *this;
}

ReadOnlyFile::~ReadOnlyFile() { Close(); }

void ReadOnlyFile::Close() noexcept {
  if (handle_ != kNoHandle) ::close(static_cast<int>(handle_));
  handle_ = kNoHandle;
}

std::int64_t ReadOnlyFile::Size() const {
  struct stat info {};
  if (::fstat(static_cast<int>(handle_), &info) != 0) throw Error("ファイルの大きさを読めません");
  return static_cast<std::int64_t>(info.st_size);
}

std::size_t ReadOnlyFile::ReadAt(std::int64_t offset, void* buffer, std::size_t byteCount) const {
  std::size_t done = 0;
  auto* out = static_cast<char*>(buffer);
  while (done < byteCount) {
    const ssize_t got = ::pread(static_cast<int>(handle_), out + done, byteCount - done,
                                static_cast<off_t>(offset) + static_cast<off_t>(done));
    if (got < 0) {
      if (errno == EINTR) continue;
      throw Error("ファイルを読めません");
    }
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return done;
}

std::string ExecutablePath() {
  char buffer[PATH_MAX + 1];
  const ssize_t length = ::readlink("/proc/self/exe", buffer, PATH_MAX);
  if (length <= 0) return {};
  return FromNativePath(std::string_view(buffer, static_cast<std::size_t>(length)));
}

bool SetCurrentFolder(const std::string& ansiPath) { return ::chdir(ToNativePath(ansiPath).c_str()) == 0; }

bool CreateFolder(const std::string& ansiPath) { return ::mkdir(ToNativePath(ansiPath).c_str(), 0777) == 0; }

}  // namespace platform
