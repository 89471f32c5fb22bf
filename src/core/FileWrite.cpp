#include "FileWrite.h"

#include "Errors.h"
#include "FileStream.h"

#ifdef _WIN32
#include "WideText.h"

#include <windows.h>
#else
#include <filesystem>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kibu {

#ifdef _WIN32

namespace {

[[noreturn]] void Fail(DWORD Code)
{
    throw FileWriteError(SystemErrorText(Code));
}

// A handle closed when it goes out of scope.
class Handle {
public:
    explicit Handle(HANDLE H) : H_(H) {}
    ~Handle()
    {
        if (Valid())
            CloseHandle(H_);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    bool Valid() const { return H_ != INVALID_HANDLE_VALUE; }
    HANDLE Get() const { return H_; }

private:
    HANDLE H_;
};

// Opened only to be looked at, whatever it is and whoever has it open.
HANDLE OpenToLookAt(const std::wstring& Path)
{
    return CreateFileW(Path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

} // namespace

DWORD WriteAll(HANDLE H, std::string_view Bytes)
{
    while (!Bytes.empty()) {
        DWORD Written = 0;
        const DWORD Chunk = Bytes.size() < (1u << 30) ? static_cast<DWORD>(Bytes.size()) : (1u << 30);
        if (!WriteFile(H, Bytes.data(), Chunk, &Written, nullptr))
            return GetLastError();
        if (Written == 0)
            return ERROR_WRITE_FAULT;
        Bytes.remove_prefix(Written);
    }
    return ERROR_SUCCESS;
}

void WriteWholeFile(const std::string& FileName, std::string_view Bytes)
{
    const std::wstring Path = WideFromUtf8(FileName);
    if (Path.empty())
        Fail(ERROR_PATH_NOT_FOUND);
    {
        const Handle Existing(OpenToLookAt(Path));
        if (Existing.Valid() && GetFileType(Existing.Get()) != FILE_TYPE_DISK) {
            const Handle Device(CreateFileW(Path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
            if (!Device.Valid())
                Fail(GetLastError());
            if (const DWORD Error = WriteAll(Device.Get(), Bytes); Error != ERROR_SUCCESS)
                Fail(Error);
            return;
        }
    }

    // A name of its own beside the target, in the same folder and so on the same volume.
    std::wstring Temp;
    HANDLE File = INVALID_HANDLE_VALUE;
    for (unsigned Attempt = 0; File == INVALID_HANDLE_VALUE; ++Attempt) {
        // std::to_wstring would bring the C library's wide printf along.
        Temp = Path +
               WideFromUtf8("." + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(Attempt) + ".tmp");
        File = CreateFileW(Temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (File == INVALID_HANDLE_VALUE && (GetLastError() != ERROR_FILE_EXISTS || Attempt == 100))
            Fail(GetLastError());
    }
    DWORD Error = WriteAll(File, Bytes);
    if (Error == ERROR_SUCCESS && !FlushFileBuffers(File))
        Error = GetLastError();
    if (!CloseHandle(File) && Error == ERROR_SUCCESS)
        Error = GetLastError();
    if (Error == ERROR_SUCCESS &&
        !MoveFileExW(Temp.c_str(), Path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        Error = GetLastError();
    if (Error != ERROR_SUCCESS) {
        DeleteFileW(Temp.c_str());
        Fail(Error);
    }
}

bool SameFile(const std::string& A, const std::string& B)
{
    const Handle First(OpenToLookAt(WideFromUtf8(A)));
    const Handle Second(OpenToLookAt(WideFromUtf8(B)));
    BY_HANDLE_FILE_INFORMATION One{}, Other{};
    return First.Valid() && Second.Valid() && GetFileInformationByHandle(First.Get(), &One) &&
           GetFileInformationByHandle(Second.Get(), &Other) && One.dwVolumeSerialNumber == Other.dwVolumeSerialNumber &&
           One.nFileIndexHigh == Other.nFileIndexHigh && One.nFileIndexLow == Other.nFileIndexLow;
}

#else

namespace {

[[noreturn]] void Fail(int Error)
{
    throw FileWriteError(std::strerror(Error));
}

// The mode a new file gets from open(): everyone may read and write, less the umask.
mode_t NewFileMode()
{
    const mode_t Mask = ::umask(0);
    ::umask(Mask);
    return 0666 & ~Mask;
}

} // namespace

int WriteAll(int Fd, std::string_view Bytes)
{
    while (!Bytes.empty()) {
        const ssize_t Written = ::write(Fd, Bytes.data(), Bytes.size());
        if (Written < 0 && errno == EINTR)
            continue;
        if (Written < 0)
            return errno;
        if (Written == 0)
            return EIO;
        Bytes.remove_prefix(static_cast<std::size_t>(Written));
    }
    return 0;
}

void WriteWholeFile(const std::string& FileName, std::string_view Bytes)
{
    if (FileName.empty())
        Fail(ENOENT);
    // Through a link, the file it points to is the one replaced.
    std::string Target = FileName;
    if (char* Resolved = ::realpath(FileName.c_str(), nullptr)) {
        Target = Resolved;
        std::free(Resolved);
    }
    struct stat Old {};
    const bool Exists = ::stat(Target.c_str(), &Old) == 0;
    if (Exists && S_ISDIR(Old.st_mode))
        Fail(EISDIR);
    if (Exists && !S_ISREG(Old.st_mode)) {
        // A device or a pipe: there is no replacing it.
        const int Fd = ::open(Target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (Fd < 0)
            Fail(errno);
        const int Error = WriteAll(Fd, Bytes);
        if (::close(Fd) != 0 && Error == 0)
            Fail(errno);
        if (Error != 0)
            Fail(Error);
        return;
    }

    // A name of its own beside the target, in the same folder and so on the same file system.
    const std::filesystem::path Path(Target);
    std::string Temp = (Path.parent_path() / ("." + Path.filename().string() + ".XXXXXX")).string();
    const int Fd = ::mkostemp(Temp.data(), O_CLOEXEC);
    if (Fd < 0)
        Fail(errno);
    int Error = ::fchmod(Fd, Exists ? Old.st_mode & 0777 : NewFileMode()) == 0 ? 0 : errno;
    if (Error == 0)
        Error = WriteAll(Fd, Bytes);
    if (Error == 0 && ::fsync(Fd) != 0)
        Error = errno;
    if (::close(Fd) != 0 && Error == 0)
        Error = errno;
    if (Error == 0 && ::rename(Temp.c_str(), Target.c_str()) != 0)
        Error = errno;
    if (Error != 0) {
        ::unlink(Temp.c_str());
        Fail(Error);
    }
}

bool SameFile(const std::string& A, const std::string& B)
{
    struct stat One {}, Other {};
    return ::stat(A.c_str(), &One) == 0 && ::stat(B.c_str(), &Other) == 0 && One.st_dev == Other.st_dev &&
           One.st_ino == Other.st_ino;
}

#endif

} // namespace kibu
