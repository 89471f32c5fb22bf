// The window suite's driver over Win32: messages as the system and the user
// send them, and the window read as screen readers read it (MSAA).

#include "Application.h"
#include "Win32Accessible.h"
#include "Win32Backend.h"
#include "Win32TestSupport.h"
#include "WindowDriver.h"

#include <gtest/gtest.h>

namespace kibu::test {

namespace {

// A text of the control as a screen reader asks for it: of a picture area from
// the form's client object, of a box from its own.
std::string AccessibleText(TControl& Control, HRESULT (STDMETHODCALLTYPE IAccessible::*Get)(VARIANT, BSTR*))
{
    auto* Box = dynamic_cast<TEdit*>(&Control);
    auto* Area = dynamic_cast<TPictureArea*>(&Control);
    const Com<IAccessible> Object = ClientObject(Box != nullptr ? Win32Handle(*Box) : Win32Handle(Control.Owner()));
    if (!Object || (Box == nullptr && Area == nullptr))
        return "(no object)";
    BSTR Text = nullptr;
    if (((*Object).*Get)(ChildId(Area != nullptr ? AccessibleChildId(*Area) : CHILDID_SELF), &Text) != S_OK)
        return "(no text)";
    return Take(Text);
}

class Win32AccessibleEvents final : public AccessibleEvents {
public:
    Counts Take(TPictureArea& Area) override
    {
        Counts Result;
        for (const WinEvent& E : Recorder_.Take(Win32Handle(Area.Owner()))) {
            if (E.Child != AccessibleChildId(Area))
                continue;
            Result.Name += E.Event == EVENT_OBJECT_NAMECHANGE;
            Result.Description += E.Event == EVENT_OBJECT_DESCRIPTIONCHANGE;
        }
        return Result;
    }

private:
    WinEventRecorder Recorder_;
};

// The outer size of a window of Form's style with a client area of Width x Height.
SIZE OuterSize(TForm& Form, int Width, int Height)
{
    const HWND Window = Win32Handle(Form);
    RECT Frame{0, 0, Width, Height};
    AdjustWindowRectEx(&Frame, static_cast<DWORD>(GetWindowLongPtrW(Window, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongPtrW(Window, GWL_EXSTYLE)));
    return {Frame.right - Frame.left, Frame.bottom - Frame.top};
}

class Win32Driver final : public WindowDriver {
public:
    void ShowAndActivate(TForm& Form) override
    {
        Application.ShowMainForm();
        // As the system activates a window that is brought to the front.
        SetFocus(nullptr);
        SendMessageW(Win32Handle(Form), WM_ACTIVATE, WA_ACTIVE, 0);
    }

    void Resize(TForm& Form, int Width, int Height) override
    {
        const SIZE Outer = OuterSize(Form, Width, Height);
        SetWindowPos(Win32Handle(Form), nullptr, 0, 0, Outer.cx, Outer.cy, SWP_NOMOVE | SWP_NOZORDER);
    }

    TSize MinimumClientSize(TForm& Form) override
    {
        MINMAXINFO Limits{};
        SendMessageW(Win32Handle(Form), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&Limits));
        const SIZE Frame = OuterSize(Form, 0, 0);
        return {Limits.ptMinTrackSize.x - Frame.cx, Limits.ptMinTrackSize.y - Frame.cy};
    }

    void SelectAll(TEdit& Box) override { SendMessageW(Win32Handle(Box), EM_SETSEL, 0, -1); }

    void Type(TEdit& Box, const std::string& Text) override
    {
        for (const wchar_t C : Wide(Text))
            SendMessageW(Win32Handle(Box), WM_CHAR, C, 1);
    }

    void Click(TEdit& Box, TPoint At) override
    {
        const HWND Edit = Win32Handle(Box);
        SendMessageW(Edit, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(At.X, At.Y));
        SendMessageW(Edit, WM_LBUTTONUP, 0, MAKELPARAM(At.X, At.Y));
    }

    void PressTab(TForm& Form, bool Backwards) override
    {
        // Through the dialog manager, as the message loop hands it the key.
        BYTE Keys[256] = {};
        GetKeyboardState(Keys);
        const BYTE Shift = Keys[VK_SHIFT];
        Keys[VK_SHIFT] = Backwards ? 0x80 : 0;
        SetKeyboardState(Keys);
        MSG Key{GetFocus(), WM_KEYDOWN, VK_TAB, 1, 0, {0, 0}};
        IsDialogMessageW(Win32Handle(Form), &Key);
        Keys[VK_SHIFT] = Shift;
        SetKeyboardState(Keys);
    }

    TRect SystemBounds(TControl& Control) override
    {
        auto* Box = dynamic_cast<TEdit*>(&Control);
        if (Box == nullptr)
            return Control.Bounds(); // drawn on the face: where the form draws it
        RECT R{};
        GetWindowRect(Win32Handle(*Box), &R);
        MapWindowPoints(nullptr, Win32Handle(Box->Owner()), reinterpret_cast<POINT*>(&R), 2);
        return {R.left, R.top, R.right, R.bottom};
    }

    TPoint ClientToScreen(TForm& Form, TPoint Client) override
    {
        POINT P{Client.X, Client.Y};
        ::ClientToScreen(Win32Handle(Form), &P);
        return {P.x, P.y};
    }

    std::string AccessibleName(TControl& Control) override
    {
        return AccessibleText(Control, &IAccessible::get_accName);
    }

    std::string AccessibleDescription(TPictureArea& Area) override
    {
        return AccessibleText(Area, &IAccessible::get_accDescription);
    }

    std::string AccessibleValue(TEdit& Box) override { return AccessibleText(Box, &IAccessible::get_accValue); }

    TRect AccessibleBounds(TPictureArea& Area) override
    {
        const Com<IAccessible> Client = ClientObject(Win32Handle(Area.Owner()));
        LONG Left = 0, Top = 0, Width = 0, Height = 0;
        if (!Client || Client->accLocation(&Left, &Top, &Width, &Height, ChildId(AccessibleChildId(Area))) != S_OK)
            return {};
        return Bounds(Left, Top, Width, Height);
    }

    std::unique_ptr<AccessibleEvents> ListenToAccessibleEvents() override
    {
        return std::make_unique<Win32AccessibleEvents>();
    }

    // Painted on request into a bitmap, as the taskbar's thumbnail is: the
    // screen itself may hold other test programs' windows over this one.
    WindowImage Grab(TForm& Form) override
    {
        const HBITMAP Picture = WindowPicture(Win32Handle(Form), 1 << 15, 1 << 15);
        if (Picture == nullptr)
            return {};
        DIBSECTION Dib{};
        GetObjectW(Picture, sizeof Dib, &Dib);
        const int Width = Dib.dsBm.bmWidth, Height = Dib.dsBm.bmHeight;
        const auto* Bits = static_cast<const std::uint32_t*>(Dib.dsBm.bmBits);
        std::vector<std::uint32_t> Pixels(Bits, Bits + static_cast<std::size_t>(Width) * static_cast<std::size_t>(Height));
        for (std::uint32_t& Pixel : Pixels)
            Pixel &= 0xFFFFFF;
        DeleteObject(Picture);
        return WindowImage(Width, Height, 1, std::move(Pixels));
    }
};

} // namespace

WindowDriver& Driver()
{
    static Win32Driver Win32;
    return Win32;
}

} // namespace kibu::test
