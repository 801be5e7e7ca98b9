#include "toolkit/ErrorText.h"

#include <windows.h>

#include "platform/Error.h"
#include "platform/Text.h"

namespace toolkit {

namespace {

std::wstring ToWide(const std::u16string& text) { return std::wstring(text.begin(), text.end()); }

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
  } catch (const platform::Error& error) {
    return ToWide(error.Message());
  } catch (const std::exception& error) {
    return ToWide(platform::Utf8ToUtf16(error.what()));
  } catch (...) {
    return L"不明な例外が発生しました";
  }
}

}  // namespace toolkit
