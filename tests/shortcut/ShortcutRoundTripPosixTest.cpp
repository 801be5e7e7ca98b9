// Natively the platform's shell link object is the program's own: through
// MakeShortcut it writes exactly what the serialiser writes.
#include <gtest/gtest.h>

#include "tests/shortcut/RoundTripCases.h"
#include "tests/support/TempFolder.h"

TEST(ShortcutRoundTripPosix, PlatformObjectWritesTheSerialisedBytes) {
  testsupport::TempFolder folder;
  for (const auto& c : shortcuttest::RoundTripCases()) {
    SCOPED_TRACE(c.label);
    shortcuttest::WriteCase(shortcuttest::CreateSerializingLink, c, folder.Path(), "ours.lnk");
    shortcuttest::WriteCase(platform::CreateShellLink, c, folder.Path(), "platform.lnk");
    const std::string ours = testsupport::ReadFileBytes(folder.Path() + u"\\ours.lnk");
    ASSERT_FALSE(ours.empty());
    EXPECT_EQ(testsupport::ReadFileBytes(folder.Path() + u"\\platform.lnk"), ours);
  }
}
