// Both builds turn the same ANSI bytes into the same UTF-16: the Windows build
// through the system, the posix build through its own table. The reference is
// the Windows build under Wine, whose CP932 conversion is Windows' own.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/Platform.h"
#include "text/Text.h"

namespace {

class Fnv1a64 {
 public:
  void Add(std::uint8_t byte) { hash_ = (hash_ ^ byte) * 0x100000001B3u; }
  void Add16(std::uint16_t unit) {
    Add(static_cast<std::uint8_t>(unit & 0xFF));
    Add(static_cast<std::uint8_t>(unit >> 8));
  }
  std::uint64_t Value() const { return hash_; }

 private:
  std::uint64_t hash_ = 0xCBF29CE484222325u;
};

void AddConversion(Fnv1a64& digest, const std::string& ansi) {
  const std::u16string wide = platform::AnsiToUtf16(ansi);
  digest.Add16(static_cast<std::uint16_t>(wide.size()));
  for (const char16_t unit : wide) digest.Add16(unit);
}

// What the Windows build gives, measured under Wine: FNV-1a (64 bits) over
// the UTF-16 of each of the 256 single bytes and then of each of the 65,536
// pairs (first byte major), every one converted on its own, each as its
// number of units and then its units, all little-endian.
constexpr std::uint64_t kWindowsDigest = 0x07BA64D754E3FCF1u;

struct TellingCase {
  std::string what;
  std::string ansi;
  std::u16string wide;
};

const TellingCase kTellingCases[] = {
    {"unmapped pair", "\x85\x40", u"\u30FB"},
    {"unmapped pair with second byte 0x5C is one character", "a\x85\\b", u"a\u30FBb"},
    {"mapped pair with second byte 0x5C", "\x95\x5C", u"表"},
    {"0x81 0x5C is a character of its own", "\x81\x5C", u"\u2015"},
    {"a lead byte takes a space after it", "\x81 x", u"\u30FBx"},
    {"a lead byte takes a control byte after it", "\x81\x01x", u"\u30FBx"},
    {"a lead byte does not take a zero after it", std::string("\x81\0x", 3), std::u16string(u"\u30FB\0x", 3)},
    {"a lead byte at the end", "ab\x81", u"ab\u30FB"},
    {"a lone last lead byte", "\xFC", u"\u30FB"},
    {"last lead byte, mapped", "\xFC\x40", u"\u9ADC"},
    {"last lead byte, unmapped", "\xFC\x5C", u"\u30FB"},
    {"0x80", "\x80", u"\u0080"},
    {"0xA0", "\xA0", u"\uF8F0"},
    {"0xFD", "\xFD", u"\uF8F1"},
    {"0xFE", "\xFE", u"\uF8F2"},
    {"0xFF", "\xFF", u"\uF8F3"},
    {"half-width katakana stand alone", "\xA1\xDF", u"\uFF61\uFF9F"},
};

}  // namespace

TEST(CodePageWindowsTable, EverySingleByteAndPairConvertsAsOnWindows) {
  Fnv1a64 digest;
  for (unsigned byte = 0; byte <= 0xFF; ++byte) AddConversion(digest, std::string(1, static_cast<char>(byte)));
  for (unsigned pair = 0; pair <= 0xFFFF; ++pair) {
    const char bytes[2] = {static_cast<char>(pair >> 8), static_cast<char>(pair & 0xFF)};
    AddConversion(digest, std::string(bytes, 2));
  }
  EXPECT_EQ(digest.Value(), kWindowsDigest);
}

TEST(CodePageWindowsTable, TellingCases) {
  for (const TellingCase& testCase : kTellingCases) {
    SCOPED_TRACE(testCase.what);
    EXPECT_EQ(platform::AnsiToUtf16(testCase.ansi), testCase.wide);
  }
}

TEST(CodePageWindowsTable, NoPairGivesASeparatorOrTheReplacementCharacter) {
  for (unsigned lead = 0x80; lead <= 0xFF; ++lead) {
    if (!platform::IsLeadByte(static_cast<unsigned char>(lead))) continue;
    for (unsigned second = 1; second <= 0xFF; ++second) {
      const char bytes[2] = {static_cast<char>(lead), static_cast<char>(second)};
      const std::u16string wide = platform::AnsiToUtf16(std::string(bytes, 2));
      SCOPED_TRACE(std::to_string(lead) + " " + std::to_string(second));
      ASSERT_EQ(wide.size(), 1u);
      ASSERT_NE(wide[0], u'\\');
      ASSERT_NE(wide[0], u'/');
      ASSERT_NE(wide[0], u'\uFFFD');
    }
  }
}

TEST(CodePageWindowsTable, CharactersCp932LacksBecomeAQuestionMark) {
  EXPECT_EQ(platform::Utf16ToAnsi(u"a\uD55Cb"), "a?b");  // 한
  EXPECT_EQ(platform::Utf16ToAnsi(u"\u30FB"), "\x81\x45");
}
