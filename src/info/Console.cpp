#include "Console.h"

#include "FileWrite.h"

#include <stdexcept>

#ifdef _WIN32
#include "FileStream.h"
#include "WideText.h"

#include <windows.h>
#else
#include <cstring>
#include <unistd.h>
#endif

namespace kibu::info {

#ifdef _WIN32

namespace {

// The whole of Text to the standard handle Which; the error code when not.
DWORD Write(DWORD Which, std::string_view Text)
{
    const HANDLE Out = GetStdHandle(Which);
    if (Out == nullptr || Out == INVALID_HANDLE_VALUE)
        return ERROR_INVALID_HANDLE;
    if (Text.empty())
        return ERROR_SUCCESS;
    DWORD Mode = 0;
    if (GetConsoleMode(Out, &Mode)) {
        const std::wstring Wide = kibu::WideFromUtf8(Text);
        for (std::wstring_view Rest = Wide; !Rest.empty();) {
            DWORD Written = 0;
            if (!WriteConsoleW(Out, Rest.data(), static_cast<DWORD>(Rest.size()), &Written, nullptr))
                return GetLastError();
            if (Written == 0)
                return ERROR_WRITE_FAULT;
            Rest.remove_prefix(Written);
        }
        return ERROR_SUCCESS;
    }
    // Straight to the handle: no text-mode line ends, the same bytes as on Linux.
    return kibu::WriteAll(Out, Text);
}

} // namespace

void WriteOut(std::string_view Text)
{
    if (const DWORD Error = Write(STD_OUTPUT_HANDLE, Text); Error != ERROR_SUCCESS)
        throw std::runtime_error("Cannot write to standard output: " + SystemErrorText(Error));
}

bool WriteErr(std::string_view Text)
{
    return Write(STD_ERROR_HANDLE, Text) == ERROR_SUCCESS;
}

std::string Utf8(const wchar_t* Text)
{
    return kibu::Utf8FromWide(Text);
}

#else

void WriteOut(std::string_view Text)
{
    if (const int Error = kibu::WriteAll(STDOUT_FILENO, Text); Error != 0)
        throw std::runtime_error(std::string("Cannot write to standard output: ") + std::strerror(Error));
}

bool WriteErr(std::string_view Text)
{
    return kibu::WriteAll(STDERR_FILENO, Text) == 0;
}

#endif

} // namespace kibu::info
