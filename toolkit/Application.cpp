#include "toolkit/Application.h"

#include <commctrl.h>

#include "platform/Platform.h"
#include "text/Wide.h"
#include "toolkit/ErrorText.h"
#include "toolkit/Form.h"

namespace toolkit {

namespace {

HICON LoadIconOfSize(HINSTANCE instance, int resourceId, int widthMetric, int heightMetric) {
  return static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(resourceId), IMAGE_ICON,
                                       GetSystemMetrics(widthMetric), GetSystemMetrics(heightMetric), 0));
}

}  // namespace

TApplication::TApplication(HINSTANCE instance, int iconResourceId)
    : instance_(instance),
      title_(DefaultTitle(text::ToWide(platform::ExecutablePath()))),
      largeIcon_(LoadIconOfSize(instance, iconResourceId, SM_CXICON, SM_CYICON)),
      smallIcon_(LoadIconOfSize(instance, iconResourceId, SM_CXSMICON, SM_CYSMICON)) {
  // Registers the version 6 controls that the manifest asks for. A failure
  // leaves the classes of version 5, which draw without visual styles.
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
}

void TApplication::HandleException() noexcept {
  try {
    const std::wstring text = WithFullStop(CurrentExceptionMessage());
    const HWND owner = mainForm_ != nullptr ? mainForm_->Handle() : nullptr;
    MessageBoxW(owner, text.c_str(), title_.c_str(), MB_OK | MB_ICONSTOP);
  } catch (...) {
    // Out of memory while building the text: nothing sensible is left to show.
  }
}

void TApplication::Run(TForm& form) {
  form.Show();
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    const HWND dialog = form.Handle();
    if (dialog != nullptr && IsDialogMessageW(dialog, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

void TApplication::FormCreated(TForm& form) noexcept {
  if (mainForm_ == nullptr) mainForm_ = &form;
}

void TApplication::FormDestroyed(TForm& form) noexcept {
  if (mainForm_ == &form) mainForm_ = nullptr;
}

}  // namespace toolkit
