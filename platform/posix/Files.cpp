#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <utility>
#include <vector>

#include "errors/Error.h"
#include "platform/Platform.h"
#include "platform/posix/Files.h"
#include "text/Text.h"

namespace platform {

namespace {

// The files this process holds open for reading, by device and inode. Windows
// refuses to replace a file that is open without sharing; posix would not, so
// the shortcut writer asks here first (IsHeldOpen). Other processes are not
// kept out: posix has no mandatory lock to match Windows' share mode 0. The
// program has one thread, which alone opens, closes and asks.
using FileId = std::pair<dev_t, ino_t>;
std::vector<FileId> held;

void Hold(const struct stat& info) { held.emplace_back(info.st_dev, info.st_ino); }

void Release(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return;
  const auto at = std::find(held.begin(), held.end(), FileId(info.st_dev, info.st_ino));
  if (at != held.end()) held.erase(at);
}
}  // namespace

bool IsHeldOpen(const std::string& nativePath) {
  struct stat info {};
  if (::stat(nativePath.c_str(), &info) != 0) return false;
  return std::find(held.begin(), held.end(), FileId(info.st_dev, info.st_ino)) != held.end();
}

ReadOnlyFile ReadOnlyFile::Open(const std::u16string& path) {
  // O_NONBLOCK: opening a named pipe (or a device) must not wait for a writer;
  // anything but a regular file is refused right after.
  const int fd = ::open(text::NativePathOf(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) throw errors::FileOpenError(path);
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    throw errors::FileOpenError(path);
  }
  Hold(info);
  return ReadOnlyFile(fd, path);
}

void ReadOnlyFile::Close() noexcept {
  if (handle_ == kNoHandle) return;
  Release(static_cast<int>(handle_));
  ::close(static_cast<int>(handle_));
  handle_ = kNoHandle;
}

std::int64_t ReadOnlyFile::Size() const {
  struct stat info {};
  if (::fstat(static_cast<int>(handle_), &info) != 0) throw errors::FileSizeError(path_);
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
      throw errors::FileReadError(path_);
    }
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return done;
}

std::u16string ExecutablePath() {
  char buffer[PATH_MAX + 1];
  const ssize_t length = ::readlink("/proc/self/exe", buffer, PATH_MAX);
  if (length <= 0) return {};
  return text::ProgramPathOfNative(std::string_view(buffer, static_cast<std::size_t>(length)));
}

bool SetCurrentFolder(const std::u16string& path) { return ::chdir(text::NativePathOf(path).c_str()) == 0; }

bool CreateFolder(const std::u16string& path) { return ::mkdir(text::NativePathOf(path).c_str(), 0777) == 0; }

namespace {
// Windows' upper-case table for the letters a Japanese Windows can name files
// with: ASCII, Latin-1, Greek, Cyrillic and the full-width Latin letters.
char16_t UpperCase(char16_t unit) {
  if ((unit >= u'a' && unit <= u'z') || (unit >= 0xE0 && unit <= 0xFE && unit != 0xF7) ||
      (unit >= 0x3B1 && unit <= 0x3C9 && unit != 0x3C2) || (unit >= 0x430 && unit <= 0x44F) ||
      (unit >= 0xFF41 && unit <= 0xFF5A)) {
    return static_cast<char16_t>(unit - 0x20);
  }
  if (unit >= 0x450 && unit <= 0x45F) return static_cast<char16_t>(unit - 0x50);
  return unit;
}
}  // namespace

int CompareFileNames(std::u16string_view a, std::u16string_view b) {
  const std::size_t common = std::min(a.size(), b.size());
  // Units that are the same are the same in upper case too: names that
  // share a long beginning are told apart where they first differ.
  const auto same =
      static_cast<std::size_t>(std::mismatch(a.begin(), a.begin() + common, b.begin()).first - a.begin());
  for (std::size_t i = same; i < common; ++i) {
    const char16_t left = UpperCase(a[i]);
    const char16_t right = UpperCase(b[i]);
    if (left != right) return left < right ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

}  // namespace platform
