/*
 * Translates between the program's UTF-16 paths and std::filesystem paths, and builds a test's
 * folder and file access on that. The constructor creates a uniquely named folder and keeps its
 * absolute path in two forms; the destructor rebuilds the path from the UTF-8 form to delete it.
 * In the Windows build program paths are used unchanged, elsewhere the text functions convert
 * them.
 */
#include "tests/support/TempFolder.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/Platform.h"
#include "text/Text.h"

namespace testsupport {

namespace fs = std::filesystem;

namespace {

// The host path of a program path. Under Wine the program's paths are the
// file system's own; natively they become its UTF-8 form.
fs::path HostPathOf(const std::u16string& path) {
#ifdef _WIN32
  return fs::path(path);
#else
  return fs::path(text::NativePathOf(path));
#endif
}

std::u16string ProgramPathOf(const fs::path& path) {
#ifdef _WIN32
  return path.u16string();
#else
  return text::ProgramPathOfNative(path.string());
#endif
}

}  // namespace

fs::path FileSystemPathOf(const std::u16string& path) { return HostPathOf(path); }

std::u16string ProgramPathOfHostPath(const std::string& hostUtf8) {
#ifdef _WIN32
  return text::WinePathOfUnixPath(hostUtf8);
#else
  return text::ProgramPathOfNative(hostUtf8);
#endif
}

TempFolder::TempFolder() {
  static std::atomic<unsigned> counter{0};
  fs::path base;
  // An unset or empty variable falls back to the system's temporary folder. In the Windows build a
  // root of /tmp/x becomes Z:\tmp\x.
  if (const char* root = std::getenv("QAV2LNK_TEST_TMP"); root != nullptr && *root != '\0') {
    base = HostPathOf(ProgramPathOfHostPath(root));
  } else {
    base = fs::temp_directory_path();
  }
  std::ostringstream name;
  // The counter separates folders created within one clock tick, such as t500-0 and t500-1.
  name << "t" << std::chrono::steady_clock::now().time_since_epoch().count() << "-" << counter++;
  const fs::path path = base / name.str();
  fs::create_directories(path);
  // Made absolute now, so that the destructor still finds the folder after a test changes the
  // current one.
  const fs::path canonical = fs::absolute(path).lexically_normal().make_preferred();
  hostPath_ = text::Utf16ToUtf8(canonical.u16string());
  path_ = ProgramPathOf(canonical);
}

TempFolder::~TempFolder() {
  // A folder that is the current folder cannot be removed on Windows: leave it first.
  std::error_code ignored;
  fs::current_path(fs::path(text::Utf8ToUtf16(hostPath_)).parent_path(), ignored);
  fs::remove_all(fs::path(text::Utf8ToUtf16(hostPath_)), ignored);
}

void WriteFileBytes(const std::u16string& path, const std::string& bytes) {
  std::ofstream out(HostPathOf(path), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadFileBytes(const std::u16string& path) {
  std::ifstream in(HostPathOf(path), std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

}  // namespace testsupport
