// The window as Win32 has it: styles and limits as the system sees them, the
// boxes' own settings, the hit test, and the client object screen readers read.

#include "Gauge.h"
#include "GaugeSamples.h"
#include "Win32TestSupport.h"
#include "WindowDriver.h"
#include "WindowFixture.h"

#include <gtest/gtest.h>

#include <commctrl.h>
#include <oleacc.h>

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace {

using namespace kibu::test;

class Win32WindowTest : public WindowFixture {
protected:
    Win32WindowTest() : WindowFixture(PackageImage::Valid("2.00").Fields(1234, "0000.00.00", {10, 20, 0, 30, 5})) {}

    void SetUp() override
    {
        WindowFixture::SetUp();
        Window = Win32Handle(*Form);
    }

    HWND Window = nullptr;
};

TEST_F(Win32WindowTest, WindowAsTheSystemSeesIt)
{
    wchar_t Class[64] = {};
    GetClassNameW(Window, Class, 64);
    EXPECT_STREQ(Class, L"TfrmMain");
    const auto Style = static_cast<DWORD>(GetWindowLongPtrW(Window, GWL_STYLE));
    EXPECT_TRUE(Style & WS_SYSMENU);
    EXPECT_TRUE(Style & WS_MAXIMIZEBOX);
    EXPECT_FALSE(Style & WS_MINIMIZEBOX);
    EXPECT_TRUE(Style & WS_THICKFRAME) << "sizeable";
    EXPECT_FALSE(GetWindowLongPtrW(Window, GWL_EXSTYLE) & WS_EX_CONTEXTHELP);
    EXPECT_FALSE(IsWindowVisible(Window));

    // The least outer size is the design's 360 by 280 on this system's frame:
    // the client area can shrink to 352 by 246, as on the design's system.
    MINMAXINFO Limits{};
    SendMessageW(Window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&Limits));
    RECT Least{0, 0, 352, 246};
    AdjustWindowRectEx(&Least, Style, FALSE, static_cast<DWORD>(GetWindowLongPtrW(Window, GWL_EXSTYLE)));
    EXPECT_EQ(Limits.ptMinTrackSize.x, Least.right - Least.left);
    EXPECT_EQ(Limits.ptMinTrackSize.y, Least.bottom - Least.top);

    // Shown, it has the design's client size, centred on the desktop. Until
    // then the size and place were held by the form, not moved on the window.
    int Moves = 0;
    struct MoveCounter {
        static LRESULT CALLBACK Proc(HWND W, UINT M, WPARAM Wp, LPARAM Lp, UINT_PTR, DWORD_PTR Count)
        {
            if (M == WM_WINDOWPOSCHANGED && !(reinterpret_cast<WINDOWPOS*>(Lp)->flags & SWP_NOSIZE))
                ++*reinterpret_cast<int*>(Count);
            return DefSubclassProc(W, M, Wp, Lp);
        }
    };
    SetWindowSubclass(Window, &MoveCounter::Proc, 1, reinterpret_cast<DWORD_PTR>(&Moves));
    Application.ShowMainForm();
    RemoveWindowSubclass(Window, &MoveCounter::Proc, 1);
    RECT Client{};
    GetClientRect(Window, &Client);
    EXPECT_EQ(Client.right, 352);
    EXPECT_EQ(Client.bottom, 326);
    RECT Outer{};
    GetWindowRect(Window, &Outer);
    const int CentreX = GetSystemMetrics(SM_XVIRTUALSCREEN) + GetSystemMetrics(SM_CXVIRTUALSCREEN) / 2;
    const int CentreY = GetSystemMetrics(SM_YVIRTUALSCREEN) + GetSystemMetrics(SM_CYVIRTUALSCREEN) / 2;
    EXPECT_NEAR((Outer.left + Outer.right) / 2, CentreX, 1);
    EXPECT_NEAR((Outer.top + Outer.bottom) / 2, CentreY, 1);
    EXPECT_EQ(Moves, 1) << "sized once, on showing";
}

// Both two-line labels fit their 26 pixels in the font the system gives the
// layout's "MS Sans Serif".
TEST_F(Win32WindowTest, LabelsFitInTheSystemsFont)
{
    HDC Dc = GetDC(Window);
    const HGDIOBJ Old = SelectObject(Dc, Win32Form(*Form).Font);
    for (TLabel* Label : {Form->lblKibuSum, Form->lblDayCount}) {
        const std::wstring Text = Wide(Label->Caption());
        RECT Box{0, 0, Label->Bounds().Width(), 0};
        DrawTextW(Dc, Text.c_str(), -1, &Box, DT_CALCRECT | DT_WORDBREAK);
        EXPECT_LE(Box.bottom, Label->Bounds().Height()) << Label->Caption();
        EXPECT_LE(Box.right, Label->Bounds().Width()) << Label->Caption();
    }
    SIZE Days{};
    GetTextExtentPoint32W(Dc, L"days", 4, &Days);
    EXPECT_EQ(Form->Label1->Bounds().Width(), Days.cx) << "sized to its text";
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
    const HWND Sum = Win32Handle(*Form->edKibuSum), Days = Win32Handle(*Form->edDayCount);
    EXPECT_EQ(GetNextDlgTabItem(Window, nullptr, FALSE), Sum) << "tab order 0 first";
    EXPECT_EQ(GetNextDlgTabItem(Window, Sum, FALSE), Days);
    EXPECT_EQ(GetNextDlgTabItem(Window, Days, FALSE), Sum) << "Tab cycles the two boxes";
    EXPECT_EQ(GetNextDlgTabItem(Window, Sum, TRUE), Days) << "Shift+Tab too";
    EXPECT_EQ(GetWindow(Days, GW_HWNDNEXT), nullptr) << "the boxes are the only child windows; the gauge has none";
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

// A size message that changes nothing (the window manager of a desktop under
// Wine confirming a place) is no resize: the selection made on activation stays.
TEST_F(Win32WindowTest, SizeMessageOfTheSameSizeIsNoResize)
{
    Application.ShowMainForm();
    SendMessageW(Win32Handle(*Form->edKibuSum), EM_SETSEL, 0, -1);
    SendMessageW(Window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(Form->ClientWidth(), Form->ClientHeight()));
    EXPECT_EQ(Form->edKibuSum->SelLength(), 4);
}

// Moved to a monitor of another scale, the window is laid out again for it:
// the same layout in logical pixels, drawn at the new resolution, its text
// the same size in points and still whole in its labels.
TEST_F(Win32WindowTest, AnotherMonitorsScaleLaysTheWindowOutAgain)
{
    Application.ShowMainForm();
    const auto Rect = [&](HWND Child) {
        RECT R{};
        GetWindowRect(Child, &R);
        MapWindowPoints(nullptr, Window, reinterpret_cast<POINT*>(&R), 2);
        return std::array<LONG, 4>{R.left, R.top, R.right - R.left, R.bottom - R.top};
    };
    for (const int Dpi : {120, 144, 192, 96}) {
        SCOPED_TRACE(std::to_string(Dpi) + " dpi");
        const auto Scaled = [Dpi](int Logical) { return MulDiv(Logical, Dpi, 96); };
        // The system suggests a place and size; here a client area of 400 by 350 logical pixels.
        RECT Outer{}, Client{};
        GetWindowRect(Window, &Outer);
        GetClientRect(Window, &Client);
        const RECT Suggested{Outer.left + 10, Outer.top + 10,
                             Outer.left + 10 + Outer.right - Outer.left - Client.right + Scaled(400),
                             Outer.top + 10 + Outer.bottom - Outer.top - Client.bottom + Scaled(350)};
        SendMessageW(Window, WM_DPICHANGED, MAKEWPARAM(Dpi, Dpi), reinterpret_cast<LPARAM>(&Suggested));

        GetWindowRect(Window, &Outer);
        EXPECT_TRUE(EqualRect(&Outer, &Suggested)) << "the suggested place and size taken";
        GetClientRect(Window, &Client);
        EXPECT_EQ(Client.right, Scaled(400));
        EXPECT_EQ(Client.bottom, Scaled(350));
        EXPECT_EQ(Form->ClientWidth(), 400) << "logical pixels";
        EXPECT_EQ(Form->ClientHeight(), 350) << "logical pixels";
        const auto Box = [&](int L, int T, int W, int H) {
            return std::array<LONG, 4>{Scaled(L), Scaled(T), Scaled(L + W) - Scaled(L), Scaled(T + H) - Scaled(T)};
        };
        // 48 wider and 24 taller than designed: the boxes keep their anchored distances.
        EXPECT_EQ(Rect(Win32Handle(*Form->edKibuSum)), Box(120, 324, 33, 21));
        EXPECT_EQ(Rect(Win32Handle(*Form->edDayCount)), Box(322, 324, 33, 21));

        // The boxes' font and the gauge's are the window's, 8 points at this resolution.
        const HFONT Font = Win32Form(*Form).Font;
        EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(Win32Handle(*Form->edKibuSum), WM_GETFONT, 0, 0)), Font);
        LOGFONTW Face{};
        ASSERT_NE(GetObjectW(Font, sizeof Face, &Face), 0);
        EXPECT_EQ(Face.lfHeight, Dpi == 96 ? -11 : -MulDiv(8, Dpi, 72));
        HDC Dc = GetDC(Window);
        {
            TGdiCanvas Canvas;
            Canvas.Begin(Dc, Font, 0, Dpi / 96.0);
            EXPECT_EQ(Canvas.FontSize(), 8);
            Canvas.End();
        }
        const HGDIOBJ Old = SelectObject(Dc, Font);
        for (TLabel* Label : {Form->lblKibuSum, Form->lblDayCount}) {
            const std::wstring Text = Wide(Label->Caption());
            const RECT Room = Win32Form(*Form).DeviceRect(Label->Bounds());
            RECT Needed{0, 0, Room.right - Room.left, 0};
            DrawTextW(Dc, Text.c_str(), -1, &Needed, DT_CALCRECT | DT_WORDBREAK);
            EXPECT_LE(Needed.bottom, Room.bottom - Room.top) << Label->Caption();
            EXPECT_LE(Needed.right, Room.right - Room.left) << Label->Caption();
        }
        SelectObject(Dc, Old);
        ReleaseDC(Window, Dc);

    }
}

// The taskbar entry is the application window's: the application title and
// the program's icon, on a window no one sees that owns the main window.
TEST_F(Win32WindowTest, TheApplicationWindowCarriesTheTaskbarEntry)
{
    Application.ShowMainForm();
    const HWND App = ApplicationWindow();
    ASSERT_NE(App, nullptr);
    EXPECT_EQ(GetWindow(Window, GW_OWNER), App) << "owned: no taskbar entry of its own";
    EXPECT_FALSE(GetWindowLongPtrW(Window, GWL_EXSTYLE) & WS_EX_APPWINDOW);
    wchar_t Text[64] = {};
    GetWindowTextW(App, Text, 64);
    EXPECT_STREQ(Text, L"Zubba Kibu package");
    EXPECT_TRUE(IsWindowVisible(App)) << "shown, as a taskbar entry needs";
    EXPECT_EQ(GetWindow(App, GW_OWNER), nullptr);
    EXPECT_FALSE(GetWindowLongPtrW(App, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
    RECT R{};
    GetWindowRect(App, &R);
    EXPECT_TRUE(IsRectEmpty(&R)) << "and never seen";
}

// Alt+Tab or the taskbar activates the application window: the main window takes over.
TEST_F(Win32WindowTest, ActivatingTheTaskbarEntryActivatesTheMainWindow)
{
    // Activation needs the foreground, which another test program on the
    // same desktop may take at any moment: a try during which it did proves
    // nothing, and is made again.
    const auto OursInFront = [] {
        DWORD Process = 0;
        GetWindowThreadProcessId(GetForegroundWindow(), &Process);
        return Process == GetCurrentProcessId();
    };
    Driver().ShowAndActivate(*Form);
    for (int Try = 0; Try < 10; ++Try) {
        SetForegroundWindow(Window);
        SetActiveWindow(ApplicationWindow());
        MSG Message;
        while (PeekMessageW(&Message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&Message);
        if (OursInFront())
            break;
    }
    ASSERT_TRUE(OursInFront()) << "another program kept the foreground";
    EXPECT_EQ(GetActiveWindow(), Window);
}

// Minimised from the taskbar, the main window goes with its entry; restored,
// it comes back as it was, maximised here.
TEST_F(Win32WindowTest, MinimisedAndRestoredFromTheTaskbar)
{
    Driver().ShowAndActivate(*Form);
    ShowWindow(Window, SW_MAXIMIZE);
    const HWND App = ApplicationWindow();
    SendMessageW(App, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    EXPECT_TRUE(IsIconic(App));
    EXPECT_FALSE(IsWindowVisible(Window));
    SendMessageW(App, WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_FALSE(IsIconic(App));
    EXPECT_TRUE(IsWindowVisible(Window));
    EXPECT_TRUE(IsZoomed(Window)) << "still maximised";

    // The window minimised by the keyboard: its taskbar entry is.
    SendMessageW(Window, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    EXPECT_TRUE(IsIconic(App));
    EXPECT_FALSE(IsWindowVisible(Window));
}

// Closing the taskbar entry ends the program, as closing the window does.
TEST_F(Win32WindowTest, ClosingTheTaskbarEntryEndsTheProgram)
{
    Application.ShowMainForm();
    ASSERT_FALSE(Application.Terminated());
    SendMessageW(ApplicationWindow(), WM_CLOSE, 0, 0);
    EXPECT_TRUE(Application.Terminated());
}

// A 32-bit DIB read back pixel by pixel, as GaugeMismatches reads pictures.
class DibPixels {
public:
    explicit DibPixels(HBITMAP Bitmap) : Bitmap_(Bitmap) { GetObjectW(Bitmap, sizeof Dib_, &Dib_); }
    ~DibPixels() { DeleteObject(Bitmap_); }
    DibPixels(const DibPixels&) = delete;
    DibPixels& operator=(const DibPixels&) = delete;
    int width() const { return Dib_.dsBm.bmWidth; }
    int height() const { return Dib_.dsBm.bmHeight; }
    double devicePixelRatio() const { return 1; }
    // 0xAARRGGBB, as a 32-bit DIB holds it.
    std::uint32_t pixel(int X, int Y) const
    {
        return static_cast<const std::uint32_t*>(Dib_.dsBm.bmBits)[Y * width() + X];
    }

private:
    HBITMAP Bitmap_;
    DIBSECTION Dib_{};
};

// The thumbnail the taskbar and Alt+Tab show: the main window as it is painted.
TEST_F(Win32WindowTest, TheTaskbarThumbnailIsTheMainWindow)
{
    Application.ShowMainForm();
    const HBITMAP Whole = WindowPicture(Window, 1000, 1000);
    ASSERT_NE(Whole, nullptr);
    const DibPixels Picture(Whole);
    ASSERT_EQ(Picture.width(), 352) << "no larger than the window";
    ASSERT_EQ(Picture.height(), 326);
    EXPECT_EQ(GaugeMismatches(Picture, 352, 326, SamplePackage, Rgb(GetSysColor(COLOR_BTNFACE))),
              std::vector<std::string>{});
    const HBITMAP Small = WindowPicture(Window, 200, 200);
    ASSERT_NE(Small, nullptr);
    const DibPixels Thumbnail(Small);
    EXPECT_EQ(Thumbnail.width(), 200);
    EXPECT_EQ(Thumbnail.height(), 185) << "its proportions kept";
}

// What the window's client area holds on screen now, read back from its DC.
HBITMAP ClientOnScreen(HWND Window)
{
    RECT Client{};
    GetClientRect(Window, &Client);
    void* Bits = nullptr;
    const HDC Screen = GetDC(Window);
    const HDC Memory = CreateCompatibleDC(Screen);
    const HBITMAP Copy = CreateTopDownDib(Screen, Client.right, Client.bottom, &Bits);
    const HGDIOBJ Old = SelectObject(Memory, Copy);
    BitBlt(Memory, 0, 0, Client.right, Client.bottom, Screen, 0, 0, SRCCOPY);
    GdiFlush();
    SelectObject(Memory, Old);
    DeleteDC(Memory);
    ReleaseDC(Window, Screen);
    return Copy;
}

// The first paint goes straight to the window, with nothing under it to
// flicker; the later ones are composed off-screen. Both leave the gauge.
TEST_F(Win32WindowTest, TheFirstPaintAndARepaintShowTheGauge)
{
    Application.ShowMainForm();
    const std::uint32_t Face = Rgb(GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(GaugeMismatches(DibPixels(ClientOnScreen(Window)), 352, 326, SamplePackage, Face),
              std::vector<std::string>{})
        << "first paint";
    // Scribbled over, the window is painted whole again.
    const HDC Dc = GetDC(Window);
    RECT Client{};
    GetClientRect(Window, &Client);
    FillRect(Dc, &Client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    ReleaseDC(Window, Dc);
    InvalidateRect(Window, nullptr, FALSE);
    UpdateWindow(Window);
    EXPECT_EQ(GaugeMismatches(DibPixels(ClientOnScreen(Window)), 352, 326, SamplePackage, Face),
              std::vector<std::string>{})
        << "repaint";
}

// The window as a screen reader reads it (MSAA).

constexpr LONG GaugeId = 1;

class Win32AccessibleTest : public Win32WindowTest {
protected:
    Com<IAccessible> ClientObject() { return kibu::test::ClientObject(Window); }
    // The dial in screen coordinates: left, top, width, height.
    std::array<LONG, 4> DialOnScreen() const
    {
        const kibu::Rect Dial = kibu::gauge::ComputeGeometry(Form->ClientWidth(), Form->ClientHeight()).Dial;
        POINT TopLeft{Dial.Left, Dial.Top};
        ClientToScreen(Window, &TopLeft);
        return {TopLeft.x, TopLeft.y, Dial.Right - Dial.Left, Dial.Bottom - Dial.Top};
    }
    static std::array<LONG, 4> Location(IAccessible& Object, LONG Id)
    {
        std::array<LONG, 4> R{-1, -1, -1, -1};
        EXPECT_EQ(Object.accLocation(&R[0], &R[1], &R[2], &R[3], ChildId(Id)), S_OK);
        return R;
    }
};

TEST_F(Win32AccessibleTest, TheGaugeIsAChartReadBeforeTheBoxes)
{
    Application.ShowMainForm();
    const Com<IAccessible> Client = ClientObject();
    ASSERT_TRUE(Client);
    VARIANT Role;
    ASSERT_EQ(Client->get_accRole(ChildId(CHILDID_SELF), &Role), S_OK);
    EXPECT_EQ(V_I4(&Role), ROLE_SYSTEM_CLIENT) << "the client area itself stays the system's";
    BSTR Text = nullptr;
    Client->get_accName(ChildId(CHILDID_SELF), &Text);
    EXPECT_EQ(Take(Text), "Zubba Kibu package V2.00");

    LONG Count = 0;
    ASSERT_EQ(Client->get_accChildCount(&Count), S_OK);
    ASSERT_EQ(Count, 3);
    VARIANT Children[3];
    LONG Got = 0;
    ASSERT_EQ(AccessibleChildren(Client.get(), 0, 3, Children, &Got), S_OK);
    ASSERT_EQ(Got, 3);
    ASSERT_EQ(V_VT(&Children[0]), VT_I4) << "the gauge: an element of the client object, no window";
    EXPECT_EQ(V_I4(&Children[0]), GaugeId);
    const HWND Boxes[] = {Win32Handle(*Form->edKibuSum), Win32Handle(*Form->edDayCount)};
    const char* Names[] = {"The number of Kibu fruit remaining is", "The Kibu package has been open for days"};
    const char* Values[] = {"1234", "0"};
    for (int I = 1; I < 3; ++I) {
        ASSERT_EQ(V_VT(&Children[I]), VT_DISPATCH) << "child " << I;
        Com<IAccessible> Box;
        {
            IAccessible* Object = nullptr;
            V_DISPATCH(&Children[I])->QueryInterface(__uuidof(IAccessible), reinterpret_cast<void**>(&Object));
            Box.reset(Object);
        }
        HWND BoxWindow = nullptr;
        ASSERT_TRUE(Box);
        EXPECT_EQ(WindowFromAccessibleObject(Box.get(), &BoxWindow), S_OK);
        EXPECT_EQ(BoxWindow, Boxes[I - 1]) << "then the boxes in tab order";
        // Each a text object named by its label: Wine's own object for an EDIT
        // control names nothing, and Windows' would look for a label window.
        VARIANT BoxRole;
        ASSERT_EQ(Box->get_accRole(ChildId(CHILDID_SELF), &BoxRole), S_OK);
        EXPECT_EQ(V_I4(&BoxRole), ROLE_SYSTEM_TEXT);
        BSTR BoxText = nullptr;
        ASSERT_EQ(Box->get_accName(ChildId(CHILDID_SELF), &BoxText), S_OK);
        EXPECT_EQ(Take(BoxText), Names[I - 1]);
        ASSERT_EQ(Box->get_accValue(ChildId(CHILDID_SELF), &BoxText), S_OK);
        EXPECT_EQ(Take(BoxText), Values[I - 1]);
        VARIANT BoxState;
        ASSERT_EQ(Box->get_accState(ChildId(CHILDID_SELF), &BoxState), S_OK);
        EXPECT_EQ(V_I4(&BoxState) & (STATE_SYSTEM_READONLY | STATE_SYSTEM_FOCUSABLE),
                  STATE_SYSTEM_READONLY | STATE_SYSTEM_FOCUSABLE);
        LONG BoxChildren = -1;
        EXPECT_EQ(Box->get_accChildCount(&BoxChildren), S_OK);
        EXPECT_EQ(BoxChildren, 0);
        VariantClear(&Children[I]);
    }

    ASSERT_EQ(Client->get_accRole(ChildId(GaugeId), &Role), S_OK);
    EXPECT_EQ(V_VT(&Role), VT_I4);
    EXPECT_EQ(V_I4(&Role), ROLE_SYSTEM_CHART);
    ASSERT_EQ(Client->get_accName(ChildId(GaugeId), &Text), S_OK);
    EXPECT_EQ(Take(Text), "Ripeness");
    ASSERT_EQ(Client->get_accDescription(ChildId(GaugeId), &Text), S_OK);
    EXPECT_EQ(Take(Text), "Stage 0: 10 fruit. Stage 1: 20 fruit. Stage 3: 30 fruit. Stage 4: 5 fruit.");
    VARIANT State;
    ASSERT_EQ(Client->get_accState(ChildId(GaugeId), &State), S_OK);
    EXPECT_EQ(V_I4(&State) & (STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_INVISIBLE), 0) << "shown, never focused";
    EXPECT_EQ(Location(*Client, GaugeId), DialOnScreen());
    HWND Owner = nullptr;
    EXPECT_EQ(WindowFromAccessibleObject(Client.get(), &Owner), S_OK);
    EXPECT_EQ(Owner, Window);

    // Navigation agrees with the list.
    VARIANT Next;
    ASSERT_EQ(Client->accNavigate(NAVDIR_FIRSTCHILD, ChildId(CHILDID_SELF), &Next), S_OK);
    EXPECT_EQ(V_VT(&Next), VT_I4);
    EXPECT_EQ(V_I4(&Next), GaugeId);
    ASSERT_EQ(Client->accNavigate(NAVDIR_NEXT, ChildId(GaugeId), &Next), S_OK);
    ASSERT_EQ(V_VT(&Next), VT_DISPATCH) << "the first box";
    VariantClear(&Next);
    EXPECT_EQ(Client->accNavigate(NAVDIR_PREVIOUS, ChildId(GaugeId), &Next), S_FALSE) << "nothing before the gauge";
}

// A screen reader told of a new description asks the event's object for it:
// the gauge's, and the window's own, which tells the stages as it appears.
TEST_F(Win32AccessibleTest, AnEventLeadsToTheNewDescription)
{
    Application.ShowMainForm();
    WinEventRecorder Recorder;
    ASSERT_TRUE(Recorder.Hooked());
    const Com<IAccessible> Client = ClientObject();
    ASSERT_TRUE(Client);
    Recorder.Take(Window);
    Package.DaysOpen = 31;
    Package.BatchCounts = {8, 12, 0, 0, 23};
    Form->DistributeStages();
    EXPECT_EQ(Recorder.Take(Window),
              (std::vector<WinEvent>{{EVENT_OBJECT_DESCRIPTIONCHANGE, Window, OBJID_CLIENT, GaugeId},
                                     {EVENT_OBJECT_DESCRIPTIONCHANGE, Window, OBJID_CLIENT, CHILDID_SELF}}));
    for (const auto& [Child, Said] : {std::pair{GaugeId, "Stage 5: 8 fruit. Stage 6: 35 fruit."},
                                      {LONG{CHILDID_SELF}, "Ripeness: Stage 5: 8 fruit. Stage 6: 35 fruit."}}) {
        IAccessible* Source = nullptr;
        VARIANT Id;
        ASSERT_EQ(AccessibleObjectFromEvent(Window, static_cast<DWORD>(OBJID_CLIENT), Child, &Source, &Id), S_OK);
        const Com<IAccessible> Held(Source);
        BSTR Text = nullptr;
        ASSERT_EQ(Source->get_accDescription(Id, &Text), S_OK) << Child;
        EXPECT_EQ(Take(Text), Said);
    }
}

TEST_F(Win32AccessibleTest, TheGaugesBoundsFollowTheDial)
{
    Application.ShowMainForm();
    WinEventRecorder Recorder;
    const Com<IAccessible> Client = ClientObject();
    ASSERT_TRUE(Client);
    Recorder.Take(Window);
    const auto Before = Location(*Client, GaugeId);
    SetWindowPos(Window, nullptr, 0, 0, 700, 500, SWP_NOMOVE | SWP_NOZORDER);
    const auto After = Location(*Client, GaugeId);
    EXPECT_EQ(After, DialOnScreen());
    EXPECT_NE(After, Before);
    const std::vector<WinEvent> Events = Recorder.Take(Window);
    EXPECT_NE(std::find(Events.begin(), Events.end(),
                        WinEvent{EVENT_OBJECT_LOCATIONCHANGE, Window, OBJID_CLIENT, GaugeId}),
              Events.end())
        << "the move is announced";
}

// A screen reader's pointer over the dial finds the gauge, while a press
// there is still a press on the face, which handles like the caption.
TEST_F(Win32AccessibleTest, PointingAtTheDialFindsTheGaugeAndPressesTheFace)
{
    Application.ShowMainForm();
    const Com<IAccessible> Client = ClientObject();
    ASSERT_TRUE(Client);
    const auto Dial = DialOnScreen();
    const auto HitAt = [&](int X, int Y) {
        VARIANT Hit;
        EXPECT_EQ(Client->accHitTest(X, Y, &Hit), S_OK);
        const LONG Result = V_VT(&Hit) == VT_I4 ? V_I4(&Hit) : -1;
        VariantClear(&Hit);
        return Result;
    };
    for (const auto& [X, Y] : {std::pair{Dial[0] + Dial[2] / 2, Dial[1] + Dial[3] / 2}, std::pair{Dial[0], Dial[1]},
                               std::pair{Dial[0] + Dial[2] - 1, Dial[1] + Dial[3] - 1}}) {
        EXPECT_EQ(HitAt(X, Y), GaugeId) << X << "," << Y;
        EXPECT_EQ(SendMessageW(Window, WM_NCHITTEST, 0, MAKELPARAM(X, Y)), HTCAPTION) << X << "," << Y;
        POINT InClient{X, Y};
        ScreenToClient(Window, &InClient);
        EXPECT_EQ(ChildWindowFromPointEx(Window, InClient, CWP_ALL), Window) << "no window over the dial";
    }
    POINT Label{60, 305};
    ClientToScreen(Window, &Label);
    EXPECT_EQ(HitAt(Label.x, Label.y), CHILDID_SELF) << "a label is the face";
    POINT Box{130, 310};
    ClientToScreen(Window, &Box);
    EXPECT_EQ(HitAt(Box.x, Box.y), -1) << "a box is an object of its own";
}

// A screen reader told that a box has the focus asks the box's window for its
// object: the box's own, which knows the focus and the new text.
TEST_F(Win32AccessibleTest, TheFocusedBoxReadsAsItsLabelNamesIt)
{
    Driver().ShowAndActivate(*Form);
    const HWND Box = Win32Handle(*Form->edDayCount);
    Form->edDayCount->SetFocus();
    IAccessible* Object = nullptr;
    ASSERT_EQ(AccessibleObjectFromWindow(Box, OBJID_CLIENT, __uuidof(IAccessible), reinterpret_cast<void**>(&Object)),
              S_OK);
    Com<IAccessible> Held(Object);
    VARIANT State;
    ASSERT_EQ(Object->get_accState(ChildId(CHILDID_SELF), &State), S_OK);
    EXPECT_TRUE(V_I4(&State) & STATE_SYSTEM_FOCUSED);
    Form->edDayCount->SetText("17");
    BSTR Text = nullptr;
    ASSERT_EQ(Object->get_accValue(ChildId(CHILDID_SELF), &Text), S_OK);
    EXPECT_EQ(Take(Text), "17");
    LONG Left = 0, Top = 0, Width = 0, Height = 0;
    ASSERT_EQ(Object->accLocation(&Left, &Top, &Width, &Height, ChildId(CHILDID_SELF)), S_OK);
    RECT R{};
    GetWindowRect(Box, &R);
    EXPECT_EQ((std::array<LONG, 4>{Left, Top, Width, Height}),
              (std::array<LONG, 4>{R.left, R.top, R.right - R.left, R.bottom - R.top}));
    HWND Own = nullptr;
    EXPECT_EQ(WindowFromAccessibleObject(Object, &Own), S_OK);
    EXPECT_EQ(Own, Box);

    // Held past the window, it fails cleanly.
    Application.DestroyMainForm();
    EXPECT_EQ(Object->get_accName(ChildId(CHILDID_SELF), &Text), CO_E_OBJNOTCONNECTED);
    EXPECT_EQ(Text, nullptr);
}

// A screen reader may hold the object past the window; it then fails cleanly.
TEST_F(Win32AccessibleTest, AnObjectHeldPastTheWindowIsDisconnected)
{
    Com<IAccessible> Client = ClientObject();
    ASSERT_TRUE(Client);
    Application.DestroyMainForm();
    LONG Count = 0;
    EXPECT_EQ(Client->get_accChildCount(&Count), CO_E_OBJNOTCONNECTED);
    BSTR Text = nullptr;
    EXPECT_EQ(Client->get_accName(ChildId(GaugeId), &Text), CO_E_OBJNOTCONNECTED);
    EXPECT_EQ(Text, nullptr);
}

} // namespace
