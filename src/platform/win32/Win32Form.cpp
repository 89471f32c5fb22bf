// The form's window over a Win32 top-level window: messages to the form,
// properties to window styles, and every paint composed in a memory bitmap.

#include "Win32Accessible.h"
#include "Win32Backend.h"

#include <windowsx.h>

#include <algorithm>
#include <vector>

namespace {

HINSTANCE Instance()
{
    return GetModuleHandleW(nullptr);
}

// Registers the window class of that name once.
void RegisterFormClass(const std::wstring& Name)
{
    WNDCLASSEXW Existing{};
    Existing.cbSize = sizeof Existing;
    if (GetClassInfoExW(Instance(), Name.c_str(), &Existing))
        return;
    WNDCLASSEXW Class{};
    Class.cbSize = sizeof Class;
    Class.style = CS_DBLCLKS;
    Class.lpfnWndProc = TWin32Form::WindowProc;
    Class.hInstance = Instance();
    Class.hIcon = ProgramIcon(false);
    Class.hIconSm = ProgramIcon(true);
    Class.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    Class.lpszClassName = Name.c_str();
    RegisterClassExW(&Class);
}

DWORD FormStyle(TBorderIcons Icons)
{
    DWORD Style = WS_OVERLAPPED | WS_CAPTION | WS_THICKFRAME | WS_CLIPCHILDREN;
    if (Icons & biSystemMenu)
        Style |= WS_SYSMENU;
    if (Icons & biMinimize)
        Style |= WS_MINIMIZEBOX;
    if (Icons & biMaximize)
        Style |= WS_MAXIMIZEBOX;
    return Style;
}

// A function of user32 that older Windows lack, or null there; looked up at
// run time, so that the program still starts on Windows 7.
template <class Function>
Function User32Function(const char* Name)
{
    const FARPROC Found = GetProcAddress(GetModuleHandleW(L"user32.dll"), Name);
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(Found));
}

// The outer size that gives a client area of Width x Height with Window's
// frame, at Dpi (Windows 10 sizes the frame for each monitor).
SIZE OuterSize(HWND Window, int Width, int Height, UINT Dpi)
{
    using ForDpi = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
    static const auto AdjustForDpi = User32Function<ForDpi>("AdjustWindowRectExForDpi");
    RECT Frame{0, 0, Width, Height};
    const auto Style = static_cast<DWORD>(GetWindowLongPtrW(Window, GWL_STYLE));
    const auto ExStyle = static_cast<DWORD>(GetWindowLongPtrW(Window, GWL_EXSTYLE));
    if (AdjustForDpi == nullptr || !AdjustForDpi(&Frame, Style, FALSE, ExStyle, Dpi))
        AdjustWindowRectEx(&Frame, Style, FALSE, ExStyle);
    return {Frame.right - Frame.left, Frame.bottom - Frame.top};
}

// The dots per inch the window is shown at: its monitor's on Windows 10, else the system's.
UINT WindowDpi(HWND Window)
{
    using ForWindow = UINT(WINAPI*)(HWND);
    static const auto DpiForWindow = User32Function<ForWindow>("GetDpiForWindow");
    if (DpiForWindow != nullptr)
        if (const UINT Dpi = DpiForWindow(Window); Dpi > 0)
            return Dpi;
    const HDC Screen = GetDC(nullptr);
    const int Dpi = GetDeviceCaps(Screen, LOGPIXELSY);
    ReleaseDC(nullptr, Screen);
    return Dpi > 0 ? static_cast<UINT>(Dpi) : 96;
}

TShiftState KeyShift()
{
    return (GetKeyState(VK_SHIFT) < 0 ? ssShift : 0u) | (GetKeyState(VK_MENU) < 0 ? ssAlt : 0u) |
           (GetKeyState(VK_CONTROL) < 0 ? ssCtrl : 0u);
}

} // namespace

TWin32Form::TWin32Form(TForm& Form, const char* ClassName) : Owner(Form)
{
    const std::wstring Name = Wide(ClassName);
    RegisterFormClass(Name);
    // Owned by the application window, which carries the taskbar entry.
    Handle = CreateWindowExW(0, Name.c_str(), L"", FormStyle(Form.BorderIcons()), CW_USEDEFAULT, CW_USEDEFAULT,
                             CW_USEDEFAULT, CW_USEDEFAULT, ApplicationWindow(), nullptr, Instance(), this);
    Dpi = WindowDpi(Handle);
    RECT Client{};
    GetClientRect(Handle, &Client);
    HeldClient_ = {Unscaled(Client.right), Unscaled(Client.bottom)};
}

int TWin32Form::Scaled(int Logical) const
{
    return MulDiv(Logical, static_cast<int>(Dpi), 96);
}

int TWin32Form::Unscaled(int Device) const
{
    return MulDiv(Device, 96, static_cast<int>(Dpi));
}

RECT TWin32Form::DeviceRect(const TRect& B) const
{
    return {Scaled(B.Left), Scaled(B.Top), Scaled(B.Right), Scaled(B.Bottom)};
}

void TWin32Form::DpiChanged(UINT NewDpi, const RECT& Suggested)
{
    Dpi = NewDpi;
    ApplyFont();
    for (TLabel* Label : Owner.ControlsOf<TLabel>())
        Label->Peer().ApplyBounds();
    for (TEdit* Box : Owner.ControlsOf<TEdit>())
        Box->Peer().ApplyBounds();
    for (TPictureArea* Area : Owner.ControlsOf<TPictureArea>())
        Area->Peer().ApplyBounds();
    SetWindowPos(Handle, nullptr, Suggested.left, Suggested.top, Suggested.right - Suggested.left,
                 Suggested.bottom - Suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(Handle, nullptr, FALSE);
}

TWin32Form::~TWin32Form()
{
    if (Accessible != nullptr) {
        Accessible->Disconnect();
        Accessible->Release();
    }
    if (Handle != nullptr) {
        SetWindowLongPtrW(Handle, GWLP_USERDATA, 0);
        DestroyWindow(Handle);
    }
    if (MeasuringDc_ != nullptr)
        DeleteDC(MeasuringDc_);
    if (Font != nullptr)
        DeleteObject(Font);
    if (FaceBrush != nullptr)
        DeleteObject(FaceBrush);
}

void TWin32Form::ApplyCaption()
{
    SetWindowTextW(Handle, Wide(Owner.Caption()).c_str());
}

void TWin32Form::ApplyFont()
{
    HFONT Next = CreateGdiFont(Owner.Font(), static_cast<int>(Dpi));
    if (MeasuringDc_ != nullptr)
        SelectObject(MeasuringDc_, Next);
    // The boxes let go of the old font before it goes; the form tells each of the new one next.
    for (HWND Child = GetWindow(Handle, GW_CHILD); Child != nullptr; Child = GetWindow(Child, GW_HWNDNEXT))
        SendMessageW(Child, WM_SETFONT, reinterpret_cast<WPARAM>(Next), FALSE);
    if (Font != nullptr)
        DeleteObject(Font);
    Font = Next;
    InvalidateRect(Handle, nullptr, FALSE);
}

HDC TWin32Form::MeasuringDc()
{
    if (MeasuringDc_ == nullptr) {
        MeasuringDc_ = CreateCompatibleDC(nullptr);
        SelectObject(MeasuringDc_, Font); // and each new font from ApplyFont on
    }
    return MeasuringDc_;
}

void TWin32Form::ApplyColor()
{
    if (FaceBrush != nullptr)
        DeleteObject(FaceBrush);
    FaceBrush = CreateSolidBrush(GdiColor(Owner.Color()));
    InvalidateRect(Handle, nullptr, FALSE);
}

void TWin32Form::ApplyBorderIcons()
{
    const DWORD Style = FormStyle(Owner.BorderIcons());
    if (static_cast<DWORD>(GetWindowLongPtrW(Handle, GWL_STYLE)) == Style)
        return;
    if (!Placed_) {
        SetWindowLongPtrW(Handle, GWL_STYLE, static_cast<LONG_PTR>(Style));
        return;
    }
    RECT Client{};
    GetClientRect(Handle, &Client);
    SetWindowLongPtrW(Handle, GWL_STYLE, static_cast<LONG_PTR>(Style));
    // The frame may change with the style; the client area keeps its size.
    const SIZE Outer = OuterSize(Handle, Client.right, Client.bottom, Dpi);
    SetWindowPos(Handle, nullptr, 0, 0, Outer.cx, Outer.cy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void TWin32Form::ApplyTabOrder(const std::vector<TEdit*>& Ordered)
{
    // The dialog manager tabs through child windows in their Z order.
    HWND After = HWND_TOP;
    for (TEdit* Box : Ordered) {
        SetWindowPos(Win32Handle(*Box), After, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        After = Win32Handle(*Box);
    }
}

TSize TWin32Form::ClientSize() const
{
    if (!Placed_)
        return HeldClient_;
    RECT Client{};
    GetClientRect(Handle, &Client);
    return {Unscaled(Client.right), Unscaled(Client.bottom)};
}

void TWin32Form::SetClientSize(std::int32_t Width, std::int32_t Height)
{
    if (!Placed_) {
        HeldClient_ = {Width, Height};
        return;
    }
    const SIZE Outer = OuterSize(Handle, Scaled(Width), Scaled(Height), Dpi);
    SetWindowPos(Handle, nullptr, 0, 0, Outer.cx, Outer.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool TWin32Form::Visible() const
{
    return IsWindowVisible(Handle) != FALSE;
}

void TWin32Form::Invalidate()
{
    InvalidateRect(Handle, nullptr, FALSE);
}

namespace {

// Where a window of the outer size Outer stands centred on the desktop.
POINT CentredOrigin(SIZE Outer)
{
    return {GetSystemMetrics(SM_XVIRTUALSCREEN) + (GetSystemMetrics(SM_CXVIRTUALSCREEN) - Outer.cx) / 2,
            GetSystemMetrics(SM_YVIRTUALSCREEN) + (GetSystemMetrics(SM_CYVIRTUALSCREEN) - Outer.cy) / 2};
}

} // namespace

void TWin32Form::CentreOnDesktop()
{
    if (!Placed_) {
        HeldCentre_ = true;
        return;
    }
    RECT Outer{};
    GetWindowRect(Handle, &Outer);
    const POINT At = CentredOrigin({Outer.right - Outer.left, Outer.bottom - Outer.top});
    SetWindowPos(Handle, nullptr, At.x, At.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TWin32Form::Place()
{
    const SIZE Outer = OuterSize(Handle, Scaled(HeldClient_.Width), Scaled(HeldClient_.Height), Dpi);
    RECT Now{};
    GetWindowRect(Handle, &Now);
    const POINT At = HeldCentre_ ? CentredOrigin(Outer) : POINT{Now.left, Now.top};
    Placed_ = true;
    SetWindowPos(Handle, nullptr, At.x, At.y, Outer.cx, Outer.cy, SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void TWin32Form::DescriptionChanged()
{
    // The window's object reads it from Owner (Win32Accessible.cpp).
    if (Handle != nullptr)
        NotifyWinEvent(EVENT_OBJECT_DESCRIPTIONCHANGE, Handle, OBJID_CLIENT, CHILDID_SELF);
}

void TWin32Form::Show()
{
    if (!Placed_)
        Place();
    ShowWindow(Handle, SW_SHOWNORMAL);
    UpdateWindow(Handle);
    // The taskbar entry comes after the window's first frame: nobody waits for it.
    ShowApplicationWindow();
}

void TWin32Form::PaintLabels(HDC Dc)
{
    const HGDIOBJ Old = SelectObject(Dc, Font);
    SetBkMode(Dc, TRANSPARENT);
    SetTextColor(Dc, GdiColor(Owner.Font().Color));
    for (TLabel* Label : Owner.ControlsOf<TLabel>())
        static_cast<TWin32Label&>(Label->Peer()).Draw(Dc, DeviceRect(Label->Bounds()));
    SelectObject(Dc, Old);
}

LRESULT TWin32Form::AccessibleObject(WPARAM W, LPARAM L)
{
    // The id comes as a 32-bit value in a wider parameter.
    if (static_cast<DWORD>(L) != static_cast<DWORD>(OBJID_CLIENT) || Owner.ControlsOf<TPictureArea>().empty())
        return DefWindowProcW(Handle, WM_GETOBJECT, W, L);
    if (Accessible == nullptr)
        Accessible = new TFormAccessible(*this);
    NeedCom();
    return LresultFromObject(__uuidof(IAccessible), W, static_cast<IAccessible*>(Accessible));
}

void TWin32Form::PaintTo(HDC Dc)
{
    RECT Client{};
    GetClientRect(Handle, &Client);
    const int Width = Client.right, Height = Client.bottom;
    HDC Target = Dc;
    HDC Memory = nullptr;
    HBITMAP Bitmap = nullptr;
    HGDIOBJ OldBitmap = nullptr;
    if (Owner.DoubleBuffered() && Painted_ && Width > 0 && Height > 0) {
        Memory = CreateCompatibleDC(Dc);
        Bitmap = CreateCompatibleBitmap(Dc, Width, Height);
        if (Memory != nullptr && Bitmap != nullptr) {
            OldBitmap = SelectObject(Memory, Bitmap);
            Target = Memory;
        }
    }
    FillRect(Target, &Client, FaceBrush);
    Canvas_.Begin(Target, Font, GdiColor(Owner.Font().Color), Dpi / 96.0);
    backend::FormEvents::Paint(Owner, Canvas_);
    Canvas_.End();
    PaintLabels(Target);
    if (Target == Memory)
        BitBlt(Dc, 0, 0, Width, Height, Memory, 0, 0, SRCCOPY);
    if (OldBitmap != nullptr)
        SelectObject(Memory, OldBitmap);
    if (Bitmap != nullptr)
        DeleteObject(Bitmap);
    if (Memory != nullptr)
        DeleteDC(Memory);
}

LRESULT CALLBACK TWin32Form::WindowProc(HWND Window, UINT Message, WPARAM W, LPARAM L)
{
    if (Message == WM_NCCREATE) {
        auto* Self = static_cast<TWin32Form*>(reinterpret_cast<CREATESTRUCTW*>(L)->lpCreateParams);
        Self->Handle = Window;
        SetWindowLongPtrW(Window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(Self));
    }
    auto* Self = reinterpret_cast<TWin32Form*>(GetWindowLongPtrW(Window, GWLP_USERDATA));
    return Self != nullptr ? Self->HandleMessage(Message, W, L) : DefWindowProcW(Window, Message, W, L);
}

LRESULT TWin32Form::HandleMessage(UINT Message, WPARAM W, LPARAM L)
{
    switch (Message) {
    case WM_ERASEBKGND:
        return 1; // the paint fills the face itself, off-screen
    case WM_PAINT: {
        PAINTSTRUCT Ps;
        PaintTo(BeginPaint(Handle, &Ps));
        EndPaint(Handle, &Ps);
        Painted_ = true;
        return 0;
    }
    case WM_PRINTCLIENT:
        // A picture of the window asked for (a thumbnail): as it is painted.
        PaintTo(reinterpret_cast<HDC>(W));
        return 0;
    case WM_SIZE: {
        // Only a change of the client size is a resize: the window manager of
        // a desktop under Wine confirms the size of a window it has just shown.
        const SIZE Client{LOWORD(L), HIWORD(L)};
        if (W != SIZE_MINIMIZED && (Client.cx != LastClientSize.cx || Client.cy != LastClientSize.cy)) {
            LastClientSize = Client;
            backend::FormEvents::Resized(Owner);
        }
        return 0;
    }
    case WM_GETMINMAXINFO: {
        // The client sizes the form allows, scaled, in this window's frame.
        auto* Limits = reinterpret_cast<MINMAXINFO*>(L);
        const TSize Least = Owner.MinClientSize(), Most = Owner.MaxClientSize();
        const SIZE LeastOuter = OuterSize(Handle, Scaled(Least.Width), Scaled(Least.Height), Dpi);
        const SIZE MostOuter = OuterSize(Handle, Scaled(Most.Width), Scaled(Most.Height), Dpi);
        if (Least.Width > 0)
            Limits->ptMinTrackSize.x = LeastOuter.cx;
        if (Least.Height > 0)
            Limits->ptMinTrackSize.y = LeastOuter.cy;
        if (Most.Width > 0)
            Limits->ptMaxTrackSize.x = MostOuter.cx;
        if (Most.Height > 0)
            Limits->ptMaxTrackSize.y = MostOuter.cy;
        return 0;
    }
    case WM_DPICHANGED:
        // Moved to a monitor of another scale: the same window, drawn for it.
        DpiChanged(HIWORD(W), *reinterpret_cast<const RECT*>(L));
        return 0;
    case WM_NCHITTEST:
        return backend::FormEvents::HitTest(Owner, {GET_X_LPARAM(L), GET_Y_LPARAM(L)},
                                            static_cast<std::int32_t>(DefWindowProcW(Handle, Message, W, L)));
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
        for (TEdit* Box : Owner.ControlsOf<TEdit>()) {
            if (Win32Handle(*Box) == reinterpret_cast<HWND>(L)) {
                const HDC Dc = reinterpret_cast<HDC>(W);
                SetTextColor(Dc, GdiColor(Owner.Font().Color));
                SetBkColor(Dc, GdiColor(Box->Color()));
                return reinterpret_cast<LRESULT>(static_cast<TWin32Edit&>(Box->Peer()).ColorBrush);
            }
        }
        break;
    case WM_ACTIVATE:
        if (LOWORD(W) == WA_INACTIVE) {
            const HWND Focus = GetFocus();
            if (Focus != nullptr && GetParent(Focus) == Handle)
                LastFocus = Focus;
        } else {
            // The focus goes back where it was, else to the first box in tab order.
            HWND Next = LastFocus;
            if (Next == nullptr || !IsWindow(Next))
                Next = GetNextDlgTabItem(Handle, nullptr, FALSE);
            if (Next != nullptr)
                ::SetFocus(Next);
            return 0;
        }
        break;
    case WM_GETOBJECT:
        return AccessibleObject(W, L);
    case WM_SYSCOMMAND:
        // Minimised (the keyboard can do it without a button): the taskbar entry is.
        if ((W & 0xFFF0) == SC_MINIMIZE && ApplicationWindow() != nullptr) {
            SendMessageW(ApplicationWindow(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
            return 0;
        }
        break;
    case WM_CLOSE:
        // Through the loop like any other termination request; the application
        // object destroys the window.
        backend::FormEvents::CloseRequested(Owner);
        return 0;
    default:
        break;
    }
    return DefWindowProcW(Handle, Message, W, L);
}

bool TWin32Form::PreviewKey(MSG& Message)
{
    if (Message.hwnd != Handle && GetParent(Message.hwnd) != Handle)
        return false;
    const auto Key = static_cast<std::uint16_t>(Message.wParam);
    const std::uint16_t After = backend::FormEvents::KeyDown(Owner, Key, KeyShift());
    if (Key != 0 && After == 0)
        return true;
    Message.wParam = After;
    return false;
}

bool PreviewKey(MSG& Message)
{
    TForm* Main = MainForm();
    if (Main == nullptr || (Message.message != WM_KEYDOWN && Message.message != WM_SYSKEYDOWN))
        return false;
    return Win32Form(*Main).PreviewKey(Message);
}
