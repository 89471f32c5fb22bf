// The application window, as classic Windows programs of this kind have one:
// it has no size and is never seen, carries the program's taskbar entry (the
// application title and the program's icon) and owns the main window, which
// thus has no entry of its own. Activating it activates the main window;
// minimising it from the taskbar hides the main window and restoring it
// shows it again as it was. The taskbar's and Alt+Tab's thumbnail of it is a
// picture of the main window, drawn on request.

#include "Win32Backend.h"

#include <dwmapi.h>

#include <algorithm>

namespace {

constexpr wchar_t ClassName[] = L"TApplication";
// Posted to itself: activate the main window once the system has finished activating this one.
constexpr UINT WM_ACTIVATE_MAIN = WM_APP + 1;

HWND MainWindow()
{
    TForm* Main = MainForm();
    return Main != nullptr ? Win32Handle(*Main) : nullptr;
}

LRESULT CALLBACK WindowProc(HWND Window, UINT Message, WPARAM W, LPARAM L)
{
    switch (Message) {
    case WM_ACTIVATE:
        if (LOWORD(W) != WA_INACTIVE)
            PostMessageW(Window, WM_ACTIVATE_MAIN, 0, 0);
        break;
    case WM_ACTIVATE_MAIN: {
        const HWND Main = MainWindow();
        if (Main != nullptr && IsWindowVisible(Main) && IsWindowEnabled(Main) && !IsIconic(Window))
            SetActiveWindow(Main);
        return 0;
    }
    case WM_SYSCOMMAND:
        // Minimised from the taskbar, the main window goes with it, and comes
        // back as it was (maximised, say) when it is restored.
        if ((W & 0xFFF0) == SC_MINIMIZE) {
            if (const HWND Main = MainWindow(); Main != nullptr)
                ShowWindow(Main, SW_HIDE);
        } else if ((W & 0xFFF0) == SC_RESTORE && IsIconic(Window)) {
            const LRESULT Result = DefWindowProcW(Window, Message, W, L);
            if (const HWND Main = MainWindow(); Main != nullptr) {
                ShowWindow(Main, SW_SHOW);
                SetActiveWindow(Main);
            }
            return Result;
        }
        break;
    case WM_CLOSE:
        // Closed from the taskbar: the program ends, as when its window is closed.
        if (TForm* Main = MainForm())
            backend::FormEvents::CloseRequested(*Main);
        return 0;
    case WM_SYSCOLORCHANGE:
        // A top-level window hears of a new colour scheme; this one always exists.
        HandInSystemColors();
        break;
    case WM_DWMSENDICONICTHUMBNAIL: {
        const HWND Main = MainWindow();
        if (const HBITMAP Picture = Main != nullptr ? WindowPicture(Main, HIWORD(L), LOWORD(L)) : nullptr) {
            DwmSetIconicThumbnail(Window, Picture, 0);
            DeleteObject(Picture);
        }
        return 0;
    }
    default:
        break;
    }
    return DefWindowProcW(Window, Message, W, L);
}

} // namespace

HWND CreateApplicationWindow()
{
    const HINSTANCE Instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW Class{};
    Class.cbSize = sizeof Class;
    if (!GetClassInfoExW(Instance, ClassName, &Class)) {
        Class.cbSize = sizeof Class;
        Class.lpfnWndProc = WindowProc;
        Class.hInstance = Instance;
        Class.hIcon = ProgramIcon(false);
        Class.hIconSm = ProgramIcon(true);
        Class.lpszClassName = ClassName;
        RegisterClassExW(&Class);
    }
    const HWND Window = CreateWindowExW(0, ClassName, L"", WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU |
                                                               WS_MINIMIZEBOX,
                                        GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2, 0, 0,
                                        nullptr, nullptr, Instance, nullptr);
    return Window;
}

void ShowApplicationWindow()
{
    const HWND Window = ApplicationWindow();
    if (Window == nullptr || IsWindowVisible(Window))
        return;
    ShowWindow(Window, SW_SHOWNOACTIVATE);
    // Its thumbnail is drawn on request: by itself it would show nothing.
    const BOOL On = TRUE;
    DwmSetWindowAttribute(Window, DWMWA_FORCE_ICONIC_REPRESENTATION, &On, sizeof On);
    DwmSetWindowAttribute(Window, DWMWA_HAS_ICONIC_BITMAP, &On, sizeof On);
}

HBITMAP WindowPicture(HWND Window, int MaxWidth, int MaxHeight)
{
    RECT Client{};
    GetClientRect(Window, &Client);
    const int Width = Client.right, Height = Client.bottom;
    if (Width <= 0 || Height <= 0 || MaxWidth <= 0 || MaxHeight <= 0)
        return nullptr;
    // The whole window if it fits, else scaled down to fit, its proportions kept.
    const double Fit = std::min({1.0, static_cast<double>(MaxWidth) / Width, static_cast<double>(MaxHeight) / Height});
    const int ToWidth = std::max(1, static_cast<int>(Width * Fit)), ToHeight = std::max(1, static_cast<int>(Height * Fit));

    const HDC Screen = GetDC(nullptr);
    const HDC Whole = CreateCompatibleDC(Screen), Small = CreateCompatibleDC(Screen);
    void* FullBits = nullptr;
    void* Bits = nullptr;
    const HBITMAP Full = CreateTopDownDib(Screen, Width, Height, &FullBits);
    HBITMAP Picture = CreateTopDownDib(Screen, ToWidth, ToHeight, &Bits);
    ReleaseDC(nullptr, Screen);
    if (Full != nullptr && Picture != nullptr) {
        const HGDIOBJ OldFull = SelectObject(Whole, Full), OldPicture = SelectObject(Small, Picture);
        // The face and its boxes, as the window paints them.
        SendMessageW(Window, WM_PRINT, reinterpret_cast<WPARAM>(Whole), PRF_CLIENT | PRF_CHILDREN | PRF_ERASEBKGND);
        SetStretchBltMode(Small, HALFTONE);
        StretchBlt(Small, 0, 0, ToWidth, ToHeight, Whole, 0, 0, Width, Height, SRCCOPY);
        GdiFlush();
        // Opaque: the thumbnail is a 32-bit picture with alpha.
        auto* Pixel = static_cast<std::uint32_t*>(Bits);
        for (int I = 0; I < ToWidth * ToHeight; ++I)
            Pixel[I] |= 0xFF000000;
        SelectObject(Whole, OldFull);
        SelectObject(Small, OldPicture);
    } else if (Picture != nullptr) {
        DeleteObject(Picture);
        Picture = nullptr;
    }
    if (Full != nullptr)
        DeleteObject(Full);
    DeleteDC(Whole);
    DeleteDC(Small);
    return Picture;
}
