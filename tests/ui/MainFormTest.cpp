// The main window and the executable's resources, seen from inside: the
// window is created in this process, the product's file is read as data.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "tests/ui/Product.h"
#include "toolkit/Handles.h"
#include "ui/MainForm.h"
#include "ui/Resources.h"
#include "ui/Version.h"

namespace {

using guidriver::ProductPath;

// The version resource's texts: the four numbers, as its fixed part has them.
const std::wstring kFourPartVersion =
    std::to_wstring(QAV2LNK_VERSION_MAJOR) + L"." + std::to_wstring(QAV2LNK_VERSION_MINOR) + L".0.0";

// Vertical pixels per inch, by which font heights are scaled: a 12-pixel design height is 12 at 96
// dpi and 18 at 144 dpi. GetDC's screen context must go back through ReleaseDC, so the value is
// taken first.
int ScreenDpi() {
  const HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi;
}

class MainForm : public testing::Test {
 protected:
  // This test program carries the product's resources, so the icon loads here too.
  toolkit::TComApartment apartment_;
  // Declared after apartment_: members are built in order and destroyed in reverse, so the
  // apartment is there before the form and outlives it.
  TForm1 form_{GetModuleHandleW(nullptr)};
};

// WM_GETFONT answers null for a control still on the system font, so a control that was never
// given the font stops the test.
TEST_F(MainForm, EveryControlUsesTheDesignFont) {
  for (const HWND window : {form_.Handle(), form_.Button1, form_.GroupBox1,
                            form_.optTool2Name, form_.optName2Name}) {
    const auto font = reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0));
    ASSERT_NE(font, nullptr);
    LOGFONTW description{};
    ASSERT_EQ(GetObjectW(font, sizeof description, &description), static_cast<int>(sizeof description));
    // The M, S and P are full-width letters, written as escapes; the half-width forms would not
    // compare equal.
    EXPECT_STREQ(description.lfFaceName, L"\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF");
    EXPECT_EQ(description.lfCharSet, SHIFTJIS_CHARSET);
    // Negative: the character height, without the internal leading.
    EXPECT_EQ(description.lfHeight, -MulDiv(12, ScreenDpi(), 96));
    EXPECT_EQ(description.lfWeight, FW_NORMAL);
    EXPECT_FALSE(description.lfItalic || description.lfUnderline || description.lfStrikeOut);
  }
}

TEST_F(MainForm, PaintsItsBackgroundInTheButtonFaceColour) {
  // A window class names a system colour as its index plus one, because a null brush means no
  // background at all.
  EXPECT_EQ(GetClassLongPtrW(form_.Handle(), GCLP_HBRBACKGROUND), static_cast<ULONG_PTR>(COLOR_BTNFACE + 1));
}

TEST_F(MainForm, NamePreferenceFollowsTheRadioButtons) {
  EXPECT_EQ(SendMessageW(form_.optTool2Name, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(form_.NamePreference(), TNamePreference::DescriptionFirst);
  // BM_CLICK acts as a user's click: the button checks itself and its group's other button is
  // cleared. Being sent, not posted, it has taken effect when the next line reads the state.
  SendMessageW(form_.optName2Name, BM_CLICK, 0, 0);
  EXPECT_EQ(SendMessageW(form_.optTool2Name, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(form_.NamePreference(), TNamePreference::NameFirst);
  // Only a checked optName2Name chooses the name; nothing checked is the default.
  SendMessageW(form_.optName2Name, BM_SETCHECK, BST_UNCHECKED, 0);
  // BM_SETCHECK changes that one button and does not check its neighbour, so neither is checked
  // here.
  EXPECT_EQ(form_.NamePreference(), TNamePreference::DescriptionFirst);
}

TEST_F(MainForm, WindowShowsBothIconImages) {
  const struct {
    WPARAM Kind;
    int WidthMetric;
  } cases[] = {{ICON_BIG, SM_CXICON}, {ICON_SMALL, SM_CXSMICON}};
  for (const auto& icon : cases) {
    SCOPED_TRACE(icon.Kind);
    const auto handle = reinterpret_cast<HICON>(SendMessageW(form_.Handle(), WM_GETICON, icon.Kind, 0));
    ASSERT_NE(handle, nullptr);
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(handle, &info));
    BITMAP colour{};
    GetObjectW(info.hbmColor, sizeof colour, &colour);
    // The width must equal the system's metric for this kind, so one image serving both sizes
    // would fail wherever the two metrics differ.
    EXPECT_EQ(colour.bmWidth, GetSystemMetrics(icon.WidthMetric));
    // GetIconInfo hands out copies of both bitmaps, which the caller must delete; the icon itself
    // stays the window's.
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
  }
}

// The product's file, read as data: its resources are examined without running it.
class ProductFile : public testing::Test {
 protected:
  void SetUp() override {
    // As a data file the module is mapped without running any of its code; the handle serves only
    // for reading resources.
    module_ = LoadLibraryExW(ProductPath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module_, nullptr);
  }
  void TearDown() override {
    // TearDown runs even when SetUp failed its assertion, hence the null check.
    if (module_ != nullptr) FreeLibrary(module_);
  }

  // Returns a view into the mapped module, valid until TearDown frees it. A missing resource gives
  // an empty view, which the callers' size checks or searches then report.
  std::string_view Resource(LPCWSTR type, LPCWSTR name) const {
    const HRSRC found = FindResourceW(module_, name, type);
    if (found == nullptr) return {};
    const HGLOBAL loaded = LoadResource(module_, found);
    return {static_cast<const char*>(LockResource(loaded)), SizeofResource(module_, found)};
  }

  HMODULE module_ = nullptr;
};

#pragma pack(push, 2)
// Packed to 2 bytes, an entry takes 14 bytes as in the file. Default alignment would pad it to 16,
// and the second entry would be read from the wrong place.
struct IconGroupEntry {  // GRPICONDIRENTRY
  BYTE Width, Height, ColourCount, Reserved;
  WORD Planes, BitCount;
  DWORD ByteCount;
  WORD Id;
};
#pragma pack(pop)

BOOL CALLBACK TakeFirstName(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR result) {
  *reinterpret_cast<LPCWSTR*>(result) = name;
  // Stops the enumeration, so that a later group cannot overwrite the first one's name.
  return FALSE;
}

TEST_F(ProductFile, FirstIconGroupHoldsA32AndA16PixelImageOf256Colours) {
  LPCWSTR first = nullptr;
  EnumResourceNamesW(module_, RT_GROUP_ICON, &TakeFirstName, reinterpret_cast<LONG_PTR>(&first));
  ASSERT_TRUE(IS_INTRESOURCE(first));
  // Being first matters: Explorer shows a program file with its first icon group.
  EXPECT_EQ(reinterpret_cast<ULONG_PTR>(first), static_cast<ULONG_PTR>(IDI_MAINICON));

  const std::string_view group = Resource(RT_GROUP_ICON, MAKEINTRESOURCEW(IDI_MAINICON));
  // The group starts with three WORDs (reserved, type, image count), so the count lies at offset 4
  // and the entries begin at 6.
  ASSERT_GE(group.size(), 6u);
  WORD count = 0;
  std::memcpy(&count, group.data() + 4, sizeof count);
  ASSERT_EQ(count, 2);
  ASSERT_GE(group.size(), 6u + 2 * sizeof(IconGroupEntry));
  const BYTE sizes[] = {32, 16};
  for (int i = 0; i < 2; ++i) {
    IconGroupEntry entry{};
    // Entry 0 is read from offset 6 and entry 1 from 6 + 14 = 20. Copying avoids reading through a
    // pointer that may be misaligned.
    std::memcpy(&entry, group.data() + 6 + static_cast<std::size_t>(i) * sizeof entry, sizeof entry);
    SCOPED_TRACE(static_cast<int>(sizes[i]));
    EXPECT_EQ(entry.Width, sizes[i]);
    EXPECT_EQ(entry.Height, sizes[i]);
    EXPECT_EQ(entry.BitCount, 8);
    // The image itself: a palettised DIB with all 256 colours.
    const std::string_view image = Resource(RT_ICON, MAKEINTRESOURCEW(entry.Id));
    ASSERT_GE(image.size(), sizeof(BITMAPINFOHEADER));
    BITMAPINFOHEADER header{};
    std::memcpy(&header, image.data(), sizeof header);
    EXPECT_EQ(header.biWidth, sizes[i]);
    // An icon's DIB counts its colour rows and its mask rows together: 64 for the 32-pixel image,
    // 32 for the 16-pixel one.
    EXPECT_EQ(header.biHeight, 2 * sizes[i]);
    EXPECT_EQ(header.biBitCount, 8);
    EXPECT_EQ(header.biClrUsed, 256u);
  }
}

TEST_F(ProductFile, ManifestAsksForVisualStylesAndDpiAwareness) {
  // Id 1 is where Windows looks for an executable's own manifest. Without one the view is empty
  // and each search below fails.
  const std::string_view manifest = Resource(RT_MANIFEST, MAKEINTRESOURCEW(1));
  EXPECT_NE(manifest.find("Microsoft.Windows.Common-Controls"), std::string_view::npos);
  EXPECT_NE(manifest.find("version=\"6.0.0.0\""), std::string_view::npos);
  EXPECT_NE(manifest.find(">true</dpiAware>"), std::string_view::npos);
}

TEST_F(ProductFile, VersionResourceNamesTheProduct) {
  const std::wstring path = ProductPath();
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
  ASSERT_GT(size, 0u);
  // VerQueryValueW returns pointers into this buffer, so it must outlive every check below.
  std::string data(size, '\0');
  ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, data.data()));
  const struct {
    const wchar_t* Key;
    const wchar_t* Value;
  } cases[] = {{L"ProductName", L"qav2lnk ショートカット変換"},
               {L"FileVersion", kFourPartVersion.c_str()},
               {L"ProductVersion", kFourPartVersion.c_str()},
               {L"OriginalFilename", L"qav2lnk.exe"}};
  for (const auto& entry : cases) {
    SCOPED_TRACE(testing::Message() << std::string(entry.Key, entry.Key + wcslen(entry.Key)));
    void* value = nullptr;
    UINT length = 0;
    // The block's name is language and code page in hexadecimal: 0411 is Japanese, 04B0 is 1200,
    // UTF-16.
    const std::wstring query = std::wstring(L"\\StringFileInfo\\041104B0\\") + entry.Key;
    ASSERT_TRUE(VerQueryValueW(data.data(), query.c_str(), &value, &length));
    EXPECT_STREQ(static_cast<const wchar_t*>(value), entry.Value);
  }
  void* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(data.data(), L"\\", &fixed, &length));
  const auto& numbers = *static_cast<VS_FIXEDFILEINFO*>(fixed);
  // Major number in the high word, minor in the low one: 1 and 2 would give 0x00010002. The
  // low-order halves below are zero, as in the texts' ".0.0".
  const DWORD majorMinor = QAV2LNK_VERSION_MAJOR << 16 | QAV2LNK_VERSION_MINOR;
  EXPECT_EQ(numbers.dwFileVersionMS, majorMinor);
  EXPECT_EQ(numbers.dwFileVersionLS, 0u);
  EXPECT_EQ(numbers.dwProductVersionMS, majorMinor);
  EXPECT_EQ(numbers.dwProductVersionLS, 0u);
}

TEST(ProductExecutable, IsAWindowProgram) {
  std::ifstream file(std::filesystem::path(ProductPath()), std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // The DOS header is 0x40 bytes long, and its last field, at 0x3C, holds the offset of the PE
  // header.
  ASSERT_GT(bytes.size(), 0x40u);
  DWORD headerOffset = 0;
  std::memcpy(&headerOffset, bytes.data() + 0x3C, sizeof headerOffset);
  // PE signature (4), file header (20), then the optional header, whose
  // Subsystem field lies at offset 68.
  const std::size_t subsystemAt = headerOffset + 4 + 20 + 68;
  // The offset comes from the file itself, so the field's two bytes are checked to lie inside it
  // before they are copied. With the PE header at 128, the field is at 128 + 92 = 220.
  ASSERT_GT(bytes.size(), subsystemAt + 2);
  WORD subsystem = 0;
  std::memcpy(&subsystem, bytes.data() + subsystemAt, sizeof subsystem);
  // For this subsystem Windows opens no console window when the program starts.
  EXPECT_EQ(subsystem, IMAGE_SUBSYSTEM_WINDOWS_GUI);
}

}  // namespace
