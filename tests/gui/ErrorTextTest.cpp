// The texts of the standard error box: its title and its message.

#include <gtest/gtest.h>

#include <windows.h>

#include <stdexcept>
#include <string>
#include <system_error>

#include "listfile/ListReader.h"
#include "errors/Error.h"
#include "toolkit/ErrorText.h"

namespace {

// Cuts each wide character down to one char, so anything beyond ASCII comes out wrong. That is
// enough for the trace and failure texts it is used in; comparisons are made on the wide strings.
std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

// The folder goes first, so the dot in "Z:\a.b\" does not count. The first character keeps its
// case and the rest is lowered: "CONVERT" gives "Convert", "qAV2LNK" gives "qav2lnk". A leading
// dot leaves an empty title.
TEST(ErrorText, DefaultTitleIsTheFileNameUpToItsFirstDotInLowerCaseAfterTheFirstCharacter) {
  const struct {
    const wchar_t* Path;
    const wchar_t* Title;
  } cases[] = {
      {L"C:\\Tools\\qav2lnk.exe", L"qav2lnk"},
      {L"C:\\Tools\\CONVERT.EXE", L"Convert"},
      {L"C:\\Tools\\My.Tool.exe", L"My"},
      {L"Z:\\a.b\\NoExtension", L"Noextension"},
      {L"qAV2LNK.exe", L"qav2lnk"},
      {L"C:\\x\\.hidden.exe", L""},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(Narrow(test.Path));
    EXPECT_EQ(toolkit::DefaultTitle(test.Path), test.Title);
  }
}

// The wide-string twin of errors::WithFullStop; where the two tables share an input they expect
// the same result.
TEST(ErrorText, FullStopFollowsALastCharacterAboveTheDot) {
  const struct {
    const wchar_t* Message;
    const wchar_t* Shown;
  } cases[] = {
      {L"", L""},
      {L"ends here.", L"ends here."},
      {L"question?", L"question?."},
      {L"bang!", L"bang!"},
      {L"paren)", L"paren)"},
      {L"slash/", L"slash/."},
      {L"ファイル x は開けません", L"ファイル x は開けません."},
      {L"trailing ", L"trailing "},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(Narrow(test.Message));
    EXPECT_EQ(toolkit::WithFullStop(test.Message), test.Shown);
  }
}

// The message is read inside the handler because it is taken from the exception being handled at
// that moment. The pointer must not be null, as rethrowing a null one is undefined.
std::wstring MessageOf(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (...) {
    return toolkit::CurrentExceptionMessage();
  }
}

TEST(ErrorText, MessagesComeFromThePlatformErrorOrFromWhat) {
  // Paths are UTF-16 and shown as they stand, also beyond the ANSI code page.
  EXPECT_EQ(MessageOf(std::make_exception_ptr(errors::FileOpenError(u"C:\\表示\\café한😀\\qav.dat"))),
            L"ファイル C:\\表示\\café한😀\\qav.dat は開けません");
  EXPECT_EQ(MessageOf(std::make_exception_ptr(ListFormatError(u"C:\\qav.dat"))),
            L"ファイル C:\\qav.dat の形式が正しくありません");
  // The bytes E2 86 92 are UTF-8 for U+2192, so what() has to be decoded as UTF-8, not as ANSI.
  EXPECT_EQ(MessageOf(std::make_exception_ptr(std::runtime_error("UTF-8 \xE2\x86\x92 text"))), L"UTF-8 \u2192 text");
}

}  // namespace

TEST(ErrorText, SystemErrorsShowTheSystemsWideText) {
  // The runtime's own text would be ANSI bytes; under a Japanese system they
  // are not UTF-8 and would come out garbled.
  const std::wstring message = MessageOf(std::make_exception_ptr(
      std::system_error(ERROR_FILE_NOT_FOUND, std::system_category(), "CreateWindowEx")));
  wchar_t expected[512];
  const DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                      ERROR_FILE_NOT_FOUND, 0, expected, 512, nullptr);
  // On failure the length is 0 and the buffer holds nothing usable, so the test stops here.
  ASSERT_GT(length, 0u);
  EXPECT_EQ(message.rfind(L"CreateWindowEx: ", 0), 0u) << Narrow(message);
  EXPECT_EQ(message.find(L'\uFFFD'), std::wstring::npos);
  // "CreateWindowEx: " is 16 characters long. The rest is looked for inside the system's text, not
  // the other way round, because the raw text can end in a full stop and line break that the
  // message lacks.
  EXPECT_NE(std::wstring(expected, length).find(message.substr(16)), std::wstring::npos);
}
