// The file dialog's kept path: offered whole where the dialog's buffer holds
// it, not at all where it does not, and kept whole either way.

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "tests/support/CaseNames.h"
#include "tests/ui/WindowDriver.h"
#include "toolkit/OpenDialog.h"

namespace {

// Opens a file dialog with a path already set, while a second thread finds it, reads the text it
// shows and cancels it. The path is the temporary folder plus a name of the case's length.
// Afterwards the text shown and the path still held are both compared with it.
struct KeptCase {
  const char* label;
  std::size_t nameLength;  // of the file name in the temporary folder
  bool offered;
};

void PrintTo(const KeptCase& c, std::ostream* out) { *out << c.label; }

class OpenDialogKeeps : public testing::TestWithParam<KeptCase> {};

TEST_P(OpenDialogKeeps, ThePathAsGivenAndOffersItOnlyWhole) {
  wchar_t folder[MAX_PATH + 1] = {};
  ASSERT_GT(GetTempPathW(MAX_PATH + 1, folder), 0u);
  // The length includes the extension: 12 gives eight letters and .dat. Below 4 the unsigned
  // subtraction would wrap.
  const std::wstring name = std::wstring(GetParam().nameLength - 4, L'q') + L".dat";
  const std::wstring kept = folder + name;
  // The count keeps the embedded nulls: 7 + 1 + 5 + 1, and the literal's own terminator makes 15.
  toolkit::TOpenDialog dialog(std::wstring(L"qav.dat\0*.dat\0", 15));
  dialog.SetFileName(kept);

  const DWORD thread = GetCurrentThreadId();
  std::wstring offered;
  std::atomic<bool> seen{false};
  std::thread driver([&] {
    HWND open = nullptr;
    seen = guidriver::WaitUntil([&] {
      for (const HWND shown : guidriver::ThreadDialogs(thread)) {
        if (guidriver::IsFileDialog(shown)) open = shown;
      }
      return open != nullptr;
    });
    if (!seen) return;
    offered = guidriver::WindowText(GetDlgItem(open, 0x47C));
    guidriver::CancelDialog(open);
  });
  const bool confirmed = dialog.Execute(nullptr);
  // Only after the join may the plain string offered be read here.
  driver.join();
  ASSERT_TRUE(seen) << "no file dialog";
  EXPECT_FALSE(confirmed);
  EXPECT_EQ(dialog.FileName(), kept) << "a cancel keeps the path whole";
  if (GetParam().offered) {
    // Checked first, since find would match an empty string in any path.
    EXPECT_NE(offered, L"");
    EXPECT_NE(kept.find(offered), std::wstring::npos) << "offered whole, as the dialog shows it";
  } else {
    EXPECT_EQ(offered, L"") << "a cut path names another file";
  }
}

INSTANTIATE_TEST_SUITE_P(Lengths, OpenDialogKeeps,
                         testing::Values(KeptCase{"a short name", 12, true},
                                         KeptCase{"a path longer than the buffer", 300, false}),
                         testsupport::LabelName());

}  // namespace
