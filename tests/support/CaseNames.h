#pragma once
// Names for the cases of value-parameterised tests: a case's label as a test
// name ("a zero byte ends the name" becomes "AZeroByteEndsTheName"), so that
// each case can be listed, filtered and run on its own.

#include <cctype>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace testsupport {

// `label` in camel case, letters and digits only; "Case" when nothing is left.
inline std::string CaseName(std::string_view label) {
  std::string name;
  bool wordStart = true;
  for (const char c : label) {
    const auto byte = static_cast<unsigned char>(c);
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
