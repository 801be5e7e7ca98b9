#pragma once
// The program's errors, each with its Japanese text. A message is UTF-16;
// where it names a file, it holds that file's path as the user sees it.
// Other modules throw these by name: every text the program shows for an
// error is written in errors/: the fixed ones at their classes here, those put
// together from parts (the unsaved report, the window error) in Error.cpp,
// and the COM error's "OLE エラー" and the unknown error's text in
// Messages.cpp, beside how messages are worded in the error box (Messages.h).

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace errors {

class Error : public std::exception {
 public:
  // `format` may hold one "%s", replaced by `argument` in the message.
  explicit Error(std::u16string_view format, std::u16string argument = {});

  // What replaced the "%s": the path of the file the error names, if any.
  const std::u16string& Argument() const noexcept { return argument_; }
  // The whole message.
  const std::u16string& Message() const noexcept { return message_; }
  // The whole message as UTF-8, for callers that know only std::exception.
  const char* what() const noexcept override { return utf8_.c_str(); }

 protected:
  // The message is `preface`, taken as it stands, then `format` with its
  // "%s" replaced by `argument`: for an error that reports another first, or
  // (with an empty format) for a message that comes whole from elsewhere.
  Error(std::u16string preface, std::u16string_view format, std::u16string argument);

 private:
  std::u16string argument_;
  std::u16string message_;
  std::string utf8_;
};

// A file that cannot be opened for reading: missing, locked, no access.
class FileOpenError : public Error {
 public:
  explicit FileOpenError(const std::u16string& path) : Error(u"ファイル %s は開けません", path) {}
};

// A file whose size the system cannot tell.
class FileSizeError : public Error {
 public:
  explicit FileSizeError(const std::u16string& path) : Error(u"ファイル %s のサイズを取得できません", path) {}
};

// A file that cannot be read to its end: a read that failed, or fewer bytes
// than its size said.
class FileReadError : public Error {
 public:
  explicit FileReadError(const std::u16string& path) : Error(u"ファイル %s を読み込めません", path) {}
};

// A list file that is damaged: a header, record or text running past its end,
// a record too short for its fields, or lengths that lead the scan astray.
// Raised after everything before the damage has been yielded.
class ListFormatError : public Error {
 public:
  explicit ListFormatError(const std::u16string& path) : Error(u"ファイル %s の形式が正しくありません", path) {}
};

// An allocation that failed.
class OutOfMemoryError : public Error {
 public:
  OutOfMemoryError() : Error(u"メモリが足りません") {}
};

// A COM call that failed with `code`. The message is ComErrorMessage's for
// the code (errors/Messages.h), taken as it stands.
class ComError : public Error {
 public:
  ComError(long code, std::u16string message) : Error(std::move(message), {}, {}), code_(code) {}
  long Code() const noexcept { return code_; }

 private:
  long code_;
};

// An object that lacks an interface the program asks it for.
class InterfaceNotSupportedError : public Error {
 public:
  InterfaceNotSupportedError() : Error(u"Interface はサポートされていません") {}
};

// A window or one of its controls that the system would not create, or
// whose window class it would not register: the program's words, then the
// system's text for its error code (SystemMessage) in parentheses where the
// system has one.
class WindowCreationError : public Error {
 public:
  explicit WindowCreationError(std::u16string_view systemText);
};

// Shortcuts that a run could not save (a folder that could not be made, a
// full disk, a file in the way), raised when the run ends: their number and
// the full path of the first.
class UnsavedShortcutsError : public Error {
 public:
  UnsavedShortcutsError(int count, const std::u16string& firstPath);
  // Both in one message, as one error box shows two (FirstOfTwo): `endedBy`,
  // the error that ended the run (a damaged list), then the count.
  UnsavedShortcutsError(const Error& endedBy, int count, const std::u16string& firstPath);
  int Count() const noexcept { return count_; }

 private:
  int count_;
};

}  // namespace errors
