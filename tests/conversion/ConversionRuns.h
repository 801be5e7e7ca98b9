#pragma once
// What the conversion tests share: Shift-JIS words for their lists, the
// folders of one run, and the preview of a list read from its file.

#include <gtest/gtest.h>

#include <string>

#include "conversion/CodePagePreview.h"
#include "conversion/FileNames.h"
#include "listfile/ListReader.h"
#include "platform/Platform.h"
#include "tests/support/TempFolder.h"

namespace conversiontest {

inline const std::string kTool = "\x83\x63\x81\x5B\x83\x8B";  // ツール
inline const std::string kDentaku = "\x93\x64\x91\xEC";       // 電卓

// One output folder inside a sandbox that also holds the list file: anything
// written outside the output root shows up in the sandbox.
struct RunFolders {
  testsupport::TempFolder sandbox;
  std::u16string root = sandbox.Path() + u"\\out";
  std::u16string list = sandbox.Path() + u"\\qav.dat";
  RunFolders() { EXPECT_TRUE(platform::CreateFolder(root)); }
  std::string RootUtf8() const { return sandbox.HostPath() + "/out"; }
};

// The preview of the list `bytes`, loaded from a file as the program loads
// it, with the shortcuts named by their descriptions first, on a system of
// `systemCodePage`.
inline TCodePagePreview PreviewOfList(const std::string& bytes, unsigned systemCodePage) {
  testsupport::TempFolder folder;
  const std::u16string path = folder.Path() + u"\\qav.dat";
  testsupport::WriteFileBytes(path, bytes);
  return PreviewCodePages(LoadListFile(path), TNamePreference::DescriptionFirst, systemCodePage);
}

}  // namespace conversiontest
