// Reads a top-level window of another program as the system sees it, for the
// tests that drive the real viewer under Wine:
//   window_probe TITLE       class, caption, client size, style bits, and the
//                            text of each child window (edit boxes, a message
//                            box's text), one per line; exit 1 when not found.

#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::string Utf8(const std::wstring& Text)
{
    if (Text.empty())
        return {};
    const int Length = WideCharToMultiByte(CP_UTF8, 0, Text.data(), static_cast<int>(Text.size()), nullptr, 0,
                                           nullptr, nullptr);
    std::string Out(static_cast<std::size_t>(Length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, Text.data(), static_cast<int>(Text.size()), Out.data(), Length, nullptr, nullptr);
    return Out;
}

std::wstring TextOf(HWND Window)
{
    wchar_t Buffer[1024] = {};
    SendMessageTimeoutW(Window, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(Buffer), SMTO_ABORTIFHUNG, 2000, nullptr);
    return Buffer;
}

BOOL CALLBACK PrintChild(HWND Child, LPARAM)
{
    wchar_t Class[64] = {};
    GetClassNameW(Child, Class, 64);
    std::printf("child %s %s\n", Utf8(Class).c_str(), Utf8(TextOf(Child)).c_str());
    return TRUE;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: window_probe TITLE\n");
        return 2;
    }
    const HWND Window = FindWindowW(nullptr, argv[1]);
    if (Window == nullptr)
        return 1;
    wchar_t Class[64] = {};
    GetClassNameW(Window, Class, 64);
    RECT Client{};
    GetClientRect(Window, &Client);
    const auto Style = static_cast<DWORD>(GetWindowLongPtrW(Window, GWL_STYLE));
    std::printf("class %s\n", Utf8(Class).c_str());
    std::printf("caption %s\n", Utf8(TextOf(Window)).c_str());
    std::printf("client %ldx%ld\n", Client.right, Client.bottom);
    std::printf("sysmenu %d maximizebox %d minimizebox %d sizeable %d\n", (Style & WS_SYSMENU) != 0,
                (Style & WS_MAXIMIZEBOX) != 0, (Style & WS_MINIMIZEBOX) != 0, (Style & WS_THICKFRAME) != 0);
    EnumChildWindows(Window, PrintChild, 0);
    return 0;
}
