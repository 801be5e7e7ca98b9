/*
 * Tells whether a folder is held open by asking for it with no sharing at all: a sharing violation
 * means that someone has it.
 */
#include <windows.h>

#include "tests/platform/HeldFolder.h"
#include "text/Wide.h"

namespace platformtest {

bool FolderIsHeld(const std::u16string& path) {
  // A directory can be opened by CreateFileW only with FILE_FLAG_BACKUP_SEMANTICS.
  const HANDLE folder = CreateFileW(text::AsWide(path.c_str()), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (folder == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_SHARING_VIOLATION;
  CloseHandle(folder);
  return false;
}

}  // namespace platformtest
