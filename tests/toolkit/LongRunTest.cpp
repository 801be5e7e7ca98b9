// A long run on the form's own thread, seen from inside: the form is created
// in this process, the run's steps are called by the test.

#include <windows.h>
#include <commctrl.h>
#include <objbase.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tests/toolkit/CountingWindow.h"
#include "toolkit/Handles.h"
#include "toolkit/LongRun.h"
#include "ui/MainForm.h"
#include "ui/Resources.h"
#include "tests/support/CaseNames.h"

// When set to n, the n-th allocation of C++ from then on fails, as when
// memory runs out (for the whole test program: 0 outside the one test). The
// runtime's operator delete frees with free(), as its new takes malloc().
static std::atomic<int> allocationsUntilFailure{0};

void* operator new(std::size_t size) {
  if (allocationsUntilFailure > 0 && --allocationsUntilFailure == 0) throw std::bad_alloc();
  if (void* memory = std::malloc(size != 0 ? size : 1)) return memory;
  throw std::bad_alloc();
}

namespace {

using toolkit::TLongRun;
using toolkit::TRunStopped;

const std::wstring kCaption = L"qav.dat -> *.lnk\u3000" L"1.00";

std::wstring CaptionOf(HWND window) {
  wchar_t text[256] = {};
  return std::wstring(text, static_cast<std::size_t>(GetWindowTextW(window, text, static_cast<int>(std::size(text)))));
}

class LongRun : public testing::Test {
 protected:
  void SetUp() override { form_.Show(); }

  // The run's clock, stepped by the test: the run's next step then takes
  // the messages, or also shows its progress.
  TLongRun::TClock Clock() {
    return [this] { return now_; };
  }
  void StepMessageInterval() { now_ += TLongRun::kMessageIntervalMs; }
  void StepProgressInterval() { now_ += TLongRun::kProgressIntervalMs; }

  std::vector<HWND> Controls() const {
    return {form_.Button1, form_.GroupBox1, form_.optTool2Name, form_.optName2Name};
  }
  // The form itself stays enabled during a run (it can be moved, minimised
  // and closed); only its controls take no input.
  void ExpectControlsEnabled(bool enabled) const {
    EXPECT_TRUE(IsWindowEnabled(form_.Handle()));
    for (const HWND control : Controls()) EXPECT_EQ(IsWindowEnabled(control) != FALSE, enabled);
  }

  toolkit::TComApartment apartment_;
  TForm1 form_{GetModuleHandleW(nullptr)};
  ULONGLONG now_ = 1000;
};

TEST_F(LongRun, ShowsItsPercentageInTheCaptionAndRestoresTheFormAtItsEnd) {
  ASSERT_EQ(GetFocus(), form_.Button1);
  {
    TLongRun run(form_, Clock());
    ExpectControlsEnabled(false);
    EXPECT_TRUE(form_.Running() == toolkit::TRunning::Run);
    StepProgressInterval();
    run.Progress(45, 100);
    EXPECT_EQ(CaptionOf(form_.Handle()), L"45% - " + kCaption);
    // Too soon after the last one: the caption keeps its percentage.
    run.Progress(60, 100);
    EXPECT_EQ(CaptionOf(form_.Handle()), L"45% - " + kCaption);
    StepProgressInterval();
    run.Progress(100, 100);
    EXPECT_EQ(CaptionOf(form_.Handle()), L"100% - " + kCaption);
  }
  EXPECT_EQ(CaptionOf(form_.Handle()), kCaption);
  ExpectControlsEnabled(true);
  EXPECT_FALSE(form_.Running() == toolkit::TRunning::Run);
  EXPECT_EQ(GetFocus(), form_.Button1);
}

TEST_F(LongRun, EndedByAnExceptionRestoresTheForm) {
  try {
    TLongRun run(form_, Clock());
    StepProgressInterval();
    run.Progress(1, 3);
    ASSERT_EQ(CaptionOf(form_.Handle()), L"33% - " + kCaption);
    throw std::runtime_error("the run fails");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(CaptionOf(form_.Handle()), kCaption);
  ExpectControlsEnabled(true);
}

// Memory that runs out at any allocation of the run's start leaves the form
// as it was: controls enabled, nothing running, the cursor as before.
TEST_F(LongRun, AStartThatRunsOutOfMemoryLeavesTheFormAsItWas) {
  const HCURSOR cursor = GetCursor();
  bool started = false;
  int failed = 0;
  for (int failing = 1; !started && failing < 100; ++failing) {
    SCOPED_TRACE(failing);
    try {
      allocationsUntilFailure = failing;
      const TLongRun run(form_, Clock());
      allocationsUntilFailure = 0;
      started = true;
    } catch (const std::bad_alloc&) {
      allocationsUntilFailure = 0;
      ++failed;
      ExpectControlsEnabled(true);
      EXPECT_EQ(form_.Running(), toolkit::TRunning::Nothing);
      EXPECT_EQ(GetCursor(), cursor);
    }
  }
  EXPECT_TRUE(started);
  EXPECT_GE(failed, 1) << "the caption";
  ExpectControlsEnabled(true);
}

// Where the mouse is when the system asks the form for its cursor.
struct CursorCase {
  const char* Name;
  bool OverButton;  // else over the form itself
  WORD HitTest;
};

// Shown in test lists by its name, not as bytes.
void PrintTo(const CursorCase& c, std::ostream* out) { *out << c.Name; }

class LongRunCursor : public LongRun, public testing::WithParamInterface<CursorCase> {
 protected:
  HCURSOR CursorAfterSetCursor() {
    const HWND window = GetParam().OverButton ? form_.Button1 : form_.Handle();
    SetCursor(nullptr);
    SendMessageW(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window), MAKELPARAM(GetParam().HitTest, WM_MOUSEMOVE));
    return GetCursor();
  }
};

TEST_P(LongRunCursor, IsTheHourglassDuringTheRunOnly) {
  const HCURSOR wait = LoadCursorW(nullptr, IDC_WAIT);
  EXPECT_NE(CursorAfterSetCursor(), wait);
  {
    const TLongRun run(form_, Clock());
    EXPECT_EQ(CursorAfterSetCursor(), wait);
  }
  EXPECT_NE(CursorAfterSetCursor(), wait);
}

INSTANTIATE_TEST_SUITE_P(Where, LongRunCursor,
                         testing::Values(CursorCase{"FormClient", false, HTCLIENT},
                                         CursorCase{"FormCaption", false, HTCAPTION},
                                         CursorCase{"DisabledForm", false, static_cast<WORD>(HTERROR)},
                                         CursorCase{"Button", true, HTCLIENT}),
                         [](const testing::TestParamInfo<CursorCase>& tested) { return tested.param.Name; });


// One way of asking the form to close while a run works.
struct CloseCase {
  const char* label;
  void (*Ask)(HWND form);
};

void PrintTo(const CloseCase& c, std::ostream* out) { *out << c.label; }

class LongRunClose : public LongRun, public testing::WithParamInterface<CloseCase> {};

TEST_P(LongRunClose, StopsTheRunAtItsNextStepAndThenClosesTheForm) {
  const HWND window = form_.Handle();
  bool stopped = false;
  int stepsAfterTheRequest = 0;
  form_.RunHandler([&] {
    TLongRun run(form_, Clock());
    GetParam().Ask(window);
    StepMessageInterval();
    try {
      run.Progress(1, 2);
      ++stepsAfterTheRequest;
    } catch (const TRunStopped&) {
      stopped = true;
      throw;
    }
  });
  EXPECT_TRUE(stopped) << "the run went on after the close request";
  EXPECT_EQ(stepsAfterTheRequest, 0);
  // The form is closed as any close is, once the handler is over.
  EXPECT_TRUE(IsWindow(window));
  ExpectControlsEnabled(true);
  MSG message;
  EXPECT_TRUE(PeekMessageW(&message, window, WM_CLOSE, WM_CLOSE, PM_REMOVE)) << "no close after the run";
  // Until the form is gone, nothing else starts.
  EXPECT_NE(form_.Pending(), toolkit::TPending::Nothing);
  EXPECT_FALSE(form_.RunHandler([] {}));
}

INSTANTIATE_TEST_SUITE_P(
    Requests, LongRunClose,
    testing::Values(CloseCase{"WM_CLOSE sent", [](HWND form) { SendMessageW(form, WM_CLOSE, 0, 0); }},
                    CloseCase{"WM_CLOSE posted", [](HWND form) { PostMessageW(form, WM_CLOSE, 0, 0); }},
                    CloseCase{"close button sent", [](HWND form) { SendMessageW(form, WM_SYSCOMMAND, SC_CLOSE, 0); }},
                    CloseCase{"close button posted", [](HWND form) { PostMessageW(form, WM_SYSCOMMAND, SC_CLOSE, 0); }},
                    CloseCase{"Alt F4 posted",
                              [](HWND form) {
                                // The context code (bit 29): Alt is down.
                                PostMessageW(form, WM_SYSKEYDOWN, VK_F4, 0x20000001);
                              }},
                    CloseCase{"session ends", [](HWND form) { SendMessageW(form, WM_ENDSESSION, TRUE, 0); }}),
    testsupport::LabelName());

// A close already in the queue as a run starts is taken by the run's first
// look at the queue: the run stops there, before its first step.
class LongRunQueuedClose : public LongRun, public testing::WithParamInterface<CloseCase> {};

TEST_P(LongRunQueuedClose, StopsTheRunBeforeItsFirstStep) {
  const HWND window = form_.Handle();
  int steps = 0;
  bool stopped = false;
  form_.RunHandler([&] {
    GetParam().Ask(window);
    try {
      TLongRun run(form_, Clock());
      ++steps;
      run.Progress(1, 2);
      ++steps;
    } catch (const TRunStopped&) {
      stopped = true;
      ExpectControlsEnabled(true);
      throw;
    }
  });
  EXPECT_TRUE(stopped);
  EXPECT_EQ(steps, 0) << "the run took a step after a known close";
  EXPECT_TRUE(IsWindow(window));
  MSG message;
  EXPECT_TRUE(PeekMessageW(&message, window, WM_CLOSE, WM_CLOSE, PM_REMOVE)) << "no close after the run";
}

INSTANTIATE_TEST_SUITE_P(
    Requests, LongRunQueuedClose,
    testing::Values(CloseCase{"WM_CLOSE posted", [](HWND form) { PostMessageW(form, WM_CLOSE, 0, 0); }},
                    CloseCase{"close button posted", [](HWND form) { PostMessageW(form, WM_SYSCOMMAND, SC_CLOSE, 0); }},
                    CloseCase{"Alt F4 posted", [](HWND form) { PostMessageW(form, WM_SYSKEYDOWN, VK_F4, 0x20000001); }}),
    testsupport::LabelName());

// A run outside any handler (as these tests make them) holds the form too:
// a close waits for the run's end and stops it at its next step.
class LongRunOutsideAHandlerClose : public LongRun, public testing::WithParamInterface<CloseCase> {};

TEST_P(LongRunOutsideAHandlerClose, WaitsForTheRunsEnd) {
  const HWND window = form_.Handle();
  bool stopped = false;
  try {
    TLongRun run(form_, Clock());
    GetParam().Ask(window);
    EXPECT_TRUE(IsWindow(window)) << "the form was destroyed under its run";
    StepMessageInterval();
    run.Progress(1, 2);
  } catch (const TRunStopped&) {
    stopped = true;
  }
  EXPECT_TRUE(stopped) << "the run went on after the close request";
  ASSERT_TRUE(IsWindow(window));
  ExpectControlsEnabled(true);
  MSG message;
  EXPECT_TRUE(PeekMessageW(&message, window, WM_CLOSE, WM_CLOSE, PM_REMOVE)) << "no close after the run";
}

INSTANTIATE_TEST_SUITE_P(
    Requests, LongRunOutsideAHandlerClose,
    testing::Values(CloseCase{"WM_CLOSE sent", [](HWND form) { SendMessageW(form, WM_CLOSE, 0, 0); }},
                    CloseCase{"WM_CLOSE posted", [](HWND form) { PostMessageW(form, WM_CLOSE, 0, 0); }},
                    CloseCase{"session ends", [](HWND form) { SendMessageW(form, WM_ENDSESSION, TRUE, 0); }}),
    testsupport::LabelName());

// A quit that ended a box (its loop posts it again, and the box returns as
// if answered) is kept: the answer counts as a refusal, and no run starts.
TEST_F(LongRun, AQuitThatEndedABoxStopsTheNextRunBeforeItsFirstStep) {
  int steps = 0;
  form_.RunHandler([&] {
    PostQuitMessage(5);
    EXPECT_FALSE(form_.Confirm(L"ended by the quit"));
    TLongRun run(form_, Clock());
    ++steps;
  });
  EXPECT_EQ(steps, 0) << "a run started after a known quit";
  MSG message;
  ASSERT_TRUE(PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(message.wParam, 5u);
}

// The end of a session that then goes on (wParam TRUE while nothing runs,
// as another program may send it) leaves later runs as they were: a run's
// unsaved report is silenced only by a session end during that run.
TEST_F(LongRun, ASessionEndWhileIdleDoesNotSilenceLaterRuns) {
  SendMessageW(form_.Handle(), WM_ENDSESSION, TRUE, 0);
  bool ran = false;
  EXPECT_TRUE(form_.RunHandler([&] {
    TLongRun run(form_, Clock());
    EXPECT_FALSE(form_.SessionEnding());
    ran = true;
  }));
  EXPECT_TRUE(ran);
  EXPECT_TRUE(IsWindow(form_.Handle()));
}

TEST_F(LongRun, AHandlerWithoutARunClosesOnlyAfterItEnds) {
  const HWND window = form_.Handle();
  form_.RunHandler([&] {
    SendMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_NE(form_.Pending(), toolkit::TPending::Nothing);
    EXPECT_TRUE(IsWindow(window));
  });
  MSG message;
  EXPECT_TRUE(PeekMessageW(&message, window, WM_CLOSE, WM_CLOSE, PM_REMOVE));
}

// Another top-level window of the thread, to take the activation from the form.
class OtherWindow {
 public:
  OtherWindow()
      : window_(CreateWindowExW(0, L"STATIC", L"other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 400, 300, 200, 100, nullptr,
                                nullptr, GetModuleHandleW(nullptr), nullptr)) {}
  ~OtherWindow() { DestroyWindow(window_); }
  HWND Handle() const { return window_; }

 private:
  HWND window_;
};

// Away to another window and back, as Alt+Tab does.
void ActivateAwayAndBack(HWND form, HWND other) {
  SetActiveWindow(other);
  EXPECT_EQ(GetActiveWindow(), other);
  SetActiveWindow(form);
  EXPECT_EQ(GetActiveWindow(), form);
}

TEST_F(LongRun, FocusStaysOnTheFormAcrossActivationsDuringTheRunAndReturnsAfterIt) {
  const OtherWindow other;
  ASSERT_NE(other.Handle(), nullptr);
  // The form has learnt where its focus was: on the start button.
  ActivateAwayAndBack(form_.Handle(), other.Handle());
  ASSERT_EQ(GetFocus(), form_.Button1);
  {
    const TLongRun run(form_, Clock());
    EXPECT_EQ(GetFocus(), form_.Handle());
    ActivateAwayAndBack(form_.Handle(), other.Handle());
    EXPECT_EQ(GetFocus(), form_.Handle()) << "the focus went to a disabled control";
  }
  EXPECT_EQ(GetFocus(), form_.Button1);
}

// Started while another window was active and activated during the run
// (a drop from Explorer), the form gives the focus back to a control.
TEST_F(LongRun, FocusAfterARunStartedInactiveGoesToAControl) {
  const OtherWindow other;
  ASSERT_NE(other.Handle(), nullptr);
  SetActiveWindow(other.Handle());
  ASSERT_EQ(GetActiveWindow(), other.Handle());
  {
    const TLongRun run(form_, Clock());
    SetActiveWindow(form_.Handle());
    ASSERT_EQ(GetActiveWindow(), form_.Handle());
    EXPECT_EQ(GetFocus(), form_.Handle());
  }
  EXPECT_EQ(GetFocus(), form_.Button1) << "the focus stayed on the form";
}

TEST_F(LongRun, TheLogOffQuestionIsAnsweredYes) {
  TLongRun run(form_, Clock());
  EXPECT_EQ(SendMessageW(form_.Handle(), WM_QUERYENDSESSION, 0, 0), TRUE);
}

TEST_F(LongRun, ClickSentToTheButtonDuringTheRunRunsNothing) {
  int clicks = 0;
  form_.OnCommand = [&clicks](int id) {
    if (id == TForm1::kButton1) ++clicks;
  };
  {
    const TLongRun run(form_, Clock());
    SendMessageW(form_.Button1, BM_CLICK, 0, 0);
    EXPECT_EQ(clicks, 0);
  }
  SendMessageW(form_.Button1, BM_CLICK, 0, 0);
  EXPECT_EQ(clicks, 1);
}

// A quit is a close with an exit code: the run stops at its next step, and
// the quit is posted again once the handler is over.
class LongRunQuit : public LongRun, public testing::WithParamInterface<CloseCase> {};

TEST_P(LongRunQuit, StopsTheRunAtItsNextStepAndEndsTheProgramWithItsCode) {
  MSG message;
  bool stopped = false;
  int stepsAfterTheQuit = 0;
  form_.RunHandler([&] {
    TLongRun run(form_, Clock());
    GetParam().Ask(form_.Handle());
    StepMessageInterval();
    try {
      run.Progress(1, 2);
      ++stepsAfterTheQuit;
    } catch (const TRunStopped&) {
      stopped = true;
      // Kept for after the handler, where the unsaved report would show.
      EXPECT_FALSE(PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE));
      throw;
    }
  });
  EXPECT_TRUE(stopped) << "the run went on after the quit";
  EXPECT_EQ(stepsAfterTheQuit, 0);
  ExpectControlsEnabled(true);
  ASSERT_TRUE(PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(message.wParam, 7u);
  EXPECT_FALSE(form_.RunHandler([] {})) << "a handler started as the program ends";
}

INSTANTIATE_TEST_SUITE_P(
    Requests, LongRunQuit,
    testing::Values(CloseCase{"quit to the thread", [](HWND) { PostQuitMessage(7); }},
                    CloseCase{"quit to the window", [](HWND form) { PostMessageW(form, WM_QUIT, 7, 0); }}),
    testsupport::LabelName());

// A close that comes once a quit is known is not refused: the form closes,
// and the program still ends with the quit's code.
TEST_F(LongRun, ACloseAfterAQuitClosesTheFormAndKeepsTheQuitsCode) {
  const HWND window = form_.Handle();
  form_.RunHandler([&] {
    TLongRun run(form_, Clock());
    PostQuitMessage(7);
    StepMessageInterval();
    run.Progress(1, 2);
  });
  SendMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(window)) << "the close was refused";
  MSG message;
  ASSERT_TRUE(PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(message.wParam, 7u);
}

// The run looks at the queue only once its interval has passed on its clock.
TEST_F(LongRun, TakesTheMessagesOnlyOnceItsIntervalHasPassed) {
  const toolkittest::CountingWindow hidden;
  ASSERT_NE(hidden.Handle(), nullptr);
  TLongRun run(form_, Clock());
  const int before = toolkittest::CountingWindow::Count();
  PostMessageW(hidden.Handle(), toolkittest::CountingWindow::kCounted, 0, 0);
  now_ += TLongRun::kMessageIntervalMs - 1;
  run.Progress(1, 2);
  EXPECT_EQ(toolkittest::CountingWindow::Count(), before) << "taken before the interval";
  now_ += 1;
  run.Progress(1, 2);
  EXPECT_EQ(toolkittest::CountingWindow::Count(), before + 1);
}

// A close known within the interval stops the very next step.
TEST_F(LongRun, ACloseSentWithinTheIntervalStopsTheNextStep) {
  bool stopped = false;
  form_.RunHandler([&] {
    TLongRun run(form_, Clock());
    SendMessageW(form_.Handle(), WM_CLOSE, 0, 0);
    try {
      run.Progress(1, 2);
    } catch (const TRunStopped&) {
      stopped = true;
      throw;
    }
  });
  EXPECT_TRUE(stopped) << "the run went on for an interval after a known close";
}

TEST_F(LongRun, PaintsWhatWasInvalidatedDuringTheRun) {
  TLongRun run(form_, Clock());
  InvalidateRect(form_.Handle(), nullptr, TRUE);
  ASSERT_TRUE(GetUpdateRect(form_.Handle(), nullptr, FALSE));
  StepMessageInterval();
  run.Progress(1, 2);
  EXPECT_FALSE(GetUpdateRect(form_.Handle(), nullptr, FALSE));
}

TEST_F(LongRun, DeliversWhatIsPostedToAHiddenWindowOfTheThread) {
  const toolkittest::CountingWindow hidden;
  ASSERT_NE(hidden.Handle(), nullptr);
  const int before = toolkittest::CountingWindow::Count();
  TLongRun run(form_, Clock());
  PostMessageW(hidden.Handle(), toolkittest::CountingWindow::kCounted, 0, 0);
  StepMessageInterval();
  run.Progress(1, 2);
  EXPECT_EQ(toolkittest::CountingWindow::Count(), before + 1);
}

LRESULT CALLBACK CountMouseDowns(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR /*id*/,
                                 DWORD_PTR counter) {
  if (message == WM_LBUTTONDOWN) ++*reinterpret_cast<int*>(counter);
  return DefSubclassProc(window, message, wParam, lParam);
}

TEST_F(LongRun, DropsMouseInputPostedToTheControls) {
  int mouseDowns = 0;
  const HWND button = form_.Button1;
  ASSERT_TRUE(SetWindowSubclass(button, &CountMouseDowns, 1, reinterpret_cast<DWORD_PTR>(&mouseDowns)));
  {
    TLongRun run(form_, Clock());
    PostMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    PostMessageW(button, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    StepMessageInterval();
    run.Progress(1, 2);
  }
  EXPECT_EQ(mouseDowns, 0);
  RemoveWindowSubclass(button, &CountMouseDowns, 1);
}

// An object of this thread's apartment that counts the calls it gets; a
// class factory, whose proxy every COM has, so that the call really travels.
class CallCountingObject final : public IClassFactory {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
    if (id == IID_IUnknown || id == IID_IClassFactory) {
      *object = static_cast<IClassFactory*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++references_); }
  ULONG STDMETHODCALLTYPE Release() override { return static_cast<ULONG>(--references_); }
  // The answer only the object gives.
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown*, REFIID, void** object) override {
    ++calls_;
    *object = nullptr;
    return CLASS_E_CLASSNOTAVAILABLE;
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }
  int Calls() const { return calls_; }

 private:
  std::atomic<long> references_{1};
  int calls_ = 0;
};

// Called through a proxy from another apartment, the call travels as a
// message to the main thread's COM window, and the caller waits for it.
TEST_F(LongRun, ACallFromAnotherApartmentCompletesDuringTheRun) {
  CallCountingObject object;
  IStream* stream = nullptr;
  ASSERT_EQ(CoMarshalInterThreadInterfaceInStream(IID_IClassFactory, &object, &stream), S_OK);
  std::atomic<bool> answered{false};
  std::atomic<HRESULT> result{E_FAIL};
  TLongRun run(form_, Clock());
  std::thread caller([stream, &answered, &result] {
    if (SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) {
      IClassFactory* proxy = nullptr;
      if (SUCCEEDED(CoGetInterfaceAndReleaseStream(stream, IID_IClassFactory, reinterpret_cast<void**>(&proxy)))) {
        void* created = nullptr;
        result = proxy->CreateInstance(nullptr, IID_IUnknown, &created);
        proxy->Release();
      }
      CoUninitialize();
    }
    answered = true;
  });
  // Each look is a step of the run, its interval over.
  const bool completed = guidriver::WaitUntil([&] {
    StepMessageInterval();
    run.Progress(1, 2);
    return answered.load();
  });
  // However it went, let the call through the usual way, so that the
  // thread can end. A call whose message the run threw away never ends:
  // then the caller can only be left behind, with the process.
  MSG message;
  if (!guidriver::WaitUntil([&] {
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
        return answered.load();
      })) {
    ADD_FAILURE() << "the call into this apartment was lost";
    std::fflush(stdout);
    ExitProcess(1);
  }
  caller.join();
  EXPECT_TRUE(completed) << "the call into this apartment did not get through during the run";
  EXPECT_EQ(result.load(), CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(object.Calls(), 1);
}

}  // namespace
