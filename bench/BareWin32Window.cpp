// The floor the Windows viewer's launch is measured against: a plain Win32
// window with the viewer's client size, style and title, that fills its face
// and does nothing else.

#include "WindowDesign.h"

#include <windows.h>

namespace {

LRESULT CALLBACK WindowProc(HWND Window, UINT Message, WPARAM W, LPARAM L)
{
    if (Message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(Window, Message, W, L);
}

} // namespace

int WINAPI wWinMain(HINSTANCE Instance, HINSTANCE, PWSTR, int Show)
{
    WNDCLASSEXW Class{};
    Class.cbSize = sizeof Class;
    Class.lpfnWndProc = WindowProc;
    Class.hInstance = Instance;
    Class.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)); // IDC_ARROW
    Class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    Class.lpszClassName = L"BareWindow";
    if (RegisterClassExW(&Class) == 0)
        return 1;
    const DWORD Style = WS_OVERLAPPED | WS_CAPTION | WS_THICKFRAME | WS_CLIPCHILDREN | WS_SYSMENU | WS_MAXIMIZEBOX;
    RECT Frame{0, 0, kibu::DesignClientWidth, kibu::DesignClientHeight};
    AdjustWindowRectEx(&Frame, Style, FALSE, 0);
    const HWND Window = CreateWindowExW(0, Class.lpszClassName, L"Zubba Kibu package - v2.00", Style, CW_USEDEFAULT,
                                        CW_USEDEFAULT, Frame.right - Frame.left, Frame.bottom - Frame.top, nullptr,
                                        nullptr, Instance, nullptr);
    if (Window == nullptr)
        return 1;
    ShowWindow(Window, Show);
    UpdateWindow(Window);
    MSG Message;
    while (GetMessageW(&Message, nullptr, 0, 0) > 0) {
        TranslateMessage(&Message);
        DispatchMessageW(&Message);
    }
    return 0;
}
