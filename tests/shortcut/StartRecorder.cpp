// The target the start tests give their shortcuts: it writes the command line
// it was started with and its current folder into "started.txt" beside
// itself, in UTF-16 (each followed by a line break), and ends. The record is
// written under another name and renamed when complete, so a test that sees
// it can read it whole. Its own name and folder are the test's (表示.exe in
// ツール), so that a shortcut must name them in Unicode to start it.
#include <windows.h>

#include <string>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  std::wstring self(32768, L'\0');
  self.resize(GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size())));
  const std::wstring folder = self.substr(0, self.find_last_of(L'\\') + 1);
  std::wstring current(32768, L'\0');
  current.resize(GetCurrentDirectoryW(static_cast<DWORD>(current.size()), current.data()));
  const std::wstring record = std::wstring(GetCommandLineW()) + L"\n" + current + L"\n";

  const std::wstring part = folder + L"started.part";
  const HANDLE file =
      CreateFileW(part.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 1;
  const DWORD bytes = static_cast<DWORD>(record.size() * sizeof(wchar_t));
  DWORD written = 0;
  const bool wrote = WriteFile(file, record.data(), bytes, &written, nullptr) != FALSE && written == bytes;
  CloseHandle(file);
  if (!wrote) return 1;
  return MoveFileExW(part.c_str(), (folder + L"started.txt").c_str(), MOVEFILE_REPLACE_EXISTING) ? 0 : 1;
}
