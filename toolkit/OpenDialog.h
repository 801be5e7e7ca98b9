#pragma once
// The file-open dialog. Paths are UTF-16, so a file in a folder whose name the
// ANSI code page cannot spell is the one chosen.

#include <windows.h>

#include <string>

namespace toolkit {

class TOpenDialog {
 public:
  // Pairs of description and pattern, each ended by a zero, the whole by one
  // more ("qav.dat\0*.dat\0\0": a literal with its length keeps the zeros).
  explicit TOpenDialog(std::wstring filter) : filter_(std::move(filter)) {}

  // Offers FileName() where it fits the dialog's buffer (MAX_PATH, its zero
  // included), else none. True when a file was confirmed: FileName() is then
  // its full path. A cancel or a failure (such as a typed path longer than
  // the buffer) gives false and leaves FileName() as it was.
  bool Execute(HWND owner);

  const std::wstring& FileName() const noexcept { return fileName_; }
  // The file offered next time, as if chosen in it; kept whole, however long.
  void SetFileName(std::wstring fileName) { fileName_ = std::move(fileName); }

 private:
  std::wstring filter_;
  std::wstring fileName_;
};

}  // namespace toolkit
