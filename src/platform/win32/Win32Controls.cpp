// The controls' windows: a label drawn on the form's face, an edit box over
// the system's EDIT control, a picture area as a child element of the form's
// accessible object.

#include "Win32Accessible.h"
#include "Win32Backend.h"

#include <commctrl.h>

namespace {

// Ties labels, edit boxes and picture areas to the form's window. Only the edit box has a window
// of its own; a label just invalidates the form's face, whose paint then calls Draw, and a picture
// area just raises accessibility events on the form's window. The edit box replaces the system
// control's window procedure: its messages pass through WindowProc, which finds the object in the
// window's user data and hands on to the saved procedure. The Apply methods read the current
// property from Owner and push it to the window.
constexpr UINT_PTR FirstControlId = 100;

HWND FaceOf(TControl& Control)
{
    return Win32Handle(Control.Owner());
}

} // namespace

// Alignments other than taRightJustify add no flag and so draw from the left, since DT_LEFT is
// zero.
UINT TWin32Label::Format() const
{
    UINT Flags = DT_EXPANDTABS;
    if (Owner.WordWrap())
        Flags |= DT_WORDBREAK;
    if (Owner.Alignment() == taRightJustify)
        Flags |= DT_RIGHT;
    return Flags;
}

void TWin32Label::Draw(HDC Dc, RECT Box) const
{
    const std::wstring Text = Wide(Owner.Caption());
    // Font, text colour and transparent background are already set in Dc by the form's
    // PaintLabels.
    DrawTextW(Dc, Text.c_str(), static_cast<int>(Text.size()), &Box, Format());
}

TSize TWin32Label::TextSize() const
{
    TWin32Form& Form = Win32Form(Owner.Owner());
    RECT Box{0, 0, 0, 0};
    const std::wstring Text = Wide(Owner.Caption());
    // Measured without DT_WORDBREAK, so the width is that of the longest unwrapped line even when
    // the label wraps.
    DrawTextW(Form.MeasuringDc(), Text.c_str(), static_cast<int>(Text.size()), &Box, DT_CALCRECT | DT_EXPANDTABS);
    // In logical pixels, rounded up: the text is never cut.
    const int Dpi = static_cast<int>(Form.Dpi);
    // At 144 dpi, 101 device pixels give (9696 + 143) / 144 = 68, where plain division would give
    // 67.
    const auto Logical = [Dpi](int Device) { return (Device * 96 + Dpi - 1) / Dpi; };
    return {Logical(Box.right - Box.left), Logical(Box.bottom - Box.top)};
}

void TWin32Label::ApplyBounds()
{
    // The whole face is invalidated, so the label's former place is repainted too.
    InvalidateRect(FaceOf(Owner), nullptr, FALSE);
}

void TWin32Label::ApplyText()
{
    InvalidateRect(FaceOf(Owner), nullptr, FALSE);
}

TWin32Edit::TWin32Edit(TEdit& Box) : Owner(Box)
{
    const HWND Parent = FaceOf(Box);
    const auto Id = FirstControlId + Box.Owner().Controls().size();
    Handle = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL,
                             0, 0, 0, 0, Parent, reinterpret_cast<HMENU>(Id), GetModuleHandleW(nullptr), nullptr);
    // Must come before the procedure is swapped: WindowProc uses this pointer without a null
    // check.
    SetWindowLongPtrW(Handle, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SystemProc_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(Handle, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TWin32Edit::WindowProc)));
}

TWin32Edit::~TWin32Edit()
{
    if (Accessible != nullptr) {
        // Release gives up only this box's reference; a screen reader may hold others, so the
        // object is disconnected first.
        Accessible->Disconnect();
        Accessible->Release();
    }
    if (Handle != nullptr) {
        // With the system procedure back in place, messages sent during DestroyWindow no longer
        // reach this object.
        SetWindowLongPtrW(Handle, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(SystemProc_));
        DestroyWindow(Handle);
    }
    if (ColorBrush != nullptr)
        DeleteObject(ColorBrush);
}

LRESULT CALLBACK TWin32Edit::WindowProc(HWND Window, UINT Message, WPARAM W, LPARAM L)
{
    auto* Self = reinterpret_cast<TWin32Edit*>(GetWindowLongPtrW(Window, GWLP_USERDATA));
    switch (Message) {
    case WM_LBUTTONDOWN: {
        // A press places the caret; only entering by keyboard or on activation selects all.
        Self->MouseEntering_ = true;
        // The control takes the focus inside this call, so WM_SETFOCUS arrives nested while the
        // flag is still set.
        const LRESULT Result = CallWindowProcW(Self->SystemProc_, Window, Message, W, L);
        Self->MouseEntering_ = false;
        return Result;
    }
    case WM_SETFOCUS: {
        const LRESULT Result = CallWindowProcW(Self->SystemProc_, Window, Message, W, L);
        if (Self->Owner.AutoSelect() && !Self->MouseEntering_)
            SendMessageW(Window, EM_SETSEL, 0, -1);
        return Result;
    }
    case WM_GETOBJECT:
        // The id comes as a 32-bit value in a wider parameter.
        if (static_cast<DWORD>(L) == static_cast<DWORD>(OBJID_CLIENT)) {
            // Made on the first request and kept for later ones until the destructor.
            if (Self->Accessible == nullptr)
                Self->Accessible = new TEditAccessible(*Self);
            NeedCom();
            return LresultFromObject(__uuidof(IAccessible), W, static_cast<IAccessible*>(Self->Accessible));
        }
        return CallWindowProcW(Self->SystemProc_, Window, Message, W, L);
    default:
        return CallWindowProcW(Self->SystemProc_, Window, Message, W, L);
    }
}

void TWin32Edit::ApplyBounds()
{
    // Edges are scaled, not the width: at 144 dpi, 11 to 22 becomes 17 to 33, so neighbours
    // sharing a logical edge still meet.
    const RECT R = Win32Form(Owner.Owner()).DeviceRect(Owner.Bounds());
    MoveWindow(Handle, R.left, R.top, R.right - R.left, R.bottom - R.top, TRUE);
}

void TWin32Edit::ApplyFont()
{
    // The form owns the font; the control only borrows the handle.
    SendMessageW(Handle, WM_SETFONT, reinterpret_cast<WPARAM>(Win32Form(Owner.Owner()).Font), TRUE);
}

void TWin32Edit::ApplyColor()
{
    if (ColorBrush != nullptr)
        DeleteObject(ColorBrush);
    // The form returns this brush when the control asks for its colours.
    ColorBrush = CreateSolidBrush(GdiColor(Owner.Color()));
    InvalidateRect(Handle, nullptr, TRUE);
}

void TWin32Edit::ApplyReadOnly()
{
    SendMessageW(Handle, EM_SETREADONLY, Owner.ReadOnly() ? TRUE : FALSE, 0);
}

void TWin32Edit::ApplyMaxLength()
{
    const std::int32_t Length = Owner.MaxLength();
    // Zero or less is sent as 0, which the control takes as its largest limit.
    SendMessageW(Handle, EM_SETLIMITTEXT, Length > 0 ? static_cast<WPARAM>(Length) : 0, 0);
}

std::string TWin32Edit::Text() const
{
    const int Length = GetWindowTextLengthW(Handle);
    // One more for the terminating zero: "abc" needs 4 characters, then shrinks back to 3.
    std::wstring Text(static_cast<std::size_t>(Length) + 1, L'\0');
    GetWindowTextW(Handle, Text.data(), Length + 1);
    Text.resize(static_cast<std::size_t>(Length));
    return Narrow(Text);
}

void TWin32Edit::SetText(const std::string& Text)
{
    // WM_SETTEXT is not held to the typing limit: the whole text is shown.
    SetWindowTextW(Handle, Wide(Text).c_str());
}

std::int32_t TWin32Edit::SelStart() const
{
    // Positions count UTF-16 units, not bytes of the string from Text.
    DWORD Start = 0, End = 0;
    SendMessageW(Handle, EM_GETSEL, reinterpret_cast<WPARAM>(&Start), reinterpret_cast<LPARAM>(&End));
    return static_cast<std::int32_t>(Start);
}

std::int32_t TWin32Edit::SelLength() const
{
    DWORD Start = 0, End = 0;
    SendMessageW(Handle, EM_GETSEL, reinterpret_cast<WPARAM>(&Start), reinterpret_cast<LPARAM>(&End));
    // End is one past the last selected character: 2 to 5 gives 3, a bare caret 0.
    return static_cast<std::int32_t>(End - Start);
}

void TWin32Edit::SetSelection(std::int32_t Start, std::int32_t Length)
{
    // The message wants an end, not a length: Start 2 with Length 3 sends 2 and 5.
    SendMessageW(Handle, EM_SETSEL, static_cast<WPARAM>(Start), Start + Length);
    // EM_SETSEL alone does not scroll the caret into view.
    SendMessageW(Handle, EM_SCROLLCARET, 0, 0);
}

bool TWin32Edit::Focused() const
{
    return GetFocus() == Handle;
}

void TWin32Edit::SetFocus()
{
    ::SetFocus(Handle);
}

// Nothing to paint: the form draws the picture. A screen reader hears of a
// change and asks again.
void TWin32PictureArea::ApplyBounds()
{
    // The area has no window, so the event names the form's window and the area's child id.
    NotifyWinEvent(EVENT_OBJECT_LOCATIONCHANGE, FaceOf(Owner), OBJID_CLIENT, AccessibleChildId(Owner));
}

void TWin32PictureArea::NameChanged()
{
    NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, FaceOf(Owner), OBJID_CLIENT, AccessibleChildId(Owner));
}

void TWin32PictureArea::DescriptionChanged()
{
    NotifyWinEvent(EVENT_OBJECT_DESCRIPTIONCHANGE, FaceOf(Owner), OBJID_CLIENT, AccessibleChildId(Owner));
}
