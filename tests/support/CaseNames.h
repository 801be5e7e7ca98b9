#pragma once
// Names for the cases of value-parameterised tests: a case's label as a test
// name ("a zero byte ends the name" becomes "AZeroByteEndsTheName"), so that
// each case can be listed, filtered and run on its own.

#include <cctype>
#include <cstddef>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace testsupport {

// `label` in camel case, letters and digits only, a minus sign before a
// number as "Minus"; "Case" when nothing is left.
inline std::string CaseName(std::string_view label) {
  std::string name;
  bool wordStart = true;
  for (std::size_t i = 0; i < label.size(); ++i) {
    const char c = label[i];
    const auto byte = static_cast<unsigned char>(c);
    // A minus sign before a number is kept: "-1" and "1" name two cases.
    if (c == '-' && i + 1 < label.size() && std::isdigit(static_cast<unsigned char>(label[i + 1])) &&
        (i == 0 || !std::isalnum(static_cast<unsigned char>(label[i - 1])))) {
      name += "Minus";
      wordStart = false;
      continue;
    }
    if (c == '\'') continue;  // "chunk's end" reads "ChunksEnd"
    if (byte >= 0x80 || !std::isalnum(byte)) {
      wordStart = true;
      continue;
    }
    name += wordStart ? static_cast<char>(std::toupper(byte)) : c;
    wordStart = false;
  }
  return name.empty() ? "Case" : name;
}

// The name generator for INSTANTIATE_TEST_SUITE_P over cases with a `label`.
struct LabelName {
  template <typename Case>
  std::string operator()(const testing::TestParamInfo<Case>& named) const {
    return CaseName(named.param.label);
  }
};

}  // namespace testsupport
