// TForm over a Win32 top-level window: messages to handlers, properties to
// window styles, and every paint composed in a memory bitmap.

#include "Application.h"
#include "Controls.h"
#include "Form.h"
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
    Class.lpfnWndProc = TForm::Impl::WindowProc;
    Class.hInstance = Instance();
    Class.hIcon = static_cast<HICON>(LoadImageW(Instance(), L"MAINICON", IMAGE_ICON, GetSystemMetrics(SM_CXICON),
                                                GetSystemMetrics(SM_CYICON), LR_DEFAULTCOLOR));
    Class.hIconSm = static_cast<HICON>(LoadImageW(Instance(), L"MAINICON", IMAGE_ICON,
                                                  GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON),
                                                  LR_DEFAULTCOLOR));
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

// The outer size that gives a client area of Width x Height with Window's frame.
SIZE OuterSize(HWND Window, int Width, int Height)
{
    RECT Frame{0, 0, Width, Height};
    AdjustWindowRectEx(&Frame, static_cast<DWORD>(GetWindowLongPtrW(Window, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongPtrW(Window, GWL_EXSTYLE)));
    return {Frame.right - Frame.left, Frame.bottom - Frame.top};
}

std::vector<TEdit*> Boxes(TForm& Form)
{
    std::vector<TEdit*> Result;
    for (const auto& Control : Form.Controls())
        if (auto* Box = dynamic_cast<TEdit*>(Control.get()))
            Result.push_back(Box);
    return Result;
}

TShiftState KeyShift()
{
    return (GetKeyState(VK_SHIFT) < 0 ? ssShift : 0u) | (GetKeyState(VK_MENU) < 0 ? ssAlt : 0u) |
           (GetKeyState(VK_CONTROL) < 0 ? ssCtrl : 0u);
}

} // namespace

TForm::Impl::Impl(TForm& Form, const char* ClassName) : Owner(Form)
{
    const std::wstring Name = Wide(ClassName);
    RegisterFormClass(Name);
    Handle = CreateWindowExW(0, Name.c_str(), L"", FormStyle(Form.BorderIcons()), CW_USEDEFAULT, CW_USEDEFAULT,
                             CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, Instance(), this);
}

TForm::Impl::~Impl()
{
    if (Accessible != nullptr) {
        Accessible->Disconnect();
        Accessible->Release();
    }
    if (Handle != nullptr) {
        SetWindowLongPtrW(Handle, GWLP_USERDATA, 0);
        DestroyWindow(Handle);
    }
    if (Font != nullptr)
        DeleteObject(Font);
    if (FaceBrush != nullptr)
        DeleteObject(FaceBrush);
}

HFONT CreateGdiFont(const TFont& Face)
{
    return CreateFontW(Face.Height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, Wide(Face.Name).c_str());
}

void TForm::Impl::ApplyFont()
{
    HFONT Next = CreateGdiFont(Owner.Font());
    for (TEdit* Box : Boxes(Owner))
        SendMessageW(Win32Handle(*Box), WM_SETFONT, reinterpret_cast<WPARAM>(Next), TRUE);
    if (Font != nullptr)
        DeleteObject(Font);
    Font = Next;
    InvalidateRect(Handle, nullptr, FALSE);
}

void TForm::Impl::ApplyColor()
{
    if (FaceBrush != nullptr)
        DeleteObject(FaceBrush);
    FaceBrush = CreateSolidBrush(GdiColor(Owner.Color()));
    InvalidateRect(Handle, nullptr, FALSE);
}

void TForm::Impl::ApplyStyle()
{
    RECT Client{};
    GetClientRect(Handle, &Client);
    SetWindowLongPtrW(Handle, GWL_STYLE, static_cast<LONG_PTR>(FormStyle(Owner.BorderIcons())));
    // The frame may change with the style; the client area keeps its size.
    const SIZE Outer = OuterSize(Handle, Client.right, Client.bottom);
    SetWindowPos(Handle, nullptr, 0, 0, Outer.cx, Outer.cy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void TForm::Impl::ApplyTabOrder()
{
    std::vector<TEdit*> Ordered = Boxes(Owner);
    std::stable_sort(Ordered.begin(), Ordered.end(),
                     [](TEdit* A, TEdit* B) { return A->TabOrder() < B->TabOrder(); });
    // The dialog manager tabs through child windows in their Z order.
    HWND After = HWND_TOP;
    for (TEdit* Box : Ordered) {
        SetWindowPos(Win32Handle(*Box), After, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        After = Win32Handle(*Box);
    }
}

void TForm::Impl::PaintLabels(HDC Dc)
{
    const HGDIOBJ Old = SelectObject(Dc, Font);
    SetBkMode(Dc, TRANSPARENT);
    SetTextColor(Dc, GdiColor(Owner.Font().Color));
    for (const auto& Control : Owner.Controls())
        if (auto* Label = dynamic_cast<TLabel*>(Control.get()))
            Label->Backend().Draw(Dc);
    SelectObject(Dc, Old);
}

LRESULT TForm::Impl::AccessibleObject(WPARAM W, LPARAM L)
{
    // The id comes as a 32-bit value in a wider parameter.
    if (static_cast<DWORD>(L) != static_cast<DWORD>(OBJID_CLIENT) || PictureAreas(Owner).empty())
        return DefWindowProcW(Handle, WM_GETOBJECT, W, L);
    if (Accessible == nullptr)
        Accessible = new TFormAccessible(*this);
    return LresultFromObject(__uuidof(IAccessible), W, static_cast<IAccessible*>(Accessible));
}

void TForm::Impl::Paint()
{
    PAINTSTRUCT Ps;
    const HDC Dc = BeginPaint(Handle, &Ps);
    RECT Client{};
    GetClientRect(Handle, &Client);
    const int Width = Client.right, Height = Client.bottom;
    HDC Target = Dc;
    HDC Memory = nullptr;
    HBITMAP Bitmap = nullptr;
    HGDIOBJ OldBitmap = nullptr;
    if (Owner.DoubleBuffered() && Width > 0 && Height > 0) {
        Memory = CreateCompatibleDC(Dc);
        Bitmap = CreateCompatibleBitmap(Dc, Width, Height);
        if (Memory != nullptr && Bitmap != nullptr) {
            OldBitmap = SelectObject(Memory, Bitmap);
            Target = Memory;
        }
    }
    FillRect(Target, &Client, FaceBrush);
    Canvas.Begin(Target, Font, GdiColor(Owner.Font().Color));
    Application.Call([this] { Owner.FormPaint(); });
    Canvas.End();
    PaintLabels(Target);
    if (Target == Memory)
        BitBlt(Dc, 0, 0, Width, Height, Memory, 0, 0, SRCCOPY);
    if (OldBitmap != nullptr)
        SelectObject(Memory, OldBitmap);
    if (Bitmap != nullptr)
        DeleteObject(Bitmap);
    if (Memory != nullptr)
        DeleteDC(Memory);
    EndPaint(Handle, &Ps);
}

LRESULT CALLBACK TForm::Impl::WindowProc(HWND Window, UINT Message, WPARAM W, LPARAM L)
{
    if (Message == WM_NCCREATE) {
        auto* Self = static_cast<Impl*>(reinterpret_cast<CREATESTRUCTW*>(L)->lpCreateParams);
        Self->Handle = Window;
        SetWindowLongPtrW(Window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(Self));
    }
    auto* Self = reinterpret_cast<Impl*>(GetWindowLongPtrW(Window, GWLP_USERDATA));
    return Self != nullptr ? Self->Handle_(Message, W, L) : DefWindowProcW(Window, Message, W, L);
}

LRESULT TForm::Impl::Handle_(UINT Message, WPARAM W, LPARAM L)
{
    switch (Message) {
    case WM_ERASEBKGND:
        return 1; // the paint fills the face itself, off-screen
    case WM_PAINT:
        Paint();
        return 0;
    case WM_SIZE: {
        // Only a change of the client size is a resize: the window manager of
        // a desktop under Wine confirms the size of a window it has just shown.
        const SIZE Client{LOWORD(L), HIWORD(L)};
        if (W != SIZE_MINIMIZED && (Client.cx != ClientSize.cx || Client.cy != ClientSize.cy)) {
            ClientSize = Client;
            Owner.LayOutControls();
            Application.Call([this] { Owner.FormResize(); });
        }
        return 0;
    }
    case WM_GETMINMAXINFO: {
        auto* Limits = reinterpret_cast<MINMAXINFO*>(L);
        const TSizeConstraints& C = Owner.Constraints();
        if (C.MinWidth > 0)
            Limits->ptMinTrackSize.x = C.MinWidth;
        if (C.MinHeight > 0)
            Limits->ptMinTrackSize.y = C.MinHeight;
        if (C.MaxWidth > 0)
            Limits->ptMaxTrackSize.x = C.MaxWidth;
        if (C.MaxHeight > 0)
            Limits->ptMaxTrackSize.y = C.MaxHeight;
        return 0;
    }
    case WM_NCHITTEST: {
        TWMNCHitTest Hit{{GET_X_LPARAM(L), GET_Y_LPARAM(L)},
                         static_cast<std::int32_t>(DefWindowProcW(Handle, Message, W, L))};
        Application.Call([&] { Owner.WMNCHitTest(Hit); });
        return Hit.Result;
    }
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
        for (TEdit* Box : Boxes(Owner)) {
            if (Win32Handle(*Box) == reinterpret_cast<HWND>(L)) {
                const HDC Dc = reinterpret_cast<HDC>(W);
                SetTextColor(Dc, GdiColor(Owner.Font().Color));
                SetBkColor(Dc, GdiColor(Box->Color()));
                return reinterpret_cast<LRESULT>(Box->Backend().ColorBrush);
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
                SetFocus(Next);
            return 0;
        }
        break;
    case WM_GETOBJECT:
        return AccessibleObject(W, L);
    case WM_CLOSE:
        // Closing the main window ends the program, through the loop like any
        // other termination request; the application object destroys the window.
        Application.Terminate();
        return 0;
    default:
        break;
    }
    return DefWindowProcW(Handle, Message, W, L);
}

bool TForm::Impl::PreviewKey(MSG& Message)
{
    if (!Owner.KeyPreview() || (Message.hwnd != Handle && GetParent(Message.hwnd) != Handle))
        return false;
    auto Key = static_cast<std::uint16_t>(Message.wParam);
    const std::uint16_t Before = Key;
    Application.Call([&] { Owner.FormKeyDown(Key, KeyShift()); });
    if (Before != 0 && Key == 0)
        return true;
    Message.wParam = Key;
    return false;
}

bool PreviewKey(MSG& Message)
{
    TForm* Main = Application.MainForm();
    if (Main == nullptr || (Message.message != WM_KEYDOWN && Message.message != WM_SYSKEYDOWN))
        return false;
    return Main->Backend().PreviewKey(Message);
}

TForm::TForm(const char* ClassName) : Impl_(std::make_unique<Impl>(*this, ClassName))
{
    Impl_->ApplyColor();
    Impl_->ApplyFont();
}

TForm::~TForm()
{
    // The boxes are child windows of the window's: they go first.
    Controls_.clear();
}

std::string TForm::Caption() const
{
    const int Length = GetWindowTextLengthW(Impl_->Handle);
    std::wstring Text(static_cast<std::size_t>(Length) + 1, L'\0');
    GetWindowTextW(Impl_->Handle, Text.data(), Length + 1);
    Text.resize(static_cast<std::size_t>(Length));
    return Narrow(Text);
}

void TForm::SetCaption(const std::string& Text)
{
    SetWindowTextW(Impl_->Handle, Wide(Text).c_str());
}

std::int32_t TForm::ClientWidth() const
{
    RECT Client{};
    GetClientRect(Impl_->Handle, &Client);
    return Client.right;
}

std::int32_t TForm::ClientHeight() const
{
    RECT Client{};
    GetClientRect(Impl_->Handle, &Client);
    return Client.bottom;
}

void TForm::SetClientSize(std::int32_t Width, std::int32_t Height)
{
    const SIZE Outer = OuterSize(Impl_->Handle, Width, Height);
    SetWindowPos(Impl_->Handle, nullptr, 0, 0, Outer.cx, Outer.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm::SetColor(TColor Color)
{
    Color_ = Color;
    Impl_->ApplyColor();
}

void TForm::SetFont(const TFont& Font)
{
    Font_ = Font;
    Impl_->ApplyFont();
    for (const auto& Control : Controls_)
        Control->ParentChanged();
}

void TForm::SetBorderIcons(TBorderIcons Icons)
{
    BorderIcons_ = Icons;
    Impl_->ApplyStyle();
}

void TForm::SetConstraints(const TSizeConstraints& Limits)
{
    Constraints_ = Limits;
}

void TForm::SetDoubleBuffered(bool On)
{
    DoubleBuffered_ = On;
}

bool TForm::Visible() const
{
    return IsWindowVisible(Impl_->Handle) != FALSE;
}

void TForm::Invalidate()
{
    InvalidateRect(Impl_->Handle, nullptr, FALSE);
}

kibu::Canvas& TForm::Canvas()
{
    return Impl_->Canvas;
}

void TForm::Show()
{
    Impl_->ApplyTabOrder();
    Application.Call([this] { FormShow(); });
    const HWND Window = Impl_->Handle;
    if (Position_ == poDesktopCenter) {
        RECT Outer{};
        GetWindowRect(Window, &Outer);
        const int Width = Outer.right - Outer.left, Height = Outer.bottom - Outer.top;
        const int Left = GetSystemMetrics(SM_XVIRTUALSCREEN) + (GetSystemMetrics(SM_CXVIRTUALSCREEN) - Width) / 2;
        const int Top = GetSystemMetrics(SM_YVIRTUALSCREEN) + (GetSystemMetrics(SM_CYVIRTUALSCREEN) - Height) / 2;
        SetWindowPos(Window, nullptr, Left, Top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    ShowWindow(Window, SW_SHOWNORMAL);
    UpdateWindow(Window);
}
