// The taskbar button's progress bar: an owner that may be empty, and is
// harmless either way.

#include <windows.h>

#include <gtest/gtest.h>

#include <utility>

#include "toolkit/LongRun.h"

namespace {

using toolkit::TTaskbarProgress;

class TaskbarProgress : public testing::Test {
 protected:
  void SetUp() override {
    window_ = CreateWindowExW(0, L"STATIC", L"taskbar", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, nullptr,
                              nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(window_, nullptr);
  }
  void TearDown() override { DestroyWindow(window_); }

  HWND window_ = nullptr;
};

TEST_F(TaskbarProgress, MovingHandsTheShellObjectOn) {
  TTaskbarProgress first(window_);
  const bool available = first.Available();
  TTaskbarProgress second(std::move(first));
  EXPECT_EQ(second.Available(), available);
  EXPECT_FALSE(first.Available());  // NOLINT(bugprone-use-after-move): a moved-from owner is empty
  // Values out of range and a missing total are taken without complaint, also by an empty owner.
  second.SetValue(5, 10);
  second.SetValue(-1, 10);
  second.SetValue(11, 10);
  second.SetValue(1, 0);
  second.Clear();
  first.SetValue(5, 10);
  first.Clear();
  TTaskbarProgress third;
  EXPECT_FALSE(third.Available());
  third = std::move(second);
  EXPECT_EQ(third.Available(), available);
  EXPECT_FALSE(second.Available());  // NOLINT(bugprone-use-after-move)
}

}  // namespace
