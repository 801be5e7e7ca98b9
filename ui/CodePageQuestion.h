#pragma once
// The question asked on a system whose code page is not Shift-JIS, about a
// list whose texts read differently as Shift-JIS: its words and answers.

#include <string>

#include "conversion/CodePagePreview.h"
#include "toolkit/TaskDialog.h"

namespace ui {

// Asked about the list at `listPath` (full), which reads as `preview` shows
// on the system whose code page is `systemCodePage`. The answers: IDYES reads
// it as Shift-JIS (the default), IDNO by the system's code page, IDCANCEL
// converts nothing.
toolkit::TTaskQuestion CodePageQuestion(const std::wstring& listPath, unsigned systemCodePage,
                                        const TCodePagePreview& preview);

}  // namespace ui
