#include "toolkit/TaskDialog.h"

#include <commctrl.h>

namespace toolkit {

namespace {

// Looked up, not imported: an import would keep the program from starting
// where the comctl32 that is loaded has no task dialog. The one loaded is
// the one the manifest's activation context chose for the program.
TaskDialogFunction FindTaskDialog() noexcept {
  const HMODULE controls = GetModuleHandleW(L"comctl32.dll");
  if (controls == nullptr) return nullptr;
  // Through the generic function pointer type, which any other converts to.
  return reinterpret_cast<TaskDialogFunction>(
      reinterpret_cast<void (*)()>(GetProcAddress(controls, "TaskDialogIndirect")));
}

}  // namespace

int AskTask(TForm& form, const TTaskQuestion& question) noexcept {
  return AskTask(form, question, FindTaskDialog());
}

int AskTask(TForm& form, const TTaskQuestion& question, TaskDialogFunction taskDialog) noexcept {
  if (taskDialog == nullptr) return form.Ask(question.BoxText, question.BoxFlags);
  std::vector<TASKDIALOG_BUTTON> buttons;
  try {
    for (const TTaskButton& button : question.Buttons) buttons.push_back({button.Id, button.Text.c_str()});
  } catch (...) {
    return form.Ask(question.BoxText, question.BoxFlags);
  }
  TASKDIALOGCONFIG config{};
  config.cbSize = sizeof config;
  config.hwndParent = form.Handle();
  // Command links: each answer in full, one under the other. Centred on the
  // screen, since the question is taller than the window it belongs to.
  config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION | TDF_USE_COMMAND_LINKS;
  config.pszWindowTitle = question.Title.c_str();
  config.pszMainInstruction = question.Instruction.c_str();
  config.pszContent = question.Content.c_str();
  config.cButtons = static_cast<UINT>(buttons.size());
  config.pButtons = buttons.data();
  config.nDefaultButton = buttons.empty() ? 0 : buttons.front().nButtonID;
  int pressed = 0;
  // A dialog that cannot be made (out of memory, a text too long for it) is
  // asked as a box; one that was shown has had its answer.
  if (FAILED(taskDialog(&config, &pressed, nullptr, nullptr))) return form.Ask(question.BoxText, question.BoxFlags);
  return form.GoesOn() ? pressed : 0;
}

}  // namespace toolkit
