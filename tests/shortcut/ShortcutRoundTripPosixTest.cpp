// Natively the platform's shell link object is the program's own: through
// MakeShortcut it writes exactly what the serialiser writes.
#include <gtest/gtest.h>

#include "tests/shortcut/RoundTripCases.h"
#include "tests/support/CaseNames.h"
#include "tests/support/TempFolder.h"

namespace {

using shortcuttest::RoundTripCase;

class PlatformObject : public testing::TestWithParam<RoundTripCase> {};

TEST_P(PlatformObject, WritesTheSerialisedBytes) {
  const RoundTripCase& c = GetParam();
  testsupport::TempFolder folder;
  shortcuttest::WriteCase(shortcuttest::CreateSerializingLink, c, folder.Path(), "ours.lnk");
  shortcuttest::WriteCase(platform::CreateShellLink, c, folder.Path(), "platform.lnk");
  const std::string ours = testsupport::ReadFileBytes(folder.Path() + u"\\ours.lnk");
  ASSERT_FALSE(ours.empty());
  EXPECT_EQ(testsupport::ReadFileBytes(folder.Path() + u"\\platform.lnk"), ours);
}

INSTANTIATE_TEST_SUITE_P(ShortcutRoundTripPosix, PlatformObject, testing::ValuesIn(shortcuttest::RoundTripCases()),
                         testsupport::LabelName());

}  // namespace
