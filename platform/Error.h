#pragma once
// The program's errors. Each carries a message template in UTF-8 (the program's
// own texts) and, where the message names a file, that file's path as bytes of
// the ANSI code page. Keeping the two apart lets the window show both correctly
// through the wide API without guessing the encoding of a mixed string.

#include <stdexcept>
#include <string>

namespace platform {

class Error : public std::exception {
 public:
  // `formatUtf8` may hold one "%s", replaced by `ansiArgument` in the message.
  explicit Error(std::string formatUtf8, std::string ansiArgument = {});

  const std::string& FormatUtf8() const noexcept { return format_; }
  const std::string& AnsiArgument() const noexcept { return argument_; }

  // The whole message as UTF-16 (the argument converted from the ANSI code page).
  std::u16string Message() const;
  // The whole message as UTF-8.
  const char* what() const noexcept override { return utf8_.c_str(); }

 private:
  std::string format_;
  std::string argument_;
  std::string utf8_;
};

// A file that cannot be opened for reading: missing, locked, no access.
class FileOpenError : public Error {
 public:
  explicit FileOpenError(const std::string& ansiPath) : Error("ファイル %s は開けません", ansiPath) {}
};

// An allocation that failed.
class OutOfMemoryError : public Error {
 public:
  OutOfMemoryError() : Error("メモリが足りません") {}
};

// A COM call that failed with `code`. The message is the system's text for the
// code (trailing blanks, line breaks and full stops removed), or
// "OLE エラー XXXXXXXX" when the system has none.
class ComError : public Error {
 public:
  ComError(long code, std::string messageUtf8) : Error(std::move(messageUtf8)), code_(code) {}
  long Code() const noexcept { return code_; }

 private:
  long code_;
};

// An object that lacks an interface the program asks it for.
class InterfaceNotSupportedError : public Error {
 public:
  InterfaceNotSupportedError() : Error("Interface はサポートされていません") {}
};

}  // namespace platform
