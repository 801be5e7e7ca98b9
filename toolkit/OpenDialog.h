#pragma once
// The file-open dialog. Paths are UTF-16, so a file in a folder whose name the
// ANSI code page cannot spell is the one chosen.

#include <windows.h>

#include <string>

namespace toolkit {

class TOpenDialog {
 public:
  // Pairs of description and pattern, each ended by a zero byte, the whole
  // ended by one more ("qav.dat\0*.dat\0\0", written as a literal with its
  // length so the embedded zeros survive).
  explicit TOpenDialog(std::wstring filter) : filter_(std::move(filter)) {}

  // Shows the dialog, offering FileName() as the initial file name where it
  // fits the dialog's buffer of 260 characters (MAX_PATH, its zero
  // included), and none where it does not. True when the user confirmed a
  // file: FileName() is then its full path. A cancel or a failure of the
  // dialog (such as a typed path longer than the buffer) gives false and
  // leaves FileName() as it was.
  bool Execute(HWND owner);

  const std::wstring& FileName() const noexcept { return fileName_; }
  // The file the dialog offers next time, as if it had been chosen in it;
  // kept whole, whatever its length.
  void SetFileName(std::wstring fileName) { fileName_ = std::move(fileName); }

 private:
  std::wstring filter_;
  std::wstring fileName_;
};

}  // namespace toolkit
