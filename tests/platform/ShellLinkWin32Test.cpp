// The Windows build's shell link object: the shell's own, and its errors.
#include <windows.h>
#include <objbase.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "errors/Error.h"
#include "platform/Platform.h"
#include "platform/win32/ComError.h"
#include "platform/win32/ShellLinkObject.h"
#include "tests/support/LinkFileReader.h"
#include "tests/support/TempFolder.h"

// The tests' main has entered a single-threaded apartment on this thread, as
// the program's main does.
TEST(Win32ShellLink, CreatesAndSavesThroughTheShell) {
  testsupport::TempFolder folder;
  const std::u16string path = folder.Path() + u"\\calc.lnk";
  {
    const auto link = platform::CreateShellLink(platform::AnsiCodePage());
    platform::SaveRun run;
    link->SetArguments("-x foo");
    link->SetPath("C:\\Tools\\calc.exe");
    link->SetShowCmd(3);
    EXPECT_TRUE(link->Save(path, run));
  }
  const auto file = testsupport::ParseLinkFile(testsupport::ReadFileBytes(path));
  ASSERT_TRUE(file.linkInfo.has_value());
  EXPECT_EQ(file.linkInfo->localBasePath, "C:\\Tools\\calc.exe");
  EXPECT_EQ(file.showCommand, 3u);
  ASSERT_TRUE(file.arguments.has_value());
  EXPECT_EQ(testsupport::WithoutTrailingNul(file.arguments->value), u"-x foo");
}

TEST(Win32ShellLink, CreationWithoutComRaisesComError) {
  // A thread that never initialised COM cannot create the object.
  bool raised = false;
  long code = 0;
  std::u16string message;
  std::thread([&] {
    try {
      platform::CreateShellLink(platform::AnsiCodePage());
    } catch (const errors::ComError& error) {
      raised = true;
      code = error.Code();
      message = error.Message();
    }
  }).join();
  ASSERT_TRUE(raised);
  EXPECT_EQ(code, static_cast<long>(CO_E_NOTINITIALIZED));
  EXPECT_EQ(message, platform::ComErrorMessage(code));
  ASSERT_FALSE(message.empty());
  EXPECT_NE(message.back(), u'.');
  EXPECT_NE(message.back(), u'\n');
}

TEST(Win32ShellLink, UnregisteredClassRaisesComError) {
  // {6C0B6C41-1D1B-4C55-9A0E-51E3C7B3F1A7}: no such class is registered.
  const CLSID unknown = {0x6c0b6c41, 0x1d1b, 0x4c55, {0x9a, 0x0e, 0x51, 0xe3, 0xc7, 0xb3, 0xf1, 0xa7}};
  try {
    platform::CreateShellLinkOfClass(unknown, platform::AnsiCodePage());
    FAIL() << "no error";
  } catch (const errors::ComError& error) {
    EXPECT_EQ(static_cast<unsigned long>(error.Code()), 0x80040154ul);  // REGDB_E_CLASSNOTREG
    EXPECT_EQ(error.Message(), platform::ComErrorMessage(error.Code()));
  }
}

TEST(Win32ShellLink, ObjectWithoutTheLinkInterfacesRaisesInterfaceNotSupported) {
  // The global interface table is an in-process object of COM itself that
  // offers neither IShellLinkA nor IPersistFile.
  try {
    platform::CreateShellLinkOfClass(CLSID_StdGlobalInterfaceTable, platform::AnsiCodePage());
    FAIL() << "no error";
  } catch (const errors::InterfaceNotSupportedError& error) {
    EXPECT_STREQ(error.what(), "Interface はサポートされていません");
  }
}

TEST(ComErrorMessage, FallsBackToTheCodeWhereTheSystemHasNoText) {
  EXPECT_EQ(platform::ComErrorMessage(static_cast<long>(0x8004DEADu)), u"OLE エラー 8004DEAD");
}
