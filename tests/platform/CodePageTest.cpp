#include <gtest/gtest.h>

#include "platform/Platform.h"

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
  struct Case {
    const char* ansi;
    std::u16string wide;
  } cases[] = {
      {"C:\\Tools\\calc.exe", u"C:\\Tools\\calc.exe"},
      {"\x95\x5C\x8E\xA6", u"表示"},           // second byte 0x5C
      {"\x83\x5C\x83\x74\x83\x67", u"ソフト"},  // second byte 0x5C
      {"\x81\x60", u"\uFF5E"},                  // CP932's wave dash, not JIS's U+301C
      {"\x87\x40", u"\u2460"},                  // NEC extension: circled one
      {"\xB1\xB2", u"\uFF71\uFF72"},            // half-width katakana
      {"", u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ansi);
    EXPECT_EQ(platform::AnsiToUtf16(c.ansi), c.wide);
    EXPECT_EQ(platform::Utf16ToAnsi(c.wide), c.ansi);
  }
}
