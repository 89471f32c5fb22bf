// The Win32 backend itself: the window's styles and limits as the system sees
// them, the boxes, the hit test, and the gauge as GDI draws it.

#include "Application.h"
#include "PackageState.h"
#include "RizaVerurMain.h"
#include "Win32Backend.h"
#include "WindowTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using namespace kibu::test;

class Win32WindowTest : public testing::Test {
protected:
    void SetUp() override
    {
        kibu::Package = {};
        PackageImage::Valid("2.00").Fields(1234, "0000.00.00", {10, 20, 0, 30, 5}).WriteTo(Dir / "DIVODODA.DAT");
        Here = std::make_unique<CurrentDir>(Dir.Path());
        Application.CreateForm(frmMain);
        Form = frmMain;
        Window = Win32Handle(*Form);
    }
    void TearDown() override
    {
        Application.DestroyMainForm();
        kibu::Package = {};
    }

    TempDir Dir;
    std::unique_ptr<CurrentDir> Here;
    ScriptedDialogs Dialogs;
    TfrmMain* Form = nullptr;
    HWND Window = nullptr;
};

TEST_F(Win32WindowTest, WindowAsTheSystemSeesIt)
{
    wchar_t Class[64] = {};
    GetClassNameW(Window, Class, 64);
    EXPECT_STREQ(Class, L"TfrmMain");
    RECT Client{};
    GetClientRect(Window, &Client);
    EXPECT_EQ(Client.right, 352);
    EXPECT_EQ(Client.bottom, 326);
    const auto Style = static_cast<DWORD>(GetWindowLongPtrW(Window, GWL_STYLE));
    EXPECT_TRUE(Style & WS_SYSMENU);
    EXPECT_TRUE(Style & WS_MAXIMIZEBOX);
    EXPECT_FALSE(Style & WS_MINIMIZEBOX);
    EXPECT_TRUE(Style & WS_THICKFRAME) << "sizeable";
    EXPECT_FALSE(GetWindowLongPtrW(Window, GWL_EXSTYLE) & WS_EX_CONTEXTHELP);
    EXPECT_FALSE(IsWindowVisible(Window)) << "hidden until the show handler has run";

    MINMAXINFO Limits{};
    SendMessageW(Window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&Limits));
    EXPECT_EQ(Limits.ptMinTrackSize.x, 360);
    EXPECT_EQ(Limits.ptMinTrackSize.y, 280);
}

// Both two-line labels fit their 26 pixels in the font the system gives the
// layout's "MS Sans Serif".
TEST_F(Win32WindowTest, LabelsFitInTheSystemsFont)
{
    HDC Dc = GetDC(Window);
    const HGDIOBJ Old = SelectObject(Dc, Form->Backend().Font);
    for (TLabel* Label : {Form->lblKibuSum, Form->lblDayCount}) {
        const std::wstring Text = Wide(Label->Caption());
        RECT Box{0, 0, Label->Bounds().Width, 0};
        DrawTextW(Dc, Text.c_str(), -1, &Box, DT_CALCRECT | DT_WORDBREAK);
        EXPECT_LE(Box.bottom, Label->Bounds().Height) << Label->Caption();
        EXPECT_LE(Box.right, Label->Bounds().Width) << Label->Caption();
    }
    SIZE Days{};
    GetTextExtentPoint32W(Dc, L"days", 4, &Days);
    EXPECT_EQ(Form->Label1->Bounds().Width, Days.cx) << "sized to its text";
    SelectObject(Dc, Old);
    ReleaseDC(Window, Dc);
}

TEST_F(Win32WindowTest, BoxesAreReadOnlyTabStopsLimitedToThreeTypedCharacters)
{
    for (TEdit* Box : {Form->edKibuSum, Form->edDayCount}) {
        const HWND Edit = Win32Handle(*Box);
        const auto Style = static_cast<DWORD>(GetWindowLongPtrW(Edit, GWL_STYLE));
        EXPECT_TRUE(Style & ES_READONLY);
        EXPECT_TRUE(Style & WS_TABSTOP);
        EXPECT_FALSE(Style & ES_NOHIDESEL) << "the selection hides without the focus";
        EXPECT_EQ(SendMessageW(Edit, EM_GETLIMITTEXT, 0, 0), 3);
        EXPECT_EQ(GetParent(Edit), Window);
    }
    EXPECT_EQ(GetNextDlgTabItem(Window, nullptr, FALSE), Win32Handle(*Form->edKibuSum)) << "tab order 0 first";
    EXPECT_EQ(GetNextDlgTabItem(Window, Win32Handle(*Form->edKibuSum), FALSE), Win32Handle(*Form->edDayCount));
    Form->edKibuSum->SetText("-2147483648");
    EXPECT_EQ(Form->edKibuSum->Text(), "-2147483648") << "the limit is for typing only";
}

TEST_F(Win32WindowTest, TheFaceAnswersAsTheCaptionTheBoxesAsThemselves)
{
    Application.ShowMainForm();
    const auto HitAt = [&](HWND Target, int X, int Y) {
        POINT P{X, Y};
        ClientToScreen(Window, &P);
        return SendMessageW(Target, WM_NCHITTEST, 0, MAKELPARAM(P.x, P.y));
    };
    EXPECT_EQ(HitAt(Window, 176, 143), HTCAPTION) << "the gauge";
    EXPECT_EQ(HitAt(Window, 60, 305), HTCAPTION) << "a label";
    EXPECT_EQ(HitAt(Win32Handle(*Form->edKibuSum), 130, 310), HTCLIENT) << "a box";
    RECT Outer{};
    GetWindowRect(Window, &Outer);
    EXPECT_EQ(SendMessageW(Window, WM_NCHITTEST, 0, MAKELPARAM(Outer.right - 1, Outer.bottom - 1)), HTBOTTOMRIGHT)
        << "the frame still sizes";
}

TEST_F(Win32WindowTest, ActivationEntersTheFirstBoxAndSelectsItsText)
{
    Application.ShowMainForm();
    SetFocus(nullptr);
    SendMessageW(Window, WM_ACTIVATE, WA_ACTIVE, 0);
    EXPECT_TRUE(Form->edKibuSum->Focused());
    EXPECT_EQ(Form->edKibuSum->SelLength(), 4);
    // A press in the other box places the caret there and selects nothing.
    const HWND Days = Win32Handle(*Form->edDayCount);
    SendMessageW(Days, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    SendMessageW(Days, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
    EXPECT_TRUE(Form->edDayCount->Focused());
    EXPECT_EQ(Form->edDayCount->SelLength(), 0);
}

TEST_F(Win32WindowTest, ResizeClearsTheSelections)
{
    Application.ShowMainForm();
    SendMessageW(Win32Handle(*Form->edKibuSum), EM_SETSEL, 0, -1);
    // A size message that changes nothing (the window manager confirming a
    // place) is no resize.
    SendMessageW(Window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(Form->ClientWidth(), Form->ClientHeight()));
    EXPECT_EQ(Form->edKibuSum->SelLength(), 4);
    SendMessageW(Win32Handle(*Form->edKibuSum), EM_SETSEL, 0, -1);
    ASSERT_EQ(Form->edKibuSum->SelLength(), 4);
    SetWindowPos(Window, nullptr, 0, 0, 600, 500, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(Form->edKibuSum->SelLength(), 0);
    EXPECT_EQ(Form->edKibuSum->Text(), "1234");
    RECT Box{};
    GetWindowRect(Win32Handle(*Form->edDayCount), &Box);
    MapWindowPoints(nullptr, Window, reinterpret_cast<POINT*>(&Box), 2);
    EXPECT_EQ(Box.right, Form->ClientWidth() - 45) << "anchored to the right";
    EXPECT_EQ(Box.bottom, Form->ClientHeight() - 5) << "anchored to the bottom";
}

// A 32-bit bitmap to draw the gauge into, read back pixel by pixel.
class GdiImage {
public:
    GdiImage(int Width, int Height) : Width_(Width), Height_(Height)
    {
        BITMAPINFO Info{};
        Info.bmiHeader.biSize = sizeof Info.bmiHeader;
        Info.bmiHeader.biWidth = Width;
        Info.bmiHeader.biHeight = -Height; // top-down
        Info.bmiHeader.biPlanes = 1;
        Info.bmiHeader.biBitCount = 32;
        Dc_ = CreateCompatibleDC(nullptr);
        Bitmap_ = CreateDIBSection(Dc_, &Info, DIB_RGB_COLORS, reinterpret_cast<void**>(&Bits_), nullptr, 0);
        Old_ = SelectObject(Dc_, Bitmap_);
    }
    ~GdiImage()
    {
        SelectObject(Dc_, Old_);
        DeleteObject(Bitmap_);
        DeleteDC(Dc_);
    }
    GdiImage(const GdiImage&) = delete;
    GdiImage& operator=(const GdiImage&) = delete;

    HDC Dc() const { return Dc_; }
    // 0xBBGGRR, as the gauge's colours are written.
    kibu::ColorValue At(int X, int Y) const
    {
        GdiFlush();
        const std::uint32_t Pixel = Bits_[Y * Width_ + X]; // 0x00RRGGBB in a DIB
        return (Pixel >> 16 & 0xFF) | (Pixel & 0xFF00) | (Pixel & 0xFF) << 16;
    }
    // The pixel at an angle (degrees clockwise from straight up) and radius from the gauge's centre.
    kibu::ColorValue Polar(double Degrees, double Radius) const
    {
        const auto G = kibu::gauge::ComputeGeometry(Width_, Height_);
        const double A = Degrees * std::numbers::pi / 180;
        return At(static_cast<int>(G.Centre.X + 0.5 + Radius * std::sin(A)),
                  static_cast<int>(G.Centre.Y + 0.5 - Radius * std::cos(A)));
    }

private:
    int Width_, Height_;
    HDC Dc_ = nullptr;
    HBITMAP Bitmap_ = nullptr;
    HGDIOBJ Old_ = nullptr;
    std::uint32_t* Bits_ = nullptr;
};

TEST(GdiGauge, WorkedExampleAsGdiDrawsIt)
{
    constexpr kibu::ColorValue Face = kibu::RGBValue(240, 240, 240);
    const kibu::StageArray Totals{10, 20, 0, 30, 0, -4, 5}; // 5-40, 40-110, 110-215, 215-232.5 degrees
    GdiImage Image(352, 326);
    RECT All{0, 0, 352, 326};
    HBRUSH FaceBrush = CreateSolidBrush(Face);
    FillRect(Image.Dc(), &All, FaceBrush);
    DeleteObject(FaceBrush);
    HFONT Font = CreateFontW(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"MS Sans Serif");
    {
        TGdiCanvas Canvas;
        Canvas.Begin(Image.Dc(), Font, 0);
        EXPECT_EQ(Canvas.FontSize(), 8);
        kibu::DrawGauge(Canvas, 352, 326, Totals, Face);
        Canvas.End();
    }
    DeleteObject(Font);

    const auto G = kibu::gauge::ComputeGeometry(352, 326);
    const double Ring = (G.Radius + G.HubRadius) / 2.0;
    using kibu::gauge::StageColors;
    EXPECT_EQ(Image.Polar(22.5, Ring), StageColors[0]);
    EXPECT_EQ(Image.Polar(75, Ring), StageColors[1]);
    EXPECT_EQ(Image.Polar(162.5, Ring), StageColors[3]);
    EXPECT_EQ(Image.Polar(223.75, Ring), StageColors[6]);
    EXPECT_EQ(Image.Polar(300, Ring), Face) << "past the last sector";
    EXPECT_EQ(Image.Polar(0, Ring), Face) << "the notch";
    EXPECT_EQ(Image.Polar(0, G.Radius), Face) << "the notch over the rim";
    EXPECT_EQ(Image.Polar(0, 0), Face) << "the hub";
    for (double Degrees : {30.0, 90.0, 180.0, 270.0})
        EXPECT_EQ(Image.Polar(Degrees, G.Radius), 0u) << "rim at " << Degrees;
    // The worked example's points: tick 0 starts on the rim at (186, 32), the
    // end lines meet the hub ring at (178, 116) and (174, 116).
    EXPECT_EQ(Image.At(186, 29), 0u) << "tick 0";
    EXPECT_EQ(Image.At(176, 257), 0u) << "tick 50";
}

} // namespace
