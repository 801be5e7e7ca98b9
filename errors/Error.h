#pragma once
// The program's errors. Each carries a message template in UTF-8 (the program's
// own texts) and, where the message names a file, that file's path in UTF-16,
// as the user sees it.

#include <stdexcept>
#include <string>

namespace errors {

class Error : public std::exception {
 public:
  // `formatUtf8` may hold one "%s", replaced by `argument` in the message.
  explicit Error(std::string formatUtf8, std::u16string argument = {});

  const std::string& FormatUtf8() const noexcept { return format_; }
  const std::u16string& Argument() const noexcept { return argument_; }

  // The whole message as UTF-16.
  const std::u16string& Message() const noexcept { return message_; }
  // The whole message as UTF-8.
  const char* what() const noexcept override { return utf8_.c_str(); }

 protected:
  // The message is `preface`, taken as it stands, then `formatUtf8` with its
  // "%s" replaced by `argument`: for an error that reports another first.
  Error(std::u16string preface, std::string formatUtf8, std::u16string argument);

 private:
  std::string format_;
  std::u16string argument_;
  std::u16string message_;
  std::string utf8_;
};

// A file that cannot be opened for reading: missing, locked, no access.
class FileOpenError : public Error {
 public:
  explicit FileOpenError(const std::u16string& path) : Error("ファイル %s は開けません", path) {}
};

// A file whose size the system cannot tell.
class FileSizeError : public Error {
 public:
  explicit FileSizeError(const std::u16string& path) : Error("ファイル %s の大きさを読めません", path) {}
};

// A file that cannot be read to its end: a read that failed, or fewer bytes
// than its size said.
class FileReadError : public Error {
 public:
  explicit FileReadError(const std::u16string& path) : Error("ファイル %s を読めません", path) {}
};

// A list file that is damaged: a header, record or text running past its end,
// a record too short for its fields, or lengths that lead the scan astray.
// Raised after everything before the damage has been yielded.
class ListFormatError : public Error {
 public:
  explicit ListFormatError(const std::u16string& path) : Error("ファイル %s の形式が正しくありません", path) {}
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

}  // namespace errors
