#pragma once
// Shift-JIS texts and the characters Windows' table of code page 932 reads
// them as, one for one both ways: for the system's code page on a Japanese
// system and for Shift-JIS handed in on any other.

#include <string>
#include <vector>

namespace testsupport {

struct Cp932Case {
  const char* bytes;
  std::u16string wide;
};

inline const std::vector<Cp932Case>& Cp932Cases() {
  static const std::vector<Cp932Case> cases = {
      {"C:\\Tools\\calc.exe", u"C:\\Tools\\calc.exe"},
      {"\x95\x5C\x8E\xA6", u"表示"},           // second byte 0x5C
      {"\x83\x5C\x83\x74\x83\x67", u"ソフト"},  // second byte 0x5C
      {"\x81\x60", u"\uFF5E"},                  // CP932's wave dash, not JIS's U+301C
      {"\x87\x40", u"\u2460"},                  // NEC extension: circled one
      {"\xB1\xB2", u"\uFF71\uFF72"},            // half-width katakana
      {"", u""},
  };
  return cases;
}

}  // namespace testsupport
