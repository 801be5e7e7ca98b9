// The posix build's ANSI code page: CP932, converted as a Japanese Windows
// converts it. iconv supplies the characters of the double-byte pairs; how
// the bytes group into characters, and what stands for a byte or pair
// without one, follow Windows.
#include <errno.h>
#include <iconv.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>

#include "platform/Platform.h"
#include "text/Text.h"

namespace platform {

namespace {

// One converter per direction, opened on first use (the program has one
// thread).
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv has no CP932");
  }
  ~Converter() { iconv_close(cd_); }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts `in`; an input unit that cannot be converted is replaced by
  // `replacement` and the conversion goes on after `skip` bytes.
  std::string Convert(std::string_view in, std::string_view replacement, std::size_t skip) {
    std::string out;
    out.resize(in.size() * 4 + 8);
    char* src = const_cast<char*>(in.data());
    std::size_t srcLeft = in.size();
    std::size_t used = 0;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    while (srcLeft > 0) {
      char* dst = out.data() + used;
      std::size_t dstLeft = out.size() - used;
      const std::size_t rc = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
      used = out.size() - dstLeft;
      if (rc != static_cast<std::size_t>(-1)) break;
      if (errno == E2BIG) {
        out.resize(out.size() * 2);
        continue;
      }
      // EILSEQ or EINVAL (a unit cut short at the end): replace and step over it.
      if (out.size() - used < replacement.size()) out.resize(out.size() * 2 + replacement.size());
      std::memcpy(out.data() + used, replacement.data(), replacement.size());
      used += replacement.size();
      const std::size_t step = skip < srcLeft ? skip : srcLeft;
      src += step;
      srcLeft -= step;
    }
    out.resize(used);
    return out;
  }

 private:
  iconv_t cd_;
};

Converter& ToAnsi() {
  static Converter converter("CP932", "UTF-16LE");
  return converter;
}

// What Windows gives for a byte or pair that has no character: "・".
constexpr char16_t kNoCharacter = u'\u30FB';

constexpr bool IsLead(unsigned char byte) { return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC); }

// A byte from 0x80 up that is not a lead byte stands alone.
char16_t SingleByteCharacter(unsigned char byte) {
  if (byte >= 0xA1 && byte <= 0xDF) return static_cast<char16_t>(u'\uFF61' + (byte - 0xA1));  // half-width katakana
  if (byte == 0xA0) return u'\uF8F0';
  if (byte >= 0xFD) return static_cast<char16_t>(u'\uF8F1' + (byte - 0xFD));
  return static_cast<char16_t>(byte);  // 0x80
}

// The character of every pair that starts with a lead byte, taken from
// iconv once: 60 lead bytes of 256 second bytes each.
class PairTable {
 public:
  PairTable() {
    Converter converter("UTF-16LE", "CP932");
    for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
      if (!IsLead(static_cast<unsigned char>(lead))) continue;
      for (unsigned second = 0; second <= 0xFF; ++second) {
        const char pair[2] = {static_cast<char>(lead), static_cast<char>(second)};
        // An empty replacement leaves a pair without a character with no output.
        const std::string bytes = converter.Convert(std::string_view(pair, 2), std::string_view(""), 2);
        units_[Index(static_cast<unsigned char>(lead), static_cast<unsigned char>(second))] =
            bytes.size() == 2 ? static_cast<char16_t>(static_cast<unsigned char>(bytes[0]) |
                                                      (static_cast<unsigned char>(bytes[1]) << 8))
                              : kNoCharacter;
      }
    }
  }

  char16_t operator()(unsigned char lead, unsigned char second) const { return units_[Index(lead, second)]; }

 private:
  static std::size_t Index(unsigned char lead, unsigned char second) {
    const std::size_t row = lead <= 0x9F ? lead - 0x81u : lead - 0xE0u + 31u;
    return row * 256u + second;
  }
  std::array<char16_t, 60 * 256> units_{};
};

const PairTable& Pairs() {
  static const PairTable table;
  return table;
}

}  // namespace

unsigned AnsiCodePage() { return 932; }

bool IsLeadByte(unsigned char byte) { return IsLead(byte); }

std::u16string AnsiToUtf16(std::string_view ansi) {
  // Bytes below 0x80 are single-byte characters of CP932 with the code of the
  // same number (0x5C is the backslash in Windows' table as in this one): most texts
  // need no converter at all.
  if (std::all_of(ansi.begin(), ansi.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    return std::u16string(ansi.begin(), ansi.end());
  }
  // As on Windows, a lead byte and the byte after it are one character,
  // whatever that byte is (so a 0x5C there is never a separator), unless it
  // is a zero: the zero then stays a character of its own. A lone lead byte
  // and a pair that has no character become "・".
  const PairTable& pairs = Pairs();
  std::u16string out;
  out.reserve(ansi.size());
  for (std::size_t i = 0; i < ansi.size(); ++i) {
    const auto byte = static_cast<unsigned char>(ansi[i]);
    if (byte < 0x80) {
      out.push_back(byte);
    } else if (!IsLead(byte)) {
      out.push_back(SingleByteCharacter(byte));
    } else if (i + 1 < ansi.size() && ansi[i + 1] != '\0') {
      out.push_back(pairs(byte, static_cast<unsigned char>(ansi[i + 1])));
      ++i;
    } else {
      out.push_back(kNoCharacter);
    }
  }
  return out;
}

// CP932 is the posix build's only code page: a run gets no other number.
bool IsLeadByteIn(unsigned, unsigned char byte) { return IsLead(byte); }

std::u16string TextToUtf16(unsigned, std::string_view text) { return AnsiToUtf16(text); }

std::string Utf16ToAnsi(std::u16string_view utf16) {
  std::string bytes;
  bytes.reserve(utf16.size() * 2);
  for (const char16_t unit : utf16) {
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  }
  return ToAnsi().Convert(bytes, "?", 2);
}

}  // namespace platform
