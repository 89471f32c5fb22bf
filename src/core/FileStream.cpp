#include "FileStream.h"

#include "Errors.h"
#include "StringTable.h"
#include "TextFormat.h"
#include "WideText.h"

#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kibu {

#ifdef _WIN32

std::string FullPath(const std::string& FileName)
{
    const std::wstring Name = WideFromUtf8(FileName);
    const DWORD Length = Name.empty() ? 0 : GetFullPathNameW(Name.c_str(), 0, nullptr, nullptr);
    if (Length == 0)
        return FileName;
    std::wstring Full(Length, L'\0');
    const DWORD Written = GetFullPathNameW(Name.c_str(), Length, Full.data(), nullptr);
    if (Written == 0 || Written >= Length)
        return FileName;
    Full.resize(Written);
    return Utf8FromWide(Full);
}

#else

std::string FullPath(const std::string& FileName)
{
    std::error_code Ec;
    const auto Path = std::filesystem::absolute(FileName, Ec);
    return Ec ? FileName : Path.string();
}

#endif

namespace {

[[noreturn]] void ThrowOpenError(const std::string& FileName, const std::string& Reason)
{
    throw FileOpenError(FormatText(strings::CannotOpenFileError, {FullPath(FileName), Reason}));
}

[[noreturn]] void ThrowReadError()
{
    throw StreamError(std::string(strings::StreamReadError));
}

} // namespace

#ifdef _WIN32

std::string SystemErrorText(unsigned long Code)
{
    wchar_t* Buffer = nullptr;
    const DWORD Length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, Code, 0,
        reinterpret_cast<wchar_t*>(&Buffer), 0, nullptr);
    std::wstring Text(Buffer != nullptr ? Buffer : L"", Length);
    LocalFree(Buffer);
    while (!Text.empty() && (Text.back() <= L' ' || Text.back() == L'.'))
        Text.pop_back();
    if (Text.empty())
        return "System error " + std::to_string(Code);
    return Utf8FromWide(Text);
}

FileStream::FileStream(const std::string& FileName)
{
    // Read access, others may only read (deny-write).
    HANDLE H = CreateFileW(WideFromUtf8(FileName).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (H == INVALID_HANDLE_VALUE)
        ThrowOpenError(FileName, SystemErrorText(GetLastError()));
    if (GetFileType(H) != FILE_TYPE_DISK) {
        CloseHandle(H);
        ThrowOpenError(FileName, "Not a regular file");
    }
    Handle_ = H;
}

FileStream::~FileStream()
{
    CloseHandle(static_cast<HANDLE>(Handle_));
}

void FileStream::ReadExact(std::span<std::byte> Buffer)
{
    LARGE_INTEGER Where;
    Where.QuadPart = Position_;
    if (!SetFilePointerEx(static_cast<HANDLE>(Handle_), Where, nullptr, FILE_BEGIN))
        ThrowReadError();
    std::size_t Done = 0;
    while (Done < Buffer.size()) {
        DWORD Got = 0;
        const DWORD Want = static_cast<DWORD>(Buffer.size() - Done);
        if (!ReadFile(static_cast<HANDLE>(Handle_), Buffer.data() + Done, Want, &Got, nullptr) || Got == 0)
            ThrowReadError();
        Done += Got;
    }
    Position_ += static_cast<std::int64_t>(Done);
}

#else

FileStream::FileStream(const std::string& FileName)
{
    // Non-blocking, so a FIFO without a writer cannot hang the open.
    const int Fd = ::open(FileName.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (Fd < 0)
        ThrowOpenError(FileName, std::strerror(errno));
    struct stat Info {};
    std::string Reason;
    if (::fstat(Fd, &Info) != 0)
        Reason = std::strerror(errno);
    else if (S_ISDIR(Info.st_mode))
        Reason = std::strerror(EISDIR);
    else if (!S_ISREG(Info.st_mode))
        Reason = "Not a regular file";
    else if (::flock(Fd, LOCK_SH | LOCK_NB) != 0)
        Reason = std::strerror(errno);
    if (!Reason.empty()) {
        ::close(Fd);
        ThrowOpenError(FileName, Reason);
    }
    Fd_ = Fd;
}

FileStream::~FileStream()
{
    ::close(Fd_); // also releases the lock
}

void FileStream::ReadExact(std::span<std::byte> Buffer)
{
    std::size_t Done = 0;
    while (Done < Buffer.size()) {
        const ssize_t Got = ::pread(Fd_, Buffer.data() + Done, Buffer.size() - Done,
                                    static_cast<off_t>(Position_ + static_cast<std::int64_t>(Done)));
        if (Got < 0 && errno == EINTR)
            continue;
        if (Got <= 0)
            ThrowReadError();
        Done += static_cast<std::size_t>(Got);
    }
    Position_ += static_cast<std::int64_t>(Done);
}

#endif

void FileStream::Seek(std::int64_t Offset)
{
    Position_ = Offset;
}

void FileStream::Skip(std::int64_t Count)
{
    Position_ += Count;
}

std::int32_t FileStream::ReadInt32()
{
    std::byte Bytes[4];
    ReadExact(Bytes);
    // Little-endian two's complement, whatever the host.
    const std::uint32_t Value = std::to_integer<std::uint32_t>(Bytes[0]) |
                                std::to_integer<std::uint32_t>(Bytes[1]) << 8 |
                                std::to_integer<std::uint32_t>(Bytes[2]) << 16 |
                                std::to_integer<std::uint32_t>(Bytes[3]) << 24;
    return static_cast<std::int32_t>(Value);
}

} // namespace kibu
