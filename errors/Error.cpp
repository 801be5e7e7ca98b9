/*
 * Builds an error's whole text in its constructor, in UTF-16 and UTF-8, so the accessors only hand
 * out stored strings. The work ends in the protected constructor, which joins a finished preface
 * and a filled-in format.
 */
#include "errors/Error.h"

#include "errors/Messages.h"
#include "text/Text.h"

namespace errors {

namespace {
constexpr std::u16string_view kPlaceholder = u"%s";

// Only the first placeholder is replaced and the argument is not searched, so a path containing
// "%s" stays intact.
std::u16string Substituted(std::u16string_view format, std::u16string_view argument) {
  const auto at = format.find(kPlaceholder);
  if (at == std::u16string_view::npos) return std::u16string(format);
  return std::u16string(format.substr(0, at)) + std::u16string(argument) +
         std::u16string(format.substr(at + kPlaceholder.size()));
}

std::u16string UnsavedFormat(int count) {
  return u"ショートカット " + text::Utf8ToUtf16(std::to_string(count)) + u" 個を保存できませんでした (最初: %s)";
}
std::u16string WindowCreationMessage(const std::u16string& systemMessage) {
  if (systemMessage.empty()) return u"ウィンドウを作れません";
  return u"ウィンドウを作れません (" + systemMessage + u")";
}
}  // namespace

Error::Error(std::u16string_view format, std::u16string argument) : Error({}, format, std::move(argument)) {}

// Members are initialised in the header's order: message_ needs argument_ already moved in, and
// utf8_ needs message_.
Error::Error(std::u16string preface, std::u16string_view format, std::u16string argument)
    : argument_(std::move(argument)),
      message_(std::move(preface) + Substituted(format, argument_)),
      utf8_(text::Utf16ToUtf8(message_)) {}

UnsavedShortcutsError::UnsavedShortcutsError(int count, const std::u16string& firstPath)
    : Error(UnsavedFormat(count), firstPath), count_(count) {}

// The first message travels as preface, so a "%s" in its path cannot take the place meant for
// firstPath.
UnsavedShortcutsError::UnsavedShortcutsError(const Error& endedBy, int count, const std::u16string& firstPath)
    : Error(FirstOfTwo(endedBy.Message()), UnsavedFormat(count), firstPath), count_(count) {}

WindowCreationError::WindowCreationError(std::u16string_view systemText)
    : Error(WindowCreationMessage(SystemMessage(systemText)), {}, {}) {}

}  // namespace errors
