// TLabel drawn on the window's face, TEdit over the system's EDIT control,
// TPictureArea as a child element of the form's accessible object.

#include "Application.h"
#include "Controls.h"
#include "Form.h"
#include "Win32Accessible.h"
#include "Win32Backend.h"

#include <commctrl.h>

namespace {

constexpr UINT_PTR FirstControlId = 100;

} // namespace

UINT TLabel::Impl::Format() const
{
    UINT Flags = DT_EXPANDTABS;
    if (Owner.WordWrap())
        Flags |= DT_WORDBREAK;
    if (Owner.Alignment() == taRightJustify)
        Flags |= DT_RIGHT;
    else if (Owner.Alignment() == taCenter)
        Flags |= DT_CENTER;
    return Flags;
}

void TLabel::Impl::Draw(HDC Dc) const
{
    const TBounds& B = Owner.Bounds();
    RECT Box{B.Left, B.Top, B.Left + B.Width, B.Top + B.Height};
    const std::wstring Text = Wide(Owner.Caption());
    DrawTextW(Dc, Text.c_str(), static_cast<int>(Text.size()), &Box, Format());
}

SIZE TLabel::Impl::TextSize() const
{
    HWND Window = Win32Handle(Owner.Owner());
    HDC Dc = GetDC(Window);
    const HGDIOBJ Old = SelectObject(Dc, Owner.Owner().Backend().Font);
    RECT Box{0, 0, 0, 0};
    const std::wstring Text = Wide(Owner.Caption());
    DrawTextW(Dc, Text.c_str(), static_cast<int>(Text.size()), &Box, DT_CALCRECT | DT_EXPANDTABS);
    SelectObject(Dc, Old);
    ReleaseDC(Window, Dc);
    return {Box.right - Box.left, Box.bottom - Box.top};
}

TLabel::TLabel(TForm* Owner) : TControl(Owner), Impl_(std::make_unique<Impl>(*this)) {}

TLabel::~TLabel() = default;

void TLabel::ApplyBounds()
{
    InvalidateRect(Win32Handle(Owner()), nullptr, FALSE);
}

void TLabel::ParentChanged()
{
    Changed();
}

void TLabel::Changed()
{
    if (AutoSize_) {
        const SIZE Text = Impl_->TextSize();
        const TBounds B = Bounds();
        if (Text.cx != B.Width || Text.cy != B.Height) {
            SetBounds(B.Left, B.Top, Text.cx, Text.cy);
            return;
        }
    }
    InvalidateRect(Win32Handle(Owner()), nullptr, FALSE);
}

TEdit::Impl::Impl(TEdit& Box, TForm& Form) : Owner(Box)
{
    const HWND Parent = Win32Handle(Form);
    const auto Id = FirstControlId + Form.Controls().size();
    Handle = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL,
                             0, 0, 0, 0, Parent, reinterpret_cast<HMENU>(Id), GetModuleHandleW(nullptr), nullptr);
    SetWindowLongPtrW(Handle, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SystemProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(Handle, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Impl::WindowProc)));
    SendMessageW(Handle, WM_SETFONT, reinterpret_cast<WPARAM>(Form.Backend().Font), FALSE);
}

TEdit::Impl::~Impl()
{
    if (Handle != nullptr) {
        SetWindowLongPtrW(Handle, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(SystemProc));
        DestroyWindow(Handle);
    }
    if (ColorBrush != nullptr)
        DeleteObject(ColorBrush);
}

LRESULT CALLBACK TEdit::Impl::WindowProc(HWND Window, UINT Message, WPARAM W, LPARAM L)
{
    auto* Self = reinterpret_cast<Impl*>(GetWindowLongPtrW(Window, GWLP_USERDATA));
    switch (Message) {
    case WM_LBUTTONDOWN: {
        // A press places the caret; only entering by keyboard or on activation selects all.
        Self->MouseEntering = true;
        const LRESULT Result = CallWindowProcW(Self->SystemProc, Window, Message, W, L);
        Self->MouseEntering = false;
        return Result;
    }
    case WM_SETFOCUS: {
        const LRESULT Result = CallWindowProcW(Self->SystemProc, Window, Message, W, L);
        if (Self->Owner.AutoSelect() && !Self->MouseEntering)
            SendMessageW(Window, EM_SETSEL, 0, -1);
        return Result;
    }
    default:
        return CallWindowProcW(Self->SystemProc, Window, Message, W, L);
    }
}

TEdit::TEdit(TForm* Owner) : TControl(Owner), Impl_(std::make_unique<Impl>(*this, *Owner))
{
    SetColor(Color_);
}

TEdit::~TEdit() = default;

void TEdit::ApplyBounds()
{
    const TBounds& B = Bounds();
    MoveWindow(Impl_->Handle, B.Left, B.Top, B.Width, B.Height, TRUE);
}

void TEdit::ParentChanged()
{
    SendMessageW(Impl_->Handle, WM_SETFONT, reinterpret_cast<WPARAM>(Owner().Backend().Font), TRUE);
    SetColor(Color_);
}

std::string TEdit::Text() const
{
    const int Length = GetWindowTextLengthW(Impl_->Handle);
    std::wstring Text(static_cast<std::size_t>(Length) + 1, L'\0');
    GetWindowTextW(Impl_->Handle, Text.data(), Length + 1);
    Text.resize(static_cast<std::size_t>(Length));
    return Narrow(Text);
}

void TEdit::SetText(const std::string& Text)
{
    // WM_SETTEXT is not held to the typing limit: the whole text is shown.
    SetWindowTextW(Impl_->Handle, Wide(Text).c_str());
}

void TEdit::SetReadOnly(bool On)
{
    ReadOnly_ = On;
    SendMessageW(Impl_->Handle, EM_SETREADONLY, On ? TRUE : FALSE, 0);
}

void TEdit::SetMaxLength(std::int32_t Length)
{
    MaxLength_ = Length;
    SendMessageW(Impl_->Handle, EM_SETLIMITTEXT, Length > 0 ? static_cast<WPARAM>(Length) : 0, 0);
}

void TEdit::SetColor(TColor Color)
{
    Color_ = Color;
    if (Impl_->ColorBrush != nullptr)
        DeleteObject(Impl_->ColorBrush);
    Impl_->ColorBrush = CreateSolidBrush(GdiColor(Color));
    InvalidateRect(Impl_->Handle, nullptr, TRUE);
}

void TEdit::SetTabOrder(std::int32_t Order)
{
    TabOrder_ = Order;
    Owner().Backend().ApplyTabOrder();
}

std::int32_t TEdit::SelStart() const
{
    DWORD Start = 0, End = 0;
    SendMessageW(Impl_->Handle, EM_GETSEL, reinterpret_cast<WPARAM>(&Start), reinterpret_cast<LPARAM>(&End));
    return static_cast<std::int32_t>(Start);
}

std::int32_t TEdit::SelLength() const
{
    DWORD Start = 0, End = 0;
    SendMessageW(Impl_->Handle, EM_GETSEL, reinterpret_cast<WPARAM>(&Start), reinterpret_cast<LPARAM>(&End));
    return static_cast<std::int32_t>(End - Start);
}

void TEdit::SetSelLength(std::int32_t Length)
{
    const std::int32_t Start = SelStart();
    SendMessageW(Impl_->Handle, EM_SETSEL, static_cast<WPARAM>(Start), Start + (Length > 0 ? Length : 0));
    SendMessageW(Impl_->Handle, EM_SCROLLCARET, 0, 0);
}

bool TEdit::Focused() const
{
    return GetFocus() == Impl_->Handle;
}

void TEdit::SetFocus()
{
    ::SetFocus(Impl_->Handle);
}

TPictureArea::TPictureArea(TForm* Owner) : TControl(Owner), Impl_(std::make_unique<Impl>(*this)) {}

TPictureArea::~TPictureArea() = default;

void TPictureArea::ApplyBounds()
{
    NotifyWinEvent(EVENT_OBJECT_LOCATIONCHANGE, Win32Handle(Owner()), OBJID_CLIENT, AccessibleChildId(*this));
}

// Nothing to paint: the form draws the picture. A screen reader hears of a
// change and asks again.
void TPictureArea::NameChanged()
{
    NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, Win32Handle(Owner()), OBJID_CLIENT, AccessibleChildId(*this));
}

void TPictureArea::DescriptionChanged()
{
    NotifyWinEvent(EVENT_OBJECT_DESCRIPTIONCHANGE, Win32Handle(Owner()), OBJID_CLIENT, AccessibleChildId(*this));
}
