#pragma once
// A fresh, empty folder for one test, removed with everything in it at the end.

#include <filesystem>
#include <string>

namespace testsupport {

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // The folder as a program path (UTF-16, "\" separators), without a trailing "\".
  const std::u16string& Path() const { return path_; }
  // The same folder as the host sees it (UTF-8, "/" separators), for
  // std::filesystem in the tests.
  const std::string& HostPath() const { return hostPath_; }

 private:
  std::u16string path_;
  std::string hostPath_;
};

// The program path of a folder the host names (UTF-8, "/" separators): under
// Wine the host's files are on drive Z:.
std::u16string ProgramPathOfHostPath(const std::string& hostUtf8);
// The path std::filesystem takes for the program path `path`.
std::filesystem::path FileSystemPathOf(const std::u16string& path);

// Writes `bytes` to the program path `path`.
void WriteFileBytes(const std::u16string& path, const std::string& bytes);
// Reads the whole file at the program path `path`; empty if it cannot.
std::string ReadFileBytes(const std::u16string& path);

}  // namespace testsupport
