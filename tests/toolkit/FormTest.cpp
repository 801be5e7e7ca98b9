// The form's one gate, seen from inside: the main form is created in this
// process, its handler is the program's (warning, file dialog, run, error
// box, the next file's run), and a second thread of the test answers the
// boxes and makes the attempts to enter the program while a handler runs.

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tests/toolkit/CountingWindow.h"
#include "errors/Messages.h"
#include "tests/support/CaseNames.h"
#include "tests/ui/WindowDriver.h"
#include "text/Wide.h"
#include "toolkit/Handles.h"
#include "toolkit/LongRun.h"
#include "toolkit/OpenDialog.h"
#include "ui/ErrorText.h"
#include "ui/MainForm.h"
#include "winapi/SystemText.h"

namespace {

using guidriver::WaitUntil;

// What the handler is doing when the attempt comes, in the order it does it.
enum class Step { Warning, FileDialog, Run, ErrorBox };
void PrintTo(Step step, std::ostream* out) {
  const char* const names[] = {"warning", "file dialog", "run", "error box"};
  *out << names[static_cast<int>(step)];
}

// What tries to enter the program meanwhile, or to leave it.
enum class Attempt {
  Click, Drop, ShownAgain, Close, SessionEnd, QuitToThread, QuitToWindow, ClickChoice, CheckChoice
};

struct GateCase {
  const char* label;
  Step state;
  Attempt attempt;
};

void PrintTo(const GateCase& c, std::ostream* out) { *out << c.label; }

bool IsWarning(HWND dialog) { return guidriver::IsMessageBox(dialog) && GetDlgItem(dialog, IDCANCEL) != nullptr; }
bool IsErrorBox(HWND dialog) { return guidriver::IsMessageBox(dialog) && GetDlgItem(dialog, IDCANCEL) == nullptr; }

// A drop of one file as Explorer makes it: DROPFILES and the wide paths in
// memory that the receiver frees with DragFinish.
HDROP DropOf(const std::wstring& path) {
  const std::size_t bytes = sizeof(DROPFILES) + (path.size() + 2) * sizeof(wchar_t);
  const HGLOBAL memory = GlobalAlloc(GHND, bytes);
  auto* files = static_cast<DROPFILES*>(GlobalLock(memory));
  files->pFiles = sizeof(DROPFILES);
  files->fWide = TRUE;
  std::memcpy(reinterpret_cast<char*>(files) + sizeof(DROPFILES), path.c_str(), path.size() * sizeof(wchar_t));
  GlobalUnlock(memory);
  return static_cast<HDROP>(memory);
}

class FormGate : public testing::TestWithParam<GateCase> {
 protected:
  // The program's handler, as TForm1 runs it for a click or a start with
  // one file, then the run of a second file; counted.
  void Handler() {
    const int depth = ++depth_;
    if (depth > deepest_) deepest_ = depth;
    ++entries_;
    struct Leave {
      std::atomic<int>& depth;
      ~Leave() { --depth; }
    } leave{depth_};
    if (!form_.Confirm(L"warning")) return;
    if (!dialog_.Execute(form_.Handle()) || !form_.GoesOn()) return;
    try {
      toolkit::TLongRun run(form_, GetTickCount64);
      ++runs_;
      choices_.push_back(form_.NamePreference());
      running_ = true;
      while (!release_) {
        run.Progress(1, 2);
        Sleep(1);  // the work of one shortcut
      }
      running_ = false;
      throw std::runtime_error("the run fails");
    } catch (const toolkit::TRunStopped&) {
      running_ = false;
      throw;
    } catch (...) {
      running_ = false;
      form_.ShowError();
    }
    toolkit::TLongRun next(form_, GetTickCount64);
    ++runs_;
    choices_.push_back(form_.NamePreference());
  }

  bool Seen(Step step) const {
    if (step == Step::Run) return running_;
    for (const HWND dialog : guidriver::ThreadDialogs(thread_)) {
      if ((step == Step::Warning && IsWarning(dialog)) ||
          (step == Step::FileDialog && guidriver::IsFileDialog(dialog)) ||
          (step == Step::ErrorBox && IsErrorBox(dialog))) {
        return true;
      }
    }
    return false;
  }

  void MakeAttempt() {
    switch (GetParam().attempt) {
      case Attempt::Click:
        PostMessageW(form_.Button1, BM_CLICK, 0, 0);
        break;
      case Attempt::Drop:
        PostMessageW(form_.Handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(DropOf(L"C:\\dropped.dat")), 0);
        break;
      case Attempt::ShownAgain:
        PostMessageW(form_.Handle(), toolkit::TForm::kShownMessage, 0, 0);
        break;
      case Attempt::Close:
        PostMessageW(form_.Handle(), WM_CLOSE, 0, 0);
        break;
      case Attempt::SessionEnd:
        SendMessageTimeoutW(form_.Handle(), WM_ENDSESSION, TRUE, 0, SMTO_NORMAL, 180000, nullptr);
        break;
      case Attempt::QuitToThread:
        PostThreadMessageW(thread_, WM_QUIT, 3, 0);
        break;
      case Attempt::QuitToWindow:
        PostMessageW(form_.Handle(), WM_QUIT, 3, 0);
        break;
      case Attempt::ClickChoice:
        SendMessageTimeoutW(form_.optName2Name, BM_CLICK, 0, 0, SMTO_NORMAL, 180000, nullptr);
        break;
      case Attempt::CheckChoice:
        SendMessageTimeoutW(form_.optName2Name, BM_SETCHECK, BST_CHECKED, 0, SMTO_NORMAL, 180000, nullptr);
        break;
    }
  }

  // The step's box answered with OK, the dialog given a file, the run let go.
  void Advance(Step step) {
    if (step == Step::Run) {
      release_ = true;
      return;
    }
    for (const HWND dialog : guidriver::ThreadDialogs(thread_)) {
      if (step == Step::FileDialog && guidriver::IsFileDialog(dialog)) {
        guidriver::ConfirmFileDialog(dialog, L"C:\\chosen.dat");
      } else if (step != Step::FileDialog && guidriver::IsMessageBox(dialog)) {
        guidriver::PressOk(dialog);
      }
    }
  }

  // The second thread: follows the handler step by step and makes the
  // attempt at the case's step; at the end lets go of whatever is left.
  void Drive() {
    for (const Step step : {Step::Warning, Step::FileDialog, Step::Run, Step::ErrorBox}) {
      if (!WaitUntil([&] { return Seen(step) || (entries_ > 0 && depth_ == 0); }) || !Seen(step)) break;
      seen_.push_back(step);
      if (step == GetParam().state) {
        MakeAttempt();
        attemptDispatched_ = marker_.WaitForWhatWasPosted();
      }
      Advance(step);
      WaitUntil([&] { return !Seen(step); });
    }
    WaitUntil([&] {
      release_ = true;
      for (const HWND dialog : guidriver::ThreadDialogs(thread_)) guidriver::CancelDialog(dialog);
      return entries_ > 0 && depth_ == 0;
    });
    driven_ = true;
    PostThreadMessageW(thread_, WM_NULL, 0, 0);
  }

  // Dispatches the main thread's messages until the driver is done, then
  // what is left; the exit code of the quit that came (the main form was
  // closed, or a quit was posted again), or none.
  std::optional<WPARAM> Pump() {
    std::optional<WPARAM> quit;
    MSG message;
    const auto dispatchAll = [&] {
      while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
          quit = message.wParam;
          continue;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
      }
    };
    while (!driven_) {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
      dispatchAll();
    }
    dispatchAll();
    return quit;
  }

  toolkit::TComApartment apartment_;
  TForm1 form_{GetModuleHandleW(nullptr)};
  toolkit::TOpenDialog dialog_{std::wstring(L"qav.dat\0*.dat\0", 15)};
  toolkittest::CountingWindow marker_;
  DWORD thread_ = GetCurrentThreadId();
  std::atomic<int> depth_{0};
  std::atomic<int> deepest_{0};
  std::atomic<int> entries_{0};
  std::atomic<int> runs_{0};
  std::atomic<bool> running_{false};
  std::atomic<bool> release_{false};
  std::atomic<bool> driven_{false};
  std::atomic<bool> attemptDispatched_{false};
  std::vector<Step> seen_;
  std::vector<TNamePreference> choices_;  // as each run began
};

// Started as the command line starts it, the handler meets the attempt at
// the case's step: one handler at a time, the command line's once, and after
// a close nothing follows and the form is gone.
TEST_P(FormGate, LetsOneHandlerRunAtATime) {
  const auto handler = [this] { Handler(); };
  form_.OnCommand = [handler](int) { handler(); };
  form_.OnDrop = [handler](const std::vector<std::wstring>&) { handler(); };
  form_.OnShown = handler;
  form_.Show();
  std::thread driver([this] { Drive(); });
  const std::optional<WPARAM> quit = Pump();
  driver.join();

  EXPECT_TRUE(attemptDispatched_) << "the attempt was not made, or not dispatched";
  EXPECT_EQ(deepest_, 1) << "a handler ran inside another";
  EXPECT_EQ(entries_, 1) << "the start ran more than once, or another handler after it";
  const std::vector<Step> all{Step::Warning, Step::FileDialog, Step::Run, Step::ErrorBox};
  const Attempt attempt = GetParam().attempt;
  const bool closes = attempt == Attempt::Close || attempt == Attempt::SessionEnd;
  const bool quits = attempt == Attempt::QuitToThread || attempt == Attempt::QuitToWindow;
  if (!closes && !quits) {
    EXPECT_EQ(seen_, all);
    EXPECT_EQ(runs_, 2);
    EXPECT_TRUE(IsWindow(form_.Handle()));
    EXPECT_FALSE(quit.has_value());
    // The choice stays as it was, one button checked, and every run took it.
    EXPECT_EQ(SendMessageW(form_.optTool2Name, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(SendMessageW(form_.optName2Name, BM_GETCHECK, 0, 0), BST_UNCHECKED)
        << "the choice changed, or both are checked";
    EXPECT_EQ(choices_, std::vector<TNamePreference>(2, TNamePreference::DescriptionFirst));
    return;
  }
  // Nothing after the step at which the close or quit came, and no run after
  // it: a quit is a close with an exit code.
  std::vector<Step> expected(all.begin(), all.begin() + static_cast<int>(GetParam().state) + 1);
  EXPECT_EQ(seen_, expected) << "a dialog or box after the close or quit";
  EXPECT_EQ(runs_, GetParam().state >= Step::Run ? 1 : 0);
  if (closes) {
    EXPECT_EQ(form_.Handle(), nullptr) << "the form stayed open";
  }
  ASSERT_TRUE(quit.has_value()) << "the program would not end";
  EXPECT_EQ(*quit, quits ? 3u : 0u) << "the exit code";
}

INSTANTIATE_TEST_SUITE_P(
    Reentries, FormGate,
    testing::Values(GateCase{"click during the warning", Step::Warning, Attempt::Click},
                    GateCase{"drop during the warning", Step::Warning, Attempt::Drop},
                    GateCase{"start again during the warning", Step::Warning, Attempt::ShownAgain},
                    GateCase{"close during the warning", Step::Warning, Attempt::Close},
                    GateCase{"click during the file dialog", Step::FileDialog, Attempt::Click},
                    GateCase{"drop during the file dialog", Step::FileDialog, Attempt::Drop},
                    GateCase{"start again during the file dialog", Step::FileDialog, Attempt::ShownAgain},
                    GateCase{"close during the file dialog", Step::FileDialog, Attempt::Close},
                    GateCase{"click during the run", Step::Run, Attempt::Click},
                    GateCase{"drop during the run", Step::Run, Attempt::Drop},
                    GateCase{"start again during the run", Step::Run, Attempt::ShownAgain},
                    GateCase{"close during the run", Step::Run, Attempt::Close},
                    GateCase{"click during the error box", Step::ErrorBox, Attempt::Click},
                    GateCase{"drop during the error box", Step::ErrorBox, Attempt::Drop},
                    GateCase{"start again during the error box", Step::ErrorBox, Attempt::ShownAgain},
                    GateCase{"close during the error box", Step::ErrorBox, Attempt::Close}),
    testsupport::LabelName());

// A quit ends a box's or the dialog's modal loop, which posts it again and
// returns as if answered: the answer means nothing, and the quit ends the
// program once the handler is over.
INSTANTIATE_TEST_SUITE_P(
    Quits, FormGate,
    testing::Values(GateCase{"quit to the thread during the warning", Step::Warning, Attempt::QuitToThread},
                    GateCase{"quit to the thread during the file dialog", Step::FileDialog, Attempt::QuitToThread},
                    GateCase{"quit to the thread during the run", Step::Run, Attempt::QuitToThread},
                    GateCase{"quit to the thread during the error box", Step::ErrorBox, Attempt::QuitToThread},
                    GateCase{"quit to the window during the warning", Step::Warning, Attempt::QuitToWindow},
                    GateCase{"quit to the window during the file dialog", Step::FileDialog, Attempt::QuitToWindow},
                    GateCase{"quit to the window during the run", Step::Run, Attempt::QuitToWindow},
                    GateCase{"quit to the window during the error box", Step::ErrorBox, Attempt::QuitToWindow}),
    testsupport::LabelName());

// The end of the session is a close: the handler ends at its next step.
INSTANTIATE_TEST_SUITE_P(
    SessionEnds, FormGate,
    testing::Values(GateCase{"session ends during the warning", Step::Warning, Attempt::SessionEnd},
                    GateCase{"session ends during the file dialog", Step::FileDialog, Attempt::SessionEnd},
                    GateCase{"session ends during the run", Step::Run, Attempt::SessionEnd},
                    GateCase{"session ends during the error box", Step::ErrorBox, Attempt::SessionEnd}),
    testsupport::LabelName());

// Another program's BM_CLICK or BM_SETCHECK to a radio button while its form
// takes no input changes nothing: the choice is the one the handler began with.
INSTANTIATE_TEST_SUITE_P(
    SentToTheChoice, FormGate,
    testing::Values(GateCase{"click on the choice during the warning", Step::Warning, Attempt::ClickChoice},
                    GateCase{"click on the choice during the file dialog", Step::FileDialog, Attempt::ClickChoice},
                    GateCase{"click on the choice during the run", Step::Run, Attempt::ClickChoice},
                    GateCase{"click on the choice during the error box", Step::ErrorBox, Attempt::ClickChoice},
                    GateCase{"check of the choice during the warning", Step::Warning, Attempt::CheckChoice},
                    GateCase{"check of the choice during the file dialog", Step::FileDialog, Attempt::CheckChoice},
                    GateCase{"check of the choice during the run", Step::Run, Attempt::CheckChoice},
                    GateCase{"check of the choice during the error box", Step::ErrorBox, Attempt::CheckChoice}),
    testsupport::LabelName());

// ---- Creating the window ----

std::wstring MessageOfCreating(const std::function<void()>& create) {
  try {
    create();
  } catch (...) {
    return ui::CurrentExceptionMessage();
  }
  return L"(created)";
}

// The program's words, then the system's in parentheses.
void ExpectWindowCreationError(const std::wstring& message) {
  const std::wstring words = L"ウィンドウを作れません";
  EXPECT_EQ(message.compare(0, words.size(), words), 0) << text::Utf16ToUtf8(text::FromWide(message));
  EXPECT_TRUE(message == words || (message.compare(words.size(), 2, L" (") == 0 && message.back() == L')'))
      << text::Utf16ToUtf8(text::FromWide(message));
}

// A form with nothing to show.
struct PlainForm : toolkit::TForm {
  using TForm::TForm;
  void ShowError() noexcept override {}
};

TEST(FormCreation, AWindowClassTheSystemWillNotRegisterIsAJapaneseError) {
  toolkit::TFormDesign design;
  // One character longer than the 255 that a class name's atom holds. (Wine
  // 8 corrupts its heap on names much longer still.)
  const std::wstring className(256, L'x');
  design.ClassName = className.c_str();
  ExpectWindowCreationError(MessageOfCreating([&] { PlainForm form(GetModuleHandleW(nullptr), design); }));
}

TEST(FormCreation, AControlTheSystemWillNotCreateIsAJapaneseError) {
  TForm1 form(GetModuleHandleW(nullptr));
  // Without its form's window a control would be a top-level child window.
  DestroyWindow(form.Handle());
  ASSERT_EQ(form.Handle(), nullptr);
  ExpectWindowCreationError(MessageOfCreating(
      [&] { form.AddControl(200, nullptr, L"BUTTON", L"x", BS_PUSHBUTTON, 0, {0, 0, 10, 10}); }));
}

// A form one of whose controls is of a class nobody registered.
struct FormWithAControlThatCannotBeMade : toolkit::TForm {
  FormWithAControlThatCannotBeMade() : TForm(GetModuleHandleW(nullptr), toolkit::TFormDesign{}) {
    AddControl(200, nullptr, L"qav2lnk no such class", L"x", 0, 0, {0, 0, 10, 10});
  }
  void ShowError() noexcept override {}
};

// The failed form's window is destroyed as its constructor is left, which
// posts a quit; the box shows all the same, until it is answered.
TEST(ProgramStart, AFormThatCannotBeMadeSaysWhyInABox) {
  const DWORD thread = GetCurrentThreadId();
  std::atomic<bool> returned{false};
  guidriver::MessageBoxContent shown;
  std::thread driver([&] {
    HWND box = nullptr;
    WaitUntil([&] {
      for (const HWND dialog : guidriver::ThreadDialogs(thread)) {
        if (guidriver::IsMessageBox(dialog)) box = dialog;
      }
      return box != nullptr || returned;
    });
    if (box == nullptr) return;
    shown = guidriver::ReadMessageBox(box);
    guidriver::PressOk(box);
  });
  const int exitCode = toolkit::RunProgram([] { return std::make_unique<FormWithAControlThatCannotBeMade>(); },
                                           [] {
                                             return toolkit::TBoxText{ui::CurrentExceptionMessage(), L"title"};
                                           });
  returned = true;
  driver.join();
  EXPECT_EQ(exitCode, 1);
  EXPECT_EQ(shown.Title, L"title") << "no box";
  ExpectWindowCreationError(shown.Text);
}

// ---- The program's end and its exit code ----

struct EndCase {
  const char* label;
  void (*End)(TForm1& form);  // called once the form runs
  int exitCode;
};

void PrintTo(const EndCase& c, std::ostream* out) { *out << c.label; }

class FormEnd : public testing::TestWithParam<EndCase> {
 protected:
  toolkit::TComApartment apartment_;
  TForm1 form_{GetModuleHandleW(nullptr)};
};

TEST_P(FormEnd, RunReturnsTheQuitsExitCode) {
  form_.OnShown = [this] { GetParam().End(form_); };
  EXPECT_EQ(form_.Run(), GetParam().exitCode);
}

// A run in which `ask` asks the form to end, its next steps each taking
// the messages: the first of them stops it.
void RunAndAsk(TForm1& form, void (*ask)(HWND form)) {
  ULONGLONG now = 0;
  toolkit::TLongRun run(form, [&now] { return now; });
  ask(form.Handle());
  for (int step = 0; step < 3; ++step) {
    now += toolkit::TLongRun::kMessageIntervalMs;
    run.Progress(step, 3);
  }
  ADD_FAILURE() << "the run was not stopped";
}

INSTANTIATE_TEST_SUITE_P(
    Ends, FormEnd,
    testing::Values(
        EndCase{"a quit while idle", [](TForm1&) { PostQuitMessage(9); }, 9},
        EndCase{"a quit to the window while idle", [](TForm1& form) { PostMessageW(form.Handle(), WM_QUIT, 9, 0); },
                9},
        EndCase{"a close while idle", [](TForm1& form) { PostMessageW(form.Handle(), WM_CLOSE, 0, 0); }, 0},
        EndCase{"a quit during a run", [](TForm1& form) { RunAndAsk(form, [](HWND) { PostQuitMessage(7); }); }, 7},
        EndCase{"a quit to the window during a run",
                [](TForm1& form) { RunAndAsk(form, [](HWND window) { PostMessageW(window, WM_QUIT, 7, 0); }); }, 7},
        EndCase{"a close after a quit during a run",
                [](TForm1& form) {
                  RunAndAsk(form, [](HWND window) {
                    // Both posted, so that the quit is known first.
                    PostMessageW(window, WM_QUIT, 7, 0);
                    PostMessageW(window, WM_CLOSE, 0, 0);
                  });
                },
                7},
        EndCase{"a quit after a close during a run",
                [](TForm1& form) {
                  RunAndAsk(form, [](HWND window) {
                    SendMessageW(window, WM_CLOSE, 0, 0);
                    PostQuitMessage(7);
                  });
                },
                7},
        EndCase{"a close after the handler that kept a quit",
                [](TForm1& form) {
                  PostQuitMessage(7);
                  EXPECT_FALSE(form.Confirm(L"ended by the quit"));
                  // Taken once the handler is over, before the quit it posts again.
                  PostMessageW(form.Handle(), WM_CLOSE, 0, 0);
                },
                7}),
    testsupport::LabelName());

}  // namespace
