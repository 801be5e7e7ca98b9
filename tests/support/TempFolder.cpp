#include "tests/support/TempFolder.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/Platform.h"
#include "platform/Text.h"

namespace testsupport {

namespace fs = std::filesystem;

namespace {

// The host path of a program path: both builds use std::filesystem with
// UTF-16, so any name comes through intact.
fs::path HostPathOf(std::u16string wide) {
#ifndef _WIN32
  for (auto& unit : wide) {
    if (unit == u'\\') unit = u'/';
  }
#endif
  return fs::path(wide);
}

std::u16string ProgramPathOf(const fs::path& path) {
  std::u16string wide = path.u16string();
#ifndef _WIN32
  for (auto& unit : wide) {
    if (unit == u'/') unit = u'\\';
  }
#endif
  return wide;
}

}  // namespace

fs::path FileSystemPathOf(const std::u16string& path) { return HostPathOf(path); }

std::u16string ProgramPathOfHostPath(const std::string& hostUtf8) {
#ifdef _WIN32
  return ProgramPathOf(fs::path(platform::Utf8ToUtf16("Z:" + hostUtf8)).make_preferred());
#else
  return ProgramPathOf(fs::path(hostUtf8));
#endif
}

TempFolder::TempFolder() {
  static std::atomic<unsigned> counter{0};
  fs::path base;
  if (const char* root = std::getenv("QAV2LNK_TEST_TMP"); root != nullptr && *root != '\0') {
#ifdef _WIN32
    // Under Wine the build folder is reached through drive Z:.
    base = fs::path(std::string("Z:") + root);
#else
    base = fs::path(root);
#endif
  } else {
    base = fs::temp_directory_path();
  }
  std::ostringstream name;
  name << "t" << std::chrono::steady_clock::now().time_since_epoch().count() << "-" << counter++;
  const fs::path path = base / name.str();
  fs::create_directories(path);
  const fs::path canonical = fs::absolute(path).lexically_normal().make_preferred();
  hostPath_ = platform::Utf16ToUtf8(canonical.u16string());
  path_ = ProgramPathOf(canonical);
}

TempFolder::~TempFolder() {
  // A folder that is the current folder cannot be removed on Windows: leave it first.
  std::error_code ignored;
  fs::current_path(fs::path(platform::Utf8ToUtf16(hostPath_)).parent_path(), ignored);
  fs::remove_all(fs::path(platform::Utf8ToUtf16(hostPath_)), ignored);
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
