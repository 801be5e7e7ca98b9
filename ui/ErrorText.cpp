#include "ui/ErrorText.h"

#include <windows.h>

#include <algorithm>
#include <system_error>

#include "errors/Error.h"
#include "errors/Messages.h"
#include "platform/Platform.h"
#include "text/Text.h"
#include "text/Wide.h"
#include "winapi/SystemText.h"

namespace ui {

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

std::wstring ProgramTitle() { return DefaultTitle(text::ToWide(platform::ExecutablePath())); }

std::wstring WithFullStop(std::wstring message) {
  return text::ToWide(errors::WithFullStop(text::FromWide(message)));
}

std::wstring CurrentExceptionMessage() {
  try {
    throw;
  } catch (const errors::Error& error) {
    return text::ToWide(error.Message());
  } catch (const std::system_error& error) {
    // The runtime's text for a system error is in the ANSI code page, not
    // UTF-8: take the system's wide text for the code instead.
    const std::u16string systemText =
        error.code().category() == std::system_category()
            ? errors::SystemMessage(winapi::SystemText(static_cast<unsigned long>(error.code().value())))
            : std::u16string();
    if (systemText.empty()) return text::ToWide(text::Utf8ToUtf16(error.what()));
    const std::string_view what = error.what();
    const std::string_view context = what.substr(0, std::min(what.find(':'), what.size()));
    return text::ToWide(text::Utf8ToUtf16(context) + u": " + systemText);
  } catch (const std::exception& error) {
    return text::ToWide(text::Utf8ToUtf16(error.what()));
  } catch (...) {
    return text::ToWide(errors::UnknownErrorMessage());
  }
}

}  // namespace ui
