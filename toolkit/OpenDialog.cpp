#include "toolkit/OpenDialog.h"

#include <commdlg.h>

#include <array>
#include <cwchar>

namespace toolkit {

bool TOpenDialog::Execute(HWND owner) {
  std::array<wchar_t, MAX_PATH> buffer{};
  // The kept path may be longer than the buffer (a drop, the command line):
  // then the dialog offers no file name rather than a cut one, which would
  // name another file.
  if (fileName_.size() < buffer.size()) std::wmemcpy(buffer.data(), fileName_.data(), fileName_.size());

  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = owner;
  dialog.lpstrFilter = filter_.c_str();
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = buffer.data();
  dialog.nMaxFile = static_cast<DWORD>(buffer.size());
  // No OFN_FILEMUSTEXIST or OFN_PATHMUSTEXIST: a typed name is taken as it is
  // and the run reports a missing file. No OFN_NOCHANGEDIR either: the dialog
  // may leave the current folder where the user went, which the run sets anew.
  dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ENABLESIZING;

  // A false result is a cancel or a failure (CommDlgExtendedError tells
  // which); both start nothing, so they need not be told apart.
  if (!GetOpenFileNameW(&dialog)) return false;
  fileName_.assign(buffer.data(), wcsnlen(buffer.data(), buffer.size()));
  return true;
}

}  // namespace toolkit
