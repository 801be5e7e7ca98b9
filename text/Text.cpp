/*
 * Converts text between UTF-8 and UTF-16, and paths between backslashes and slashes. Malformed
 * input does not raise an error: what cannot be decoded becomes U+FFFD, so such text does not
 * survive a round trip. The path functions convert the encoding with the two general functions and
 * then swap the separators.
 */
#include "text/Text.h"

#include <algorithm>

namespace text {

namespace {
constexpr char32_t kReplacement = 0xFFFD;

// Expects a code point up to 0x10FFFF. U+1F600 leaves 0xF600 after the subtraction, whose upper
// ten bits give 0xD83D and lower ten 0xDE00.
void AppendUtf16(std::u16string& out, char32_t cp) {
  if (cp >= 0x10000) {
    cp -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  } else {
    out.push_back(static_cast<char16_t>(cp));
  }
}

// The lead byte tells the length and each further byte carries six bits: U+20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}
}  // namespace

std::u16string Utf8ToUtf16(std::string_view utf8) {
  std::u16string out;
  // Enough for any input, since no sequence yields more UTF-16 units than it has bytes.
  out.reserve(utf8.size());
  std::size_t i = 0;
  while (i < utf8.size()) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    std::size_t length = 0;
    char32_t cp = 0;
    // The smallest code point that needs this length. It rejects overlong forms such as C0 80,
    // which decodes to 0 but needs at least 0x80.
    char32_t minimum = 0;
    if (lead < 0x80) {
      length = 1, cp = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      length = 2, cp = lead & 0x1Fu, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3, cp = lead & 0x0Fu, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4, cp = lead & 0x07u, minimum = 0x10000;
    }
    // Length 0 means the byte cannot start a sequence. The second test keeps the loop below from
    // reading past the end of a cut-off sequence.
    bool valid = length != 0 && length <= utf8.size() - i;
    for (std::size_t k = 1; valid && k < length; ++k) {
      const auto next = static_cast<unsigned char>(utf8[i + k]);
      if ((next & 0xC0) != 0x80) {
        valid = false;
      } else {
        cp = (cp << 6) | (next & 0x3Fu);
      }
    }
    if (valid && (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) valid = false;
    if (!valid) {
      out.push_back(static_cast<char16_t>(kReplacement));
      // Only one byte is skipped, so a valid character after a broken sequence is kept: E2 82 41
      // gives two replacements and then "A".
      ++i;
      continue;
    }
    AppendUtf16(out, cp);
    i += length;
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
  // Most paths and names are ASCII, and for those the UTF-8 is the same
  // codes narrowed, in a loop the compiler runs on vector registers.
  if (std::all_of(utf16.begin(), utf16.end(), [](char16_t unit) { return unit < 0x80; })) {
    std::string ascii(utf16.size(), '\0');
    for (std::size_t i = 0; i < utf16.size(); ++i) ascii[i] = static_cast<char>(utf16[i]);
    return ascii;
  }
  std::string out;
  out.reserve(utf16.size());
  for (std::size_t i = 0; i < utf16.size(); ++i) {
    char32_t cp = utf16[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
        utf16[i + 1] <= 0xDFFF) {
      // Reverses the split in AppendUtf16: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The
      // extra step skips the low half.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (utf16[i + 1] - 0xDC00u);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      // A surrogate without its partner has no valid UTF-8 form.
      cp = kReplacement;
    }
    AppendUtf8(out, cp);
  }
  return out;
}

// The path ends at the first zero, if there is one; otherwise find gives npos and substr keeps it
// all. A drive prefix stays: Z:\a becomes Z:/a.
std::string NativePathOf(std::u16string_view programPath) {
  // In UTF-8 a byte 0x5C is always the backslash itself, so the swap is safe here.
  std::string native = Utf16ToUtf8(programPath.substr(0, programPath.find(u'\0')));
  for (char& c : native) {
    if (c == '\\') c = '/';
  }
  return native;
}

std::u16string ProgramPathOfNative(std::string_view nativePath) {
  std::u16string path = Utf8ToUtf16(nativePath);
  for (char16_t& unit : path) {
    if (unit == u'/') unit = u'\\';
  }
  return path;
}

// Expects an absolute path: /home/a becomes Z:\home\a. Without the leading slash the result would
// be relative to the drive's current folder.
std::u16string WinePathOfUnixPath(std::string_view unixPath) { return u"Z:" + ProgramPathOfNative(unixPath); }

}  // namespace text
