#include "Console.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <cstdio>
#endif

namespace kibu::info {

#ifdef _WIN32

namespace {

void Write(DWORD Which, std::string_view Text)
{
    const HANDLE Out = GetStdHandle(Which);
    if (Out == nullptr || Out == INVALID_HANDLE_VALUE || Text.empty())
        return;
    DWORD Mode = 0;
    if (GetConsoleMode(Out, &Mode)) {
        const int Length = MultiByteToWideChar(CP_UTF8, 0, Text.data(), static_cast<int>(Text.size()), nullptr, 0);
        std::wstring Wide(static_cast<std::size_t>(Length), L'\0');
        MultiByteToWideChar(CP_UTF8, 0, Text.data(), static_cast<int>(Text.size()), Wide.data(), Length);
        DWORD Written = 0;
        WriteConsoleW(Out, Wide.data(), static_cast<DWORD>(Wide.size()), &Written, nullptr);
        return;
    }
    // Straight to the handle: no text-mode line ends, the same bytes as on Linux.
    while (!Text.empty()) {
        DWORD Written = 0;
        if (!WriteFile(Out, Text.data(), static_cast<DWORD>(Text.size()), &Written, nullptr) || Written == 0)
            return;
        Text.remove_prefix(Written);
    }
}

} // namespace

void WriteOut(std::string_view Text) { Write(STD_OUTPUT_HANDLE, Text); }
void WriteErr(std::string_view Text) { Write(STD_ERROR_HANDLE, Text); }

std::string Utf8(const wchar_t* Text)
{
    const int Length = WideCharToMultiByte(CP_UTF8, 0, Text, -1, nullptr, 0, nullptr, nullptr);
    if (Length <= 1)
        return {};
    std::string Out(static_cast<std::size_t>(Length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, Text, -1, Out.data(), Length, nullptr, nullptr);
    Out.pop_back(); // the terminating zero
    return Out;
}

#else

void WriteOut(std::string_view Text)
{
    std::fwrite(Text.data(), 1, Text.size(), stdout);
    std::fflush(stdout);
}

void WriteErr(std::string_view Text)
{
    std::fwrite(Text.data(), 1, Text.size(), stderr);
}

#endif

} // namespace kibu::info
