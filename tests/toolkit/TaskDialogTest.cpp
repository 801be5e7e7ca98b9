// The question with answers in the program's own words, asked over a form of
// this process: the task dialog and, where it is missing, the message box in
// its place, each answered from a second thread as a user or automation would.

#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/CaseNames.h"
#include "tests/ui/WindowDriver.h"
#include "toolkit/Form.h"
#include "toolkit/TaskDialog.h"

namespace {

using guidriver::WaitUntil;

// Asks one question over a bare form and has a second thread answer it, because the call does not
// return until the dialog is over. The second thread waits for a dialog of the form's thread,
// notes its kind, its buttons and its text, and then presses a button, sends a key or posts a
// quit. Once that thread is joined, the test compares the returned id, the notes and the form's
// pending state with the case.
class QuestionForm final : public toolkit::TForm {
 public:
  QuestionForm() : TForm(GetModuleHandleW(nullptr), Design()) {}
  void ShowError() noexcept override {}

 private:
  static toolkit::TFormDesign Design() {
    toolkit::TFormDesign design;
    design.ClassName = L"TaskDialogTestForm";
    design.Caption = L"form";
    design.Title = L"題名";
    design.Bounds = {0, 0, 200, 100};
    return design;
  }
};

// The button ids are those that MB_YESNOCANCEL gives a message box, so one expected id serves both
// kinds of dialog. BoxText differs from the label of the yes button, so the text read shows which
// wording was used.
toolkit::TTaskQuestion Question() {
  toolkit::TTaskQuestion question;
  question.Title = L"題名";
  question.Instruction = L"読みますか？";
  question.Content = L"中身";
  question.Buttons = {{IDYES, L"このように読む"}, {IDNO, L"別に読む"}, {IDCANCEL, L"キャンセル"}};
  question.BoxText = L"1 つ目のボタン: このように読む";
  question.BoxFlags = MB_YESNOCANCEL | MB_DEFBUTTON1;
  return question;
}

// How the second thread answers.
enum class Answer { Yes, No, Cancel, Escape, QuitToThread };

struct AskCase {
  const char* label;
  bool taskDialog;  // else the box in its place
  Answer answer;
  // An id of the pressed button, or 0 after a quit; 0 is no button's id, so a quit can't be taken
  // for a cancel.
  int expected;
};

void PrintTo(const AskCase& c, std::ostream* out) { *out << c.label; }

class AskTask : public testing::TestWithParam<AskCase> {};

TEST_P(AskTask, GivesTheIdOfTheAnswerOrNothingAfterAQuit) {
  const AskCase& c = GetParam();
  QuestionForm form;
  // Taken before the second thread starts, as inside the lambda the call would give that thread's
  // own id.
  const DWORD formThread = GetCurrentThreadId();
  std::atomic<bool> answered{false};
  std::wstring shownText;
  bool wasBox = false;
  bool hadAnswers = false;
  std::thread user([&] {
    HWND dialog = nullptr;
    if (!WaitUntil([&] {
          const std::vector<HWND> dialogs = guidriver::ThreadDialogs(formThread);
          if (!dialogs.empty()) dialog = dialogs.front();
          return dialog != nullptr;
        })) {
      // Leaves answered false, which the test reports after the join.
      return;
    }
    // All three notes are taken before the answer, since the answer closes the dialog and its
    // controls go with it.
    wasBox = guidriver::IsMessageBox(dialog);
    hadAnswers = GetDlgItem(dialog, IDYES) != nullptr && GetDlgItem(dialog, IDNO) != nullptr &&
                 GetDlgItem(dialog, IDCANCEL) != nullptr;
    shownText = wasBox ? guidriver::ReadMessageBox(dialog).Text : guidriver::WindowText(GetDlgItem(dialog, IDYES));
    switch (c.answer) {
      case Answer::Yes:
        guidriver::PressButton(dialog, IDYES);
        break;
      case Answer::No:
        guidriver::PressButton(dialog, IDNO);
        break;
      case Answer::Cancel:
        guidriver::PressButton(dialog, IDCANCEL);
        break;
      case Answer::Escape:
        // To the answer with the focus, as a key press comes.
        PostMessageW(GetDlgItem(dialog, IDYES), WM_KEYDOWN, VK_ESCAPE, 0);
        break;
      case Answer::QuitToThread:
        PostThreadMessageW(formThread, WM_QUIT, 0, 0);
        break;
    }
    answered = true;
  });
  // The null third argument brings up the box in place of the task dialog.
  const int pressed = c.taskDialog ? toolkit::AskTask(form, Question())
                                   : toolkit::AskTask(form, Question(), nullptr);
  // The notes are plain variables written by the other thread, so they are read only after this
  // join.
  user.join();
  ASSERT_TRUE(answered) << "no dialog showed";
  EXPECT_EQ(pressed, c.expected);
  EXPECT_EQ(wasBox, !c.taskDialog);
  EXPECT_TRUE(hadAnswers) << "the answers by their ids";
  EXPECT_EQ(shownText, c.taskDialog ? L"このように読む" : L"1 つ目のボタン: このように読む");
  // Besides giving 0, a quit stays pending on the form; an ordinary answer, cancel included,
  // leaves nothing pending.
  EXPECT_EQ(form.Pending(), c.answer == Answer::QuitToThread ? toolkit::TPending::Quit : toolkit::TPending::Nothing);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, AskTask,
    testing::Values(AskCase{"the task dialog answered yes", true, Answer::Yes, IDYES},
                    AskCase{"the task dialog answered no", true, Answer::No, IDNO},
                    AskCase{"the task dialog cancelled", true, Answer::Cancel, IDCANCEL},
                    AskCase{"the task dialog's Esc is a cancel", true, Answer::Escape, IDCANCEL},
                    AskCase{"a quit during the task dialog", true, Answer::QuitToThread, 0},
                    AskCase{"the box answered yes", false, Answer::Yes, IDYES},
                    AskCase{"the box answered no", false, Answer::No, IDNO},
                    AskCase{"the box cancelled", false, Answer::Cancel, IDCANCEL},
                    AskCase{"a quit during the box", false, Answer::QuitToThread, 0}),
    testsupport::LabelName());

}  // namespace
