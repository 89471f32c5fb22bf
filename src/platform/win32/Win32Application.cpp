// The Win32 backend's application: the message loop, and the conversions
// every file of the backend uses.

#include "Application.h"
#include "Backend.h"
#include "Win32Backend.h"

#include <commctrl.h>
#include <objbase.h>

namespace {

HRESULT ComStarted = E_FAIL;

} // namespace

namespace backend {

void Initialize()
{
    // Version 6 of the common controls, as the manifest asks: visual styles.
    INITCOMMONCONTROLSEX Controls{sizeof Controls, ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&Controls);
    // The window thread is a single-threaded COM apartment: screen readers
    // reach the window's accessible object through COM, and the open dialog
    // expects one.
    ComStarted = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
}

void Finalize()
{
    if (SUCCEEDED(ComStarted))
        CoUninitialize();
    ComStarted = E_FAIL;
}

void SetApplicationTitle(const std::string&)
{
    // A window's taskbar button shows its own caption; the title is the error box's caption.
}

void RunLoop()
{
    MSG Message;
    while (GetMessageW(&Message, nullptr, 0, 0) > 0) {
        if (!PreviewKey(Message)) {
            // The dialog manager's keyboard handling: Tab and Shift+Tab between the boxes.
            const HWND Main = Application.MainForm() != nullptr ? Win32Handle(*Application.MainForm()) : nullptr;
            if (Main == nullptr || !IsDialogMessageW(Main, &Message)) {
                TranslateMessage(&Message);
                DispatchMessageW(&Message);
            }
        }
        if (Application.Terminated())
            break;
    }
}

void WakeLoop()
{
    PostThreadMessageW(GetCurrentThreadId(), WM_NULL, 0, 0);
}

} // namespace backend

kibu::ColorValue ColorToRGB(TColor Color)
{
    if ((Color & 0xFF000000) == 0)
        return Color;
    return GetSysColor(static_cast<int>(Color & 0xFF));
}

COLORREF GdiColor(TColor Color)
{
    return ColorToRGB(Color) & 0xFFFFFF;
}

std::wstring Wide(const std::string& Utf8)
{
    if (Utf8.empty())
        return {};
    const int Length = MultiByteToWideChar(CP_UTF8, 0, Utf8.data(), static_cast<int>(Utf8.size()), nullptr, 0);
    std::wstring Out(static_cast<std::size_t>(Length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, Utf8.data(), static_cast<int>(Utf8.size()), Out.data(), Length);
    return Out;
}

std::string Narrow(const std::wstring& Text)
{
    if (Text.empty())
        return {};
    const int Length = WideCharToMultiByte(CP_UTF8, 0, Text.data(), static_cast<int>(Text.size()), nullptr, 0,
                                           nullptr, nullptr);
    std::string Out(static_cast<std::size_t>(Length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, Text.data(), static_cast<int>(Text.size()), Out.data(), Length, nullptr,
                        nullptr);
    return Out;
}

HWND DialogOwner()
{
    TForm* Main = Application.MainForm();
    const HWND Window = Main != nullptr ? Win32Handle(*Main) : nullptr;
    return Window != nullptr && IsWindowVisible(Window) ? Window : nullptr;
}
