#include "toolkit/ErrorText.h"

#include <windows.h>

#include <algorithm>
#include <system_error>

#include "errors/Error.h"
#include "text/Text.h"
#include "platform/win32/ComError.h"

namespace toolkit {

namespace {

std::wstring ToWide(const std::u16string& text) { return std::wstring(text.begin(), text.end()); }

// The system's own text for a Win32 error code, without its closing line
// break; empty when it has none.
std::wstring SystemText(int code) {
  std::u16string text = platform::SystemText(static_cast<unsigned long>(code));
  while (!text.empty() && (text.back() == u'\r' || text.back() == u'\n')) text.pop_back();
  return ToWide(text);
}

}  // namespace

std::wstring DefaultTitle(std::wstring_view executablePath) {
  const auto separator = executablePath.find_last_of(L"\\/:");
  std::wstring_view fileName =
      separator == std::wstring_view::npos ? executablePath : executablePath.substr(separator + 1);
  fileName = fileName.substr(0, fileName.find(L'.'));
  std::wstring title(fileName);
  if (title.size() > 1) {
    // The system's notion of lower case, so full-width Latin letters follow too.
    CharLowerBuffW(title.data() + 1, static_cast<DWORD>(title.size() - 1));
  }
  return title;
}

std::wstring WithFullStop(std::wstring message) {
  if (!message.empty() && message.back() > L'.') message.push_back(L'.');
  return message;
}

std::wstring CurrentExceptionMessage() {
  try {
    throw;
  } catch (const errors::Error& error) {
    return ToWide(error.Message());
  } catch (const std::system_error& error) {
    // The runtime's text for a system error is in the ANSI code page, not
    // UTF-8: take the system's wide text for the code instead.
    const std::wstring text = error.code().category() == std::system_category() ? SystemText(error.code().value())
                                                                                   : std::wstring();
    if (text.empty()) return ToWide(text::Utf8ToUtf16(error.what()));
    const std::string_view what = error.what();
    const std::string_view context = what.substr(0, std::min(what.find(':'), what.size()));
    return std::wstring(context.begin(), context.end()) + L": " + text;
  } catch (const std::exception& error) {
    return ToWide(text::Utf8ToUtf16(error.what()));
  } catch (...) {
    return L"不明な例外が発生しました";
  }
}

}  // namespace toolkit
