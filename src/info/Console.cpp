/*
 * Writes text whole to standard output or standard error, in one build for Windows and one for
 * POSIX systems. WriteOut turns a failure into an exception and WriteErr into false, both from the
 * error code of a lower-level writer. On POSIX, HoldStandardStreams has to run before them, since
 * it sets the two flags they test before writing.
 */
#include "Console.h"

#include "FileWrite.h"

#include <stdexcept>

#ifdef _WIN32
#include "FileStream.h"
#include "WideText.h"

#include <windows.h>
#else
#include <cerrno>
#include <cstring>
#include <fcntl.h>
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
    // Succeeds for a console handle and fails for a file or pipe, which is the whole test; Mode
    // itself is not used.
    if (GetConsoleMode(Out, &Mode)) {
        const std::wstring Wide = kibu::WideFromUtf8(Text);
        for (std::wstring_view Rest = Wide; !Rest.empty();) {
            DWORD Written = 0;
            if (!WriteConsoleW(Out, Rest.data(), static_cast<DWORD>(Rest.size()), &Written, nullptr))
                return GetLastError();
            // A call that succeeds but takes nothing would otherwise keep this loop going for
            // ever.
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

namespace {

// Writing to /dev/null succeeds, so without these flags text meant for a closed stream would count
// as delivered.
bool OutClosed = false, ErrClosed = false;

} // namespace

void HoldStandardStreams()
{
    // Descriptors 0 to 2 in order: a closed one is the lowest free one, which /dev/null then takes.
    bool* const Closed[] = {nullptr, &OutClosed, &ErrClosed};
    for (int Fd = STDIN_FILENO; Fd <= STDERR_FILENO; ++Fd) {
        if (::fcntl(Fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        const int Null = ::open("/dev/null", Fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        // A number other than Fd does not fill the gap, so it is given back.
        if (Null >= 0 && Null != Fd)
            ::close(Null);
        if (Closed[Fd] != nullptr)
            *Closed[Fd] = true;
    }
}

void WriteOut(std::string_view Text)
{
    if (OutClosed)
        throw std::runtime_error("Cannot write to standard output: it is closed");
    if (const int Error = kibu::WriteAll(STDOUT_FILENO, Text); Error != 0)
        throw std::runtime_error(std::string("Cannot write to standard output: ") + std::strerror(Error));
}

bool WriteErr(std::string_view Text)
{
    return !ErrClosed && kibu::WriteAll(STDERR_FILENO, Text) == 0;
}

#endif

} // namespace kibu::info
