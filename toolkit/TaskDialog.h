#pragma once
// A question whose answers are buttons that say what they do: the system's
// task dialog, or where the system has none (comctl32 before version 6, or
// not activated) a message box whose text names the answers by their place.

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "toolkit/Form.h"

namespace toolkit {

struct TTaskButton {
  int Id;  // a standard id (IDYES, IDNO, IDCANCEL), so that Enter, Esc and automation work
  std::wstring Text;
};

struct TTaskQuestion {
  std::wstring Title;        // the caption
  std::wstring Instruction;  // the question itself, in large type
  std::wstring Content;      // what the answer changes
  std::vector<TTaskButton> Buttons;  // in their order; the first is the default
  // The message box in its place: its text (which says which of its buttons
  // means what) and its buttons, whose ids are those above.
  std::wstring BoxText;
  UINT BoxFlags = MB_OK;
};

// Asks `question` over `form` and gives the id of the button pressed (Esc
// and the close box give IDCANCEL), or 0 when a close or quit came while it
// was open (TForm::Ask's rule: one modal step, then GoesOn). Never throws.
int AskTask(TForm& form, const TTaskQuestion& question) noexcept;

// comctl32's TaskDialogIndirect, as the system has it.
using TaskDialogFunction = HRESULT(WINAPI*)(const TASKDIALOGCONFIG*, int*, int*, BOOL*);
// The same with the task dialog given: null asks with the box, as where the
// system has none (so that the box is tried where the system has a dialog).
int AskTask(TForm& form, const TTaskQuestion& question, TaskDialogFunction taskDialog) noexcept;

}  // namespace toolkit
