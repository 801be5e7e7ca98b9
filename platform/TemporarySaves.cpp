#include "platform/TemporarySaves.h"

namespace platform {

namespace {

constexpr std::string_view kPrefix = ".qav2lnk-";
constexpr std::string_view kSuffix = ".tmp";

// Reads a decimal number from the front of `text` as TemporarySaveName
// writes it; nothing when there is none or it does not fit.
std::optional<std::uint32_t> TakeNumber(std::string_view& text) {
  std::size_t digits = 0;
  std::uint64_t value = 0;
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') {
    value = value * 10 + static_cast<std::uint64_t>(text[digits] - '0');
    if (value > UINT32_MAX) return std::nullopt;
    ++digits;
  }
  if (digits == 0 || (digits > 1 && text[0] == '0')) return std::nullopt;
  text.remove_prefix(digits);
  return static_cast<std::uint32_t>(value);
}

}  // namespace

std::string TemporarySaveName(std::uint32_t processId, std::uint32_t number) {
  return std::string(kPrefix) + std::to_string(processId) + "-" + std::to_string(number) + std::string(kSuffix);
}

std::optional<std::uint32_t> TemporarySaveWriter(std::string_view fileName) {
  if (fileName.substr(0, kPrefix.size()) != kPrefix) return std::nullopt;
  fileName.remove_prefix(kPrefix.size());
  const std::optional<std::uint32_t> processId = TakeNumber(fileName);
  if (!processId || fileName.empty() || fileName.front() != '-') return std::nullopt;
  fileName.remove_prefix(1);
  if (!TakeNumber(fileName) || fileName != kSuffix) return std::nullopt;
  return processId;
}

}  // namespace platform
