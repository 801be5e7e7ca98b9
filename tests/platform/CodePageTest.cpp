#include <gtest/gtest.h>

#include "platform/Platform.h"
#include "tests/platform/Cp932Cases.h"

// Every Shift-JIS test depends on this: under Wine the code page follows the
// locale, and with the wrong one the Japanese cases would test nothing.
TEST(CodePage, IsShiftJis) {
  EXPECT_EQ(platform::AnsiCodePage(), 932u);
  EXPECT_TRUE(platform::IsLeadByte(0x95));
  EXPECT_TRUE(platform::IsLeadByte(0x83));
  EXPECT_TRUE(platform::IsLeadByte(0xE0));
  EXPECT_FALSE(platform::IsLeadByte(0x5C));
  EXPECT_FALSE(platform::IsLeadByte(0xA0));  // a half-width katakana byte stands alone
  EXPECT_FALSE(platform::IsLeadByte('A'));
}

TEST(CodePage, ConvertsCp932BothWays) {
  for (const auto& c : testsupport::Cp932Cases()) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(platform::AnsiToUtf16(c.bytes), c.wide);
    EXPECT_EQ(platform::Utf16ToAnsi(c.wide), c.bytes);
  }
}
