// A long run on the form's own thread, seen from inside: the form is created
// in this process, the run's steps are called by the test.

#include <windows.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "toolkit/Application.h"
#include "toolkit/LongRun.h"
#include "ui/MainForm.h"
#include "ui/Resources.h"

namespace {

using toolkit::TLongRun;

const std::wstring kCaption = L"qav.dat -> *.lnk\u3000" L"1.00";

std::wstring CaptionOf(HWND window) {
  wchar_t text[256] = {};
  return std::wstring(text, static_cast<std::size_t>(GetWindowTextW(window, text, static_cast<int>(std::size(text)))));
}

// Long enough that the run's next step processes messages / shows progress.
void WaitForMessageInterval() { Sleep(static_cast<DWORD>(TLongRun::kMessageIntervalMs + 20)); }
void WaitForProgressInterval() { Sleep(static_cast<DWORD>(TLongRun::kProgressIntervalMs + 20)); }

class LongRun : public testing::Test {
 protected:
  void SetUp() override { form_.Show(); }

  toolkit::TApplication application_{GetModuleHandleW(nullptr), IDI_MAINICON};
  TForm1 form_{application_};
};

TEST_F(LongRun, ShowsItsPercentageInTheCaptionAndRestoresTheFormAtItsEnd) {
  ASSERT_EQ(GetFocus(), form_.Button1.Handle());
  {
    TLongRun run(form_);
    EXPECT_FALSE(IsWindowEnabled(form_.Handle()));
    EXPECT_TRUE(form_.InLongRun());
    WaitForProgressInterval();
    run.Progress(45, 100);
    EXPECT_EQ(CaptionOf(form_.Handle()), kCaption + L" - 45%");
    // Too soon after the last one: the caption keeps its percentage.
    run.Progress(60, 100);
    EXPECT_EQ(CaptionOf(form_.Handle()), kCaption + L" - 45%");
    WaitForProgressInterval();
    run.Progress(100, 100);
    EXPECT_EQ(CaptionOf(form_.Handle()), kCaption + L" - 100%");
  }
  EXPECT_EQ(CaptionOf(form_.Handle()), kCaption);
  EXPECT_TRUE(IsWindowEnabled(form_.Handle()));
  EXPECT_FALSE(form_.InLongRun());
  EXPECT_EQ(GetFocus(), form_.Button1.Handle());
}

TEST_F(LongRun, EndedByAnExceptionRestoresTheForm) {
  try {
    TLongRun run(form_);
    WaitForProgressInterval();
    run.Progress(1, 3);
    ASSERT_EQ(CaptionOf(form_.Handle()), kCaption + L" - 33%");
    throw std::runtime_error("the run fails");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(CaptionOf(form_.Handle()), kCaption);
  EXPECT_TRUE(IsWindowEnabled(form_.Handle()));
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
    const HWND window = GetParam().OverButton ? form_.Button1.Handle() : form_.Handle();
    SetCursor(nullptr);
    SendMessageW(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window), MAKELPARAM(GetParam().HitTest, WM_MOUSEMOVE));
    return GetCursor();
  }
};

TEST_P(LongRunCursor, IsTheHourglassDuringTheRunOnly) {
  const HCURSOR wait = LoadCursorW(nullptr, IDC_WAIT);
  EXPECT_NE(CursorAfterSetCursor(), wait);
  {
    const TLongRun run(form_);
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

TEST_F(LongRun, CloseRequestsDuringTheRunAreDropped) {
  const HWND window = form_.Handle();
  {
    TLongRun run(form_);
    SendMessageW(window, WM_CLOSE, 0, 0);
    SendMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    PostMessageW(window, WM_CLOSE, 0, 0);
    WaitForMessageInterval();
    run.Progress(1, 2);
    EXPECT_TRUE(IsWindow(window));
  }
  MSG message;
  EXPECT_FALSE(PeekMessageW(&message, window, WM_CLOSE, WM_CLOSE, PM_NOREMOVE)) << "the close request was kept";
  EXPECT_TRUE(IsWindow(window));
}

TEST_F(LongRun, ClickSentToTheButtonDuringTheRunRunsNothing) {
  int clicks = 0;
  form_.Button1.OnClick = [&clicks] { ++clicks; };
  {
    const TLongRun run(form_);
    SendMessageW(form_.Button1.Handle(), BM_CLICK, 0, 0);
    EXPECT_EQ(clicks, 0);
  }
  SendMessageW(form_.Button1.Handle(), BM_CLICK, 0, 0);
  EXPECT_EQ(clicks, 1);
}

TEST_F(LongRun, QuitDuringTheRunIsPostedAgainWhenItEnds) {
  MSG message;
  {
    TLongRun run(form_);
    PostQuitMessage(7);
    WaitForMessageInterval();
    run.Progress(1, 2);
    EXPECT_FALSE(PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE));
  }
  ASSERT_TRUE(PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(message.wParam, 7u);
}

TEST_F(LongRun, PaintsWhatWasInvalidatedDuringTheRun) {
  TLongRun run(form_);
  InvalidateRect(form_.Handle(), nullptr, TRUE);
  ASSERT_TRUE(GetUpdateRect(form_.Handle(), nullptr, FALSE));
  WaitForMessageInterval();
  run.Progress(1, 2);
  EXPECT_FALSE(GetUpdateRect(form_.Handle(), nullptr, FALSE));
}

}  // namespace
