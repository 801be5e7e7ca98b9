/*
 * Joins an error's UTF-8 template and ANSI argument in UTF-16, each converted from its own
 * encoding.
 */
#include "platform/Error.h"

#include "platform/Platform.h"
#include "platform/Text.h"

namespace platform {

namespace {
constexpr std::string_view kPlaceholder = "%s";
}

Error::Error(std::string formatUtf8, std::string ansiArgument)
    : format_(std::move(formatUtf8)), argument_(std::move(ansiArgument)) {
  // Converted once here, so that what(), which is noexcept, only returns a pointer into utf8_.
  utf8_ = Utf16ToUtf8(Message());
}

std::u16string Error::Message() const {
  const auto at = format_.find(kPlaceholder);
  if (at == std::string::npos) return Utf8ToUtf16(format_);
  // Only the first "%s" is replaced; one inside the argument stays as text.
  return Utf8ToUtf16(std::string_view(format_).substr(0, at)) + AnsiToUtf16(argument_) +
         Utf8ToUtf16(std::string_view(format_).substr(at + kPlaceholder.size()));
}

}  // namespace platform
