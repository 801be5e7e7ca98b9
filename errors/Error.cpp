#include "errors/Error.h"

#include "text/Text.h"

namespace errors {

namespace {
constexpr std::string_view kPlaceholder = "%s";

std::u16string Substituted(std::string_view format, std::u16string_view argument) {
  const auto at = format.find(kPlaceholder);
  if (at == std::string_view::npos) return text::Utf8ToUtf16(format);
  return text::Utf8ToUtf16(format.substr(0, at)) + std::u16string(argument) +
         text::Utf8ToUtf16(format.substr(at + kPlaceholder.size()));
}
}  // namespace

Error::Error(std::string formatUtf8, std::u16string argument) : Error({}, std::move(formatUtf8), std::move(argument)) {}

Error::Error(std::u16string preface, std::string formatUtf8, std::u16string argument)
    : format_(std::move(formatUtf8)),
      argument_(std::move(argument)),
      message_(std::move(preface) + Substituted(format_, argument_)),
      utf8_(text::Utf16ToUtf8(message_)) {}

}  // namespace errors
