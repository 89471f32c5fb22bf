// The floors the Windows viewer's launch is measured against: a plain Win32
// window with the viewer's client size, style and title, that fills its face
// and does nothing else; and, built as kibu_bare_win32_controls (with
// KIBU_BARE_CONTROLS and the viewer's manifest), the same window holding the
// viewer's five controls in the viewer's font, where the viewer puts them: its
// three labels painted on the face and its two read-only edit boxes, the
// system's common controls 6. Nothing else: no icon, no file, no gauge.

#include "WindowDesign.h"

#include <windows.h>

#ifdef KIBU_BARE_CONTROLS
#include "GdiRender.h"

#include <commctrl.h>
#endif

namespace {

#ifdef KIBU_BARE_CONTROLS
HFONT Font = nullptr;

struct Label {
    const wchar_t* Text;
    RECT Box;
    UINT Format;
};
// The viewer's places at 96 dpi, where the bench runs.
const Label Labels[] = {
    {L"The number of Kibu fruit remaining is", {8, 296, 110, 322}, DT_RIGHT | DT_WORDBREAK},
    {L"The Kibu package has been open for", {158, 296, 265, 322}, DT_RIGHT | DT_WORDBREAK},
    {L"days", {312, 304, 334, 317}, DT_LEFT},
};

void AddBox(HWND Parent, const wchar_t* Text, int Left, int Top)
{
    const HWND Box = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", Text,
                                     WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL | ES_READONLY, Left, Top, 33,
                                     21, Parent, nullptr, GetModuleHandleW(nullptr), nullptr);
    SendMessageW(Box, WM_SETFONT, reinterpret_cast<WPARAM>(Font), FALSE);
}

void PaintLabels(HWND Window)
{
    PAINTSTRUCT Ps;
    const HDC Dc = BeginPaint(Window, &Ps);
    FillRect(Dc, &Ps.rcPaint, GetSysColorBrush(COLOR_BTNFACE));
    const HGDIOBJ Old = SelectObject(Dc, Font);
    SetBkMode(Dc, TRANSPARENT);
    SetTextColor(Dc, GetSysColor(COLOR_WINDOWTEXT));
    for (Label L : Labels)
        DrawTextW(Dc, L.Text, -1, &L.Box, L.Format | DT_EXPANDTABS);
    SelectObject(Dc, Old);
    EndPaint(Window, &Ps);
}
#endif

LRESULT CALLBACK WindowProc(HWND Window, UINT Message, WPARAM W, LPARAM L)
{
    switch (Message) {
#ifdef KIBU_BARE_CONTROLS
    case WM_PAINT:
        PaintLabels(Window);
        return 0;
#endif
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(Window, Message, W, L);
    }
}

} // namespace

int WINAPI wWinMain(HINSTANCE Instance, HINSTANCE, PWSTR, int Show)
{
#ifdef KIBU_BARE_CONTROLS
    INITCOMMONCONTROLSEX Controls{sizeof Controls, ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&Controls);
    Font = CreateGdiFont(TFont{});
#endif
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
#ifdef KIBU_BARE_CONTROLS
    AddBox(Window, L"66", 120, 300);
    AddBox(Window, L"0", 274, 300);
#endif
    ShowWindow(Window, Show);
    UpdateWindow(Window);
    MSG Message;
    while (GetMessageW(&Message, nullptr, 0, 0) > 0) {
        TranslateMessage(&Message);
        DispatchMessageW(&Message);
    }
    return 0;
}
