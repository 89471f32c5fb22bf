// The Win32 backend itself: the window's styles and limits as the system sees
// them, the boxes, the hit test, the window as screen readers read it, and the
// gauge as GDI draws it.

#include "Application.h"
#include "Gauge.h"
#include "PackageState.h"
#include "RizaVerurMain.h"
#include "Win32Backend.h"
#include "WindowTestSupport.h"

#include <gtest/gtest.h>

#include <oleacc.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <memory>
#include <numbers>
#include <ostream>
#include <thread>
#include <utility>
#include <vector>

namespace {

using namespace kibu::test;

// Each test gets a window made the way the program makes it, over a package in a folder of its
// own, and talks to it through both Form and the raw handle. CreateForm leaves the window hidden,
// so a test that needs it on screen calls ShowMainForm itself, which also loads the package.
class Win32WindowTest : public testing::Test {
protected:
    void SetUp() override
    {
        kibu::Package = {};
        // With a zero date the five batches stay in stages 0 to 4, which gives the text that
        // TheGaugeIsAChartReadBeforeTheBoxes expects.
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
    // The limits are for the whole window with its frame and caption, not for the client area
    // measured above.
    SendMessageW(Window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&Limits));
    EXPECT_EQ(Limits.ptMinTrackSize.x, 360);
    EXPECT_EQ(Limits.ptMinTrackSize.y, 280);
}

// Both two-line labels fit their 26 pixels in the font the system gives the
// layout's "MS Sans Serif".
TEST_F(Win32WindowTest, LabelsFitInTheSystemsFont)
{
    HDC Dc = GetDC(Window);
    // Measures with the font the window really uses; the device context's own font goes back
    // before the context is released.
    const HGDIOBJ Old = SelectObject(Dc, Form->Backend().Font);
    for (TLabel* Label : {Form->lblKibuSum, Form->lblDayCount}) {
        const std::wstring Text = Wide(Label->Caption());
        RECT Box{0, 0, Label->Bounds().Width, 0};
        // DT_CALCRECT draws nothing. It keeps the given width, grows Box downwards to hold the
        // wrapped lines, and widens it when a single word is too long, which the check on
        // Box.right catches.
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
    const HWND Sum = Win32Handle(*Form->edKibuSum), Days = Win32Handle(*Form->edDayCount);
    // A null control asks for the first tab stop; from a box, the call goes on to its neighbour
    // and wraps at the end.
    EXPECT_EQ(GetNextDlgTabItem(Window, nullptr, FALSE), Sum) << "tab order 0 first";
    EXPECT_EQ(GetNextDlgTabItem(Window, Sum, FALSE), Days);
    EXPECT_EQ(GetNextDlgTabItem(Window, Days, FALSE), Sum) << "Tab cycles the two boxes";
    EXPECT_EQ(GetNextDlgTabItem(Window, Sum, TRUE), Days) << "Shift+Tab too";
    EXPECT_EQ(GetWindow(Days, GW_HWNDNEXT), nullptr) << "the boxes are the only child windows; the gauge has none";
    // Eleven characters against a limit of 3: an edit control applies its limit to typing, not to
    // text the program sets.
    Form->edKibuSum->SetText("-2147483648");
    EXPECT_EQ(Form->edKibuSum->Text(), "-2147483648") << "the limit is for typing only";
}

TEST_F(Win32WindowTest, TheFaceAnswersAsTheCaptionTheBoxesAsThemselves)
{
    Application.ShowMainForm();
    // WM_NCHITTEST carries screen coordinates, so the design's client points are converted first.
    // The message goes to the chosen target, because a box is a window and answers for its own
    // area.
    const auto HitAt = [&](HWND Target, int X, int Y) {
        POINT P{X, Y};
        ClientToScreen(Window, &P);
        return SendMessageW(Target, WM_NCHITTEST, 0, MAKELPARAM(P.x, P.y));
    };
    // HTCAPTION makes the system treat the point as title bar, so it drags and maximises the
    // window from there by itself.
    EXPECT_EQ(HitAt(Window, 176, 143), HTCAPTION) << "the gauge";
    EXPECT_EQ(HitAt(Window, 60, 305), HTCAPTION) << "a label";
    EXPECT_EQ(HitAt(Win32Handle(*Form->edKibuSum), 130, 310), HTCLIENT) << "a box";
    RECT Outer{};
    GetWindowRect(Window, &Outer);
    // The right and bottom of a window rectangle lie just outside it, so the last pixel is one
    // less each way.
    EXPECT_EQ(SendMessageW(Window, WM_NCHITTEST, 0, MAKELPARAM(Outer.right - 1, Outer.bottom - 1)), HTBOTTOMRIGHT)
        << "the frame still sizes";
}

TEST_F(Win32WindowTest, ActivationEntersTheFirstBoxAndSelectsItsText)
{
    Application.ShowMainForm();
    // Takes the focus away first, so that finding it in the box shows that WM_ACTIVATE put it
    // there.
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
    // SetWindowPos sends its size messages before it returns, so the results can be checked
    // without taking messages.
    SetWindowPos(Window, nullptr, 0, 0, 600, 500, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(Form->edKibuSum->SelLength(), 0);
    EXPECT_EQ(Form->edKibuSum->Text(), "1234");
    RECT Box{};
    GetWindowRect(Win32Handle(*Form->edDayCount), &Box);
    MapWindowPoints(nullptr, Window, reinterpret_cast<POINT*>(&Box), 2);
    // The design has the box at left 274 with a width of 33 in a client width of 352, so its right
    // edge stays 352 - 307 = 45 from the border. Below, 326 - (300 + 21) leaves 5.
    EXPECT_EQ(Box.right, Form->ClientWidth() - 45) << "anchored to the right";
    EXPECT_EQ(Box.bottom, Form->ClientHeight() - 5) << "anchored to the bottom";
}

// The window as a screen reader reads it (MSAA).

struct ReleaseCom {
    // Lets unique_ptr give back its one COM reference; the deleter isn't called for a null
    // pointer.
    void operator()(IUnknown* Object) const { Object->Release(); }
};
template <class T>
using Com = std::unique_ptr<T, ReleaseCom>;

// MSAA addresses an element as a VT_I4 number within an object: CHILDID_SELF is the object itself,
// and other numbers are parts that may have no object of their own.
VARIANT ChildId(LONG Id)
{
    VARIANT V;
    VariantInit(&V);
    V_VT(&V) = VT_I4;
    V_I4(&V) = Id;
    return V;
}

// Takes the string; null reads as "(null)".
std::string Take(BSTR Text)
{
    const std::string Result = Text != nullptr ? Narrow(std::wstring(Text, SysStringLen(Text))) : "(null)";
    SysFreeString(Text);
    return Result;
}

constexpr LONG GaugeId = 1;

struct WinEvent {
    DWORD Event;
    HWND Window;
    LONG Object;
    LONG Child;
    bool operator==(const WinEvent&) const = default;
};

// GoogleTest prints events through this when a comparison fails. The event code is in hex, as the
// system's headers write it.
std::ostream& operator<<(std::ostream& Out, const WinEvent& E)
{
    return Out << "event " << std::hex << E.Event << std::dec << " object " << E.Object << " child " << E.Child;
}

// Records the object events of this process, as a screen reader gets them
// (out of context: delivered while the thread takes messages).
class WinEventRecorder {
public:
    WinEventRecorder()
    {
        // The list is shared by all recorders, so a new one starts it afresh; two at a time would
        // mix their events.
        Events_.clear();
        // The range runs from location through name to description changes, so a stray name change
        // would be recorded as well. The 0 stands for all threads of this process.
        Hook_ = SetWinEventHook(EVENT_OBJECT_LOCATIONCHANGE, EVENT_OBJECT_DESCRIPTIONCHANGE, nullptr, &Record,
                                GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
    }
    ~WinEventRecorder() { UnhookWinEvent(Hook_); }
    WinEventRecorder(const WinEventRecorder&) = delete;
    WinEventRecorder& operator=(const WinEventRecorder&) = delete;

    bool Hooked() const { return Hook_ != nullptr; }
    // The events about Window's client object so far, after taking messages for
    // a while; the list is emptied.
    std::vector<WinEvent> Take(HWND Window)
    {
        // Takes the full 300 ms even when events come early, as a check that nothing was announced
        // needs the wait too. The short sleep keeps the loop from spinning.
        const auto End = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
        while (std::chrono::steady_clock::now() < End) {
            MSG Message;
            while (PeekMessageW(&Message, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageW(&Message);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::vector<WinEvent> Result;
        for (const WinEvent& E : Events_)
            if (E.Window == Window && E.Object == OBJID_CLIENT)
                Result.push_back(E);
        // Events about other windows and objects are dropped here too, so none carries over into
        // the next call.
        Events_.clear();
        return Result;
    }

private:
    // The system calls this in the thread that set the hook, while Take looks for messages, so
    // Events_ needs no lock. A hook callback gets no pointer of its own, which is why the list is
    // static.
    static void CALLBACK Record(HWINEVENTHOOK, DWORD Event, HWND Window, LONG Object, LONG Child, DWORD, DWORD)
    {
        Events_.push_back({Event, Window, Object, Child});
    }
    static inline std::vector<WinEvent> Events_;
    HWINEVENTHOOK Hook_ = nullptr;
};

class Win32AccessibleTest : public Win32WindowTest {
protected:
    // AccessibleObjectFromWindow returns a counted reference, which the Com takes over. If the
    // call fails, the result is null, so the tests assert on it before use.
    Com<IAccessible> ClientObject()
    {
        IAccessible* Object = nullptr;
        EXPECT_EQ(AccessibleObjectFromWindow(Window, OBJID_CLIENT, __uuidof(IAccessible),
                                             reinterpret_cast<void**>(&Object)),
                  S_OK);
        return Com<IAccessible>(Object);
    }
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
    // The gauge and the two boxes; the labels aren't in the list.
    ASSERT_EQ(Count, 3);
    VARIANT Children[3];
    LONG Got = 0;
    // An element without its own object arrives as a VT_I4 number, a child object as a VT_DISPATCH
    // reference that the caller has to clear.
    ASSERT_EQ(AccessibleChildren(Client.get(), 0, 3, Children, &Got), S_OK);
    ASSERT_EQ(Got, 3);
    ASSERT_EQ(V_VT(&Children[0]), VT_I4) << "the gauge: an element of the client object, no window";
    EXPECT_EQ(V_I4(&Children[0]), GaugeId);
    const HWND Boxes[] = {Win32Handle(*Form->edKibuSum), Win32Handle(*Form->edDayCount)};
    for (int I = 1; I < 3; ++I) {
        ASSERT_EQ(V_VT(&Children[I]), VT_DISPATCH) << "child " << I;
        Com<IAccessible> Box;
        {
            IAccessible* Object = nullptr;
            // QueryInterface adds a reference, which Box owns; the one in the variant is separate
            // and goes with VariantClear.
            V_DISPATCH(&Children[I])->QueryInterface(__uuidof(IAccessible), reinterpret_cast<void**>(&Object));
            Box.reset(Object);
        }
        HWND BoxWindow = nullptr;
        ASSERT_TRUE(Box);
        EXPECT_EQ(WindowFromAccessibleObject(Box.get(), &BoxWindow), S_OK);
        EXPECT_EQ(BoxWindow, Boxes[I - 1]) << "then the boxes in tab order";
        VariantClear(&Children[I]);
    }

    ASSERT_EQ(Client->get_accRole(ChildId(GaugeId), &Role), S_OK);
    EXPECT_EQ(V_VT(&Role), VT_I4);
    EXPECT_EQ(V_I4(&Role), ROLE_SYSTEM_CHART);
    ASSERT_EQ(Client->get_accName(ChildId(GaugeId), &Text), S_OK);
    EXPECT_EQ(Take(Text), "Ripeness");
    ASSERT_EQ(Client->get_accDescription(ChildId(GaugeId), &Text), S_OK);
    // Stage 2 holds no fruit and is left out of the text.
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

// The description follows the totals the gauge draws, and every change is
// announced for the gauge, as a screen reader then reads it.
TEST_F(Win32AccessibleTest, DescriptionChangesAreAnnounced)
{
    Application.ShowMainForm();
    WinEventRecorder Recorder;
    ASSERT_TRUE(Recorder.Hooked());
    const Com<IAccessible> Client = ClientObject();
    ASSERT_TRUE(Client);
    // Throws away the events of showing the window, so that the first row sees just its own
    // change.
    Recorder.Take(Window);

    // Each row puts its batches into Package and states the text they should give. In the row of
    // 31 days, batch 0 moves on to stage 5 while batches 1 and 4 both reach stage 6, hence 12 + 23
    // = 35. Each text differs from the one before, since unchanged totals announce nothing.
    struct Row {
        const char* Name;
        std::uint16_t Version;
        std::int32_t DaysOpen;
        kibu::BatchArray Batches;
        const char* Text;
    };
    const Row Rows[] = {
        {"no fruit", kibu::Version200, 0, {0, 0, 0, 0, 0}, "No fruit"},
        {"several stages", kibu::Version200, 0, {8, 12, 0, 0, 23}, "Stage 0: 8 fruit. Stage 1: 12 fruit. Stage 4: 23 fruit."},
        {"days later", kibu::Version200, 31, {8, 12, 0, 0, 23}, "Stage 5: 8 fruit. Stage 6: 35 fruit."},
        {"a negative count", kibu::Version200, 0, {0, 0, -5, 0, 0}, "Stage 2: invalid count -5, not on the gauge."},
        {"version 1.10", kibu::Version110, 30, {0, 0, 0, 0, 42}, "Stage 6: 42 fruit."},
    };
    for (const Row& R : Rows) {
        kibu::Package.PackageVersion = R.Version;
        kibu::Package.DaysOpen = R.DaysOpen;
        kibu::Package.BatchCounts = R.Batches;
        Form->DistributeStages();
        BSTR Text = nullptr;
        ASSERT_EQ(Client->get_accDescription(ChildId(GaugeId), &Text), S_OK) << R.Name;
        EXPECT_EQ(Take(Text), R.Text) << R.Name;
        EXPECT_EQ(Recorder.Take(Window), (std::vector<WinEvent>{{EVENT_OBJECT_DESCRIPTIONCHANGE, Window, OBJID_CLIENT,
                                                                  GaugeId}}))
            << R.Name;
        // What a screen reader does with the event.
        IAccessible* Source = nullptr;
        VARIANT Id;
        ASSERT_EQ(AccessibleObjectFromEvent(Window, static_cast<DWORD>(OBJID_CLIENT), GaugeId, &Source, &Id), S_OK);
        const Com<IAccessible> Held(Source);
        ASSERT_EQ(Source->get_accDescription(Id, &Text), S_OK) << R.Name;
        EXPECT_EQ(Take(Text), R.Text) << R.Name;
    }
    Form->DistributeStages();
    EXPECT_TRUE(Recorder.Take(Window).empty()) << "the same totals again: nothing to announce";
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
        // A number is the gauge or the client area itself; an object of its own, such as a box,
        // becomes -1 and its reference is cleared.
        const LONG Result = V_VT(&Hit) == VT_I4 ? V_I4(&Hit) : -1;
        VariantClear(&Hit);
        return Result;
    };
    // The centre and two opposite corners of the dial's rectangle. The corners lie outside the
    // round dial, yet still count as the gauge.
    for (const auto& [X, Y] : {std::pair{Dial[0] + Dial[2] / 2, Dial[1] + Dial[3] / 2}, std::pair{Dial[0], Dial[1]},
                               std::pair{Dial[0] + Dial[2] - 1, Dial[1] + Dial[3] - 1}}) {
        EXPECT_EQ(HitAt(X, Y), GaugeId) << X << "," << Y;
        EXPECT_EQ(SendMessageW(Window, WM_NCHITTEST, 0, MAKELPARAM(X, Y)), HTCAPTION) << X << "," << Y;
        POINT InClient{X, Y};
        ScreenToClient(Window, &InClient);
        // CWP_ALL skips no child, hidden or disabled, so getting the parent back means that no
        // child window lies there.
        EXPECT_EQ(ChildWindowFromPointEx(Window, InClient, CWP_ALL), Window) << "no window over the dial";
    }
    POINT Label{60, 305};
    ClientToScreen(Window, &Label);
    EXPECT_EQ(HitAt(Label.x, Label.y), CHILDID_SELF) << "a label is the face";
    POINT Box{130, 310};
    ClientToScreen(Window, &Box);
    EXPECT_EQ(HitAt(Box.x, Box.y), -1) << "a box is an object of its own";
}

// A screen reader may hold the object past the window; it then fails cleanly.
TEST_F(Win32AccessibleTest, AnObjectHeldPastTheWindowIsDisconnected)
{
    Com<IAccessible> Client = ClientObject();
    ASSERT_TRUE(Client);
    // TearDown makes this call again, so it has to cope with a form that is already gone.
    Application.DestroyMainForm();
    LONG Count = 0;
    EXPECT_EQ(Client->get_accChildCount(&Count), CO_E_OBJNOTCONNECTED);
    BSTR Text = nullptr;
    EXPECT_EQ(Client->get_accName(ChildId(GaugeId), &Text), CO_E_OBJNOTCONNECTED);
    EXPECT_EQ(Text, nullptr);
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
        // A bitmap can't be deleted while it is selected into a context, so the old one goes back
        // first.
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
        // GDI may still hold drawing calls in a batch; they have to be carried out before the
        // bitmap's memory is read directly.
        GdiFlush();
        const std::uint32_t Pixel = Bits_[Y * Width_ + X]; // 0x00RRGGBB in a DIB
        // Swaps red and blue: a stored 0x112233 comes back as 0x332211.
        return (Pixel >> 16 & 0xFF) | (Pixel & 0xFF00) | (Pixel & 0xFF) << 16;
    }
    // The pixel at an angle (degrees clockwise from straight up) and radius from the gauge's centre.
    kibu::ColorValue Polar(double Degrees, double Radius) const
    {
        const auto G = kibu::gauge::ComputeGeometry(Width_, Height_);
        const double A = Degrees * std::numbers::pi / 180;
        // Y grows downwards, so the cosine is subtracted: 0 degrees lies above the centre and 90
        // to its right. The 0.5 starts from the middle of the centre pixel.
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
    // One fruit takes 3.5 degrees, counted from 5: stage 0 covers 10 * 3.5 = 35. The empty stages
    // 2 and 4 and the -4 in stage 5 take no room, so stage 6 follows straight after stage 3 and
    // ends at 5 + 65 * 3.5 = 232.5.
    const kibu::StageArray Totals{10, 20, 0, 30, 0, -4, 5}; // 5-40, 40-110, 110-215, 215-232.5 degrees
    GdiImage Image(352, 326);
    RECT All{0, 0, 352, 326};
    HBRUSH FaceBrush = CreateSolidBrush(Face);
    FillRect(Image.Dc(), &All, FaceBrush);
    DeleteObject(FaceBrush);
    HFONT Font = CreateFontW(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"MS Sans Serif");
    {
        // The block ends the canvas's life before the font it draws with is deleted.
        TGdiCanvas Canvas;
        Canvas.Begin(Image.Dc(), Font, 0);
        // A font height of -11 pixels is 8 points at 96 dots per inch, as 11 * 72 / 96 = 8.25.
        EXPECT_EQ(Canvas.FontSize(), 8);
        kibu::DrawGauge(Canvas, 352, 326, Totals, Face);
        Canvas.End();
    }
    DeleteObject(Font);

    const auto G = kibu::gauge::ComputeGeometry(352, 326);
    // Halfway between hub and rim, clear of both outlines, so a sample shows the plain sector
    // colour.
    const double Ring = (G.Radius + G.HubRadius) / 2.0;
    using kibu::gauge::StageColors;
    // The samples lie mid-sector: 22.5 is halfway from 5 to 40, and 223.75 halfway from 215 to
    // 232.5.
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
    // Tick 50 lies at 5 + 50 * 3.5 = 180 degrees, straight below the centre.
    EXPECT_EQ(Image.At(176, 257), 0u) << "tick 50";
}

} // namespace
