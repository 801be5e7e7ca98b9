// The texts of the standard error box: its title and its message.

#include <gtest/gtest.h>

#include <windows.h>

#include <stdexcept>
#include <string>
#include <system_error>

#include "listfile/ListReader.h"
#include "errors/Error.h"
#include "tests/support/CaseNames.h"
#include "text/Text.h"
#include "text/Wide.h"
#include "ui/ErrorText.h"

namespace {

// For failure messages: gtest prints UTF-8.
std::string Utf8(const std::wstring& wide) { return text::Utf16ToUtf8(text::FromWide(wide)); }

// A case of the error box's texts: what goes in and what is shown.
struct TextCase {
  const char* label;
  const wchar_t* given;
  const wchar_t* shown;
};

// Shown in test lists by its label, not as a wide string.
void PrintTo(const TextCase& c, std::ostream* out) { *out << c.label; }

class DefaultTitle : public testing::TestWithParam<TextCase> {};

// The file name up to its first dot, in lower case after the first character.
TEST_P(DefaultTitle, IsTheFileNameUpToItsFirstDot) {
  EXPECT_EQ(ui::DefaultTitle(GetParam().given), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(ErrorText, DefaultTitle,
                         testing::Values(TextCase{"program", L"C:\\Tools\\qav2lnk.exe", L"qav2lnk"},
                                         TextCase{"upper case", L"C:\\Tools\\CONVERT.EXE", L"Convert"},
                                         TextCase{"two dots", L"C:\\Tools\\My.Tool.exe", L"My"},
                                         TextCase{"dot in a folder only", L"Z:\\a.b\\NoExtension", L"Noextension"},
                                         TextCase{"bare name in mixed case", L"qAV2LNK.exe", L"qav2lnk"},
                                         TextCase{"nothing before the dot", L"C:\\x\\.hidden.exe", L""}),
                         testsupport::LabelName());

std::wstring MessageOf(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (...) {
    return ui::CurrentExceptionMessage();
  }
}

TEST(ErrorText, MessagesComeFromThePlatformErrorOrFromWhat) {
  // Paths are UTF-16 and shown as they stand, also beyond the ANSI code page.
  EXPECT_EQ(MessageOf(std::make_exception_ptr(errors::FileOpenError(u"C:\\表示\\café한😀\\qav.dat"))),
            L"ファイル C:\\表示\\café한😀\\qav.dat は開けません");
  EXPECT_EQ(MessageOf(std::make_exception_ptr(ListFormatError(u"C:\\qav.dat"))),
            L"ファイル C:\\qav.dat の形式が正しくありません");
  EXPECT_EQ(MessageOf(std::make_exception_ptr(std::runtime_error("UTF-8 \xE2\x86\x92 text"))), L"UTF-8 \u2192 text");
  EXPECT_EQ(MessageOf(std::make_exception_ptr(42)), L"不明な例外が発生しました");
}

TEST(ErrorText, TheBoxEndsAMessageWithTheProgramsFullStop) {
  EXPECT_EQ(ui::WithFullStop(L"ファイル C:\\表示\\x😀 は開けません"), L"ファイル C:\\表示\\x😀 は開けません.");
  EXPECT_EQ(ui::WithFullStop(L"bang!"), L"bang!");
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
  ASSERT_GT(length, 0u);
  EXPECT_EQ(message.rfind(L"CreateWindowEx: ", 0), 0u) << Utf8(message);
  EXPECT_EQ(message.find(L'\uFFFD'), std::wstring::npos);
  EXPECT_NE(std::wstring(expected, length).find(message.substr(16)), std::wstring::npos);
}
