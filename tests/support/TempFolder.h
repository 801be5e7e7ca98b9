#pragma once
// A fresh, empty folder for one test, removed with everything in it at the end.

#include <string>

namespace testsupport {

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // The folder as a program path (ANSI, "\" separators), without a trailing "\".
  const std::string& AnsiPath() const { return ansiPath_; }
  // The same folder as the host sees it (UTF-8, "/" separators), for
  // std::filesystem in the tests.
  const std::string& HostPath() const { return hostPath_; }

 private:
  std::string ansiPath_;
  std::string hostPath_;
};

// Writes `bytes` to the program path `ansiPath`.
void WriteFileBytes(const std::string& ansiPath, const std::string& bytes);
// Reads the whole file at the program path `ansiPath`; empty if it cannot.
std::string ReadFileBytes(const std::string& ansiPath);

}  // namespace testsupport
