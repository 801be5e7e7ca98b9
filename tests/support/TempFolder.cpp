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
// UTF-16 built from the ANSI bytes, so Japanese names come through intact.
fs::path HostPathOf(const std::string& ansiPath) {
  std::u16string wide = platform::AnsiToUtf16(ansiPath);
#ifndef _WIN32
  for (auto& unit : wide) {
    if (unit == u'\\') unit = u'/';
  }
#endif
  return fs::path(wide);
}

std::string AnsiOf(const fs::path& path) {
  std::u16string wide = path.u16string();
#ifndef _WIN32
  for (auto& unit : wide) {
    if (unit == u'/') unit = u'\\';
  }
#endif
  return platform::Utf16ToAnsi(wide);
}

}  // namespace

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
  ansiPath_ = AnsiOf(canonical);
}

TempFolder::~TempFolder() {
  // A folder that is the current folder cannot be removed on Windows: leave it first.
  std::error_code ignored;
  fs::current_path(fs::path(platform::Utf8ToUtf16(hostPath_)).parent_path(), ignored);
  fs::remove_all(fs::path(platform::Utf8ToUtf16(hostPath_)), ignored);
}

void WriteFileBytes(const std::string& ansiPath, const std::string& bytes) {
  std::ofstream out(HostPathOf(ansiPath), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadFileBytes(const std::string& ansiPath) {
  std::ifstream in(HostPathOf(ansiPath), std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

}  // namespace testsupport
