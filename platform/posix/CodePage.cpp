// The posix build's ANSI code page: CP932, as on a Japanese Windows, through iconv.
#include <errno.h>
#include <iconv.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "platform/Platform.h"
#include "platform/Text.h"

namespace platform {

namespace {

// One converter per direction and thread, opened on first use.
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

Converter& FromAnsi() {
  thread_local Converter converter("UTF-16LE", "CP932");
  return converter;
}
Converter& ToAnsi() {
  thread_local Converter converter("CP932", "UTF-16LE");
  return converter;
}

}  // namespace

unsigned AnsiCodePage() { return 932; }

bool IsLeadByte(unsigned char byte) { return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC); }

std::u16string AnsiToUtf16(std::string_view ansi) {
  // Bytes below 0x80 are single-byte characters of CP932 with the code of the
  // same number (0x5C is the backslash in Windows' table as in this one): most texts
  // need no converter at all.
  if (std::all_of(ansi.begin(), ansi.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    return std::u16string(ansi.begin(), ansi.end());
  }
  // U+FFFD, little-endian.
  const std::string bytes = FromAnsi().Convert(ansi, std::string_view("\xFD\xFF", 2), 1);
  std::u16string out(bytes.size() / 2, u'\0');
  for (std::size_t i = 0; i < out.size(); ++i) {
    out[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                   (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
  }
  return out;
}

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
