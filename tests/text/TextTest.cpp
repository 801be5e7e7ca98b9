// UTF-8 and UTF-16, and the program's paths against the host's.
#include <gtest/gtest.h>

#include <string>

#include "text/Text.h"

TEST(Text, Utf8AndUtf16RoundTrip) {
  const std::u16string wide = u"qav.dat -> *.lnk\u30001.00 \U0001F600";
  EXPECT_EQ(text::Utf8ToUtf16(text::Utf16ToUtf8(wide)), wide);
  EXPECT_EQ(text::Utf16ToUtf8(u"表"), "表");
  EXPECT_EQ(text::Utf8ToUtf16("a\xFF" "b"), u"a\uFFFDb");
  EXPECT_EQ(text::Utf8ToUtf16("\xE8\xA1"), u"\uFFFD\uFFFD");  // cut short
  EXPECT_EQ(text::Utf16ToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
}

TEST(Text, PathsSwapTheirSeparatorsAndEndAtAZeroUnit) {
  EXPECT_EQ(text::NativePathOf(u"\\tmp\\表\\café😀.lnk"), "/tmp/表/café😀.lnk");
  // The system would stop reading at the zero: nothing after it names a file.
  EXPECT_EQ(text::NativePathOf(std::u16string(u"\\tmp\\a\0\\..\\b", 12)), "/tmp/a");
  EXPECT_EQ(text::ProgramPathOfNative("/tmp/表/x.dat"), u"\\tmp\\表\\x.dat");
  EXPECT_EQ(text::WinePathOfUnixPath("/home/u/qav.dat"), u"Z:\\home\\u\\qav.dat");
}
