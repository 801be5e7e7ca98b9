// Shortcuts written through MakeShortcut and the program's serialiser, read
// back by a reader that is not ours (lnkinfo natively, the shell link object
// under Wine) and by the tests' own parser.
#include <gtest/gtest.h>

#include "platform/Platform.h"
#include "tests/shortcut/RoundTripCases.h"
#include "tests/support/CaseNames.h"
#include "tests/support/LinkFileReader.h"
#include "tests/support/LinkReadBack.h"
#include "tests/support/TempFolder.h"

using shortcuttest::RoundTripCase;

namespace {

class SerialisedShortcuts : public testing::TestWithParam<RoundTripCase> {};

// Each case is written once and checked twice: first through the independent reader's properties,
// then field by field from the raw bytes.
TEST_P(SerialisedShortcuts, ReadBackAsWritten) {
  const RoundTripCase& c = GetParam();
  testsupport::TempFolder folder;
  const std::string name = "case.lnk";
  shortcuttest::WriteCase(shortcuttest::CreateSerializingLink, c, folder.Path(), name);
  const std::u16string path = folder.Path() + u"\\" + platform::AnsiToUtf16(name);
  const auto properties = testsupport::ReadLinkProperties(path);
  // Fatal, because every check below dereferences the optional.
  ASSERT_TRUE(properties.has_value());
  EXPECT_EQ(properties->Path, c.path);
  EXPECT_EQ(properties->Arguments, c.arguments);
  EXPECT_EQ(properties->WorkingDirectory, c.workDir);
  // A case without an icon must read back as no file and index 0, whatever its iconFile and
  // iconIndex hold.
  EXPECT_EQ(properties->IconFile, c.hasIcon ? c.iconFile : "");
  EXPECT_EQ(properties->IconIndex, c.hasIcon ? c.iconIndex : 0);
  EXPECT_EQ(properties->ShowCommand, c.showCommand);

  const auto file = testsupport::ParseLinkFile(testsupport::ReadFileBytes(path));
  // An absent text and a stored empty one both become "" here, so only the flag check below tells
  // them apart.
  const auto asStored = [](const std::optional<testsupport::LinkFile::Text>& text) {
    return text ? platform::Utf16ToAnsi(text->value) : std::string();
  };
  EXPECT_EQ(asStored(file.arguments), c.arguments);
  EXPECT_EQ(asStored(file.workingDir), c.workDir);
  EXPECT_EQ(asStored(file.iconLocation), c.hasIcon ? c.iconFile : "");
  // The mask 0x7C also covers 0x04 and 0x08, so a name or relative path must not be flagged. A
  // working folder and arguments without an icon give 0x30.
  const std::uint32_t stringFlags = (c.workDir.empty() ? 0u : 0x10u) | (c.arguments.empty() ? 0u : 0x20u) |
                                    (c.hasIcon && !c.iconFile.empty() ? 0x40u : 0u);
  EXPECT_EQ(file.flags & 0x7Cu, stringFlags) << "a flag only for a text that is not empty";
  EXPECT_EQ(file.showCommand, c.showCommand);
  EXPECT_EQ(file.linkInfo ? file.linkInfo->localBasePath : "", c.path);
}

// Labels must still differ once reduced to letters and digits, since gtest rejects duplicate
// names: "a b" and "a-b" both become "AB".
INSTANTIATE_TEST_SUITE_P(ShortcutRoundTrip, SerialisedShortcuts, testing::ValuesIn(shortcuttest::RoundTripCases()),
                         testsupport::LabelName());

}  // namespace
