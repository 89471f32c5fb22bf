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
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <iterator>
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
        BY_HANDLE_FILE_INFORMATION Info{};
        // A read-only image is the user's word that it stays, as Windows'
        // own replace keeps it (Wine's does not).
        if (Existing.Valid() && GetFileInformationByHandle(Existing.Get(), &Info) &&
            (Info.dwFileAttributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) == FILE_ATTRIBUTE_READONLY)
            Fail(ERROR_ACCESS_DENIED);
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
        File = CreateFileW(Temp.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
        if (File == INVALID_HANDLE_VALUE && (GetLastError() != ERROR_FILE_EXISTS || Attempt == 100))
            Fail(GetLastError());
    }
    // Until it is complete the system deletes it as the handle closes, also
    // when the program is ended before then; where the file system cannot
    // (no such disposition), it is deleted on failure as before.
    FILE_DISPOSITION_INFO Dispose{TRUE};
    const bool Disposed = SetFileInformationByHandle(File, FileDispositionInfo, &Dispose, sizeof Dispose);
    DWORD Error = WriteAll(File, Bytes);
    if (Error == ERROR_SUCCESS && !FlushFileBuffers(File))
        Error = GetLastError();
    Dispose.DeleteFile = FALSE;
    if (Error == ERROR_SUCCESS && Disposed &&
        !SetFileInformationByHandle(File, FileDispositionInfo, &Dispose, sizeof Dispose))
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

// The signals that end a program from outside and can be caught.
constexpr int EndingSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The named temp file that exists now, for the signal handler to remove: a
// path made ready beforehand, as a handler may only call what is safe there.
char PendingTemp[PATH_MAX];
volatile sig_atomic_t HavePending = 0;

extern "C" void RemoveTempAndEnd(int Signal)
{
    if (HavePending != 0)
        ::unlink(PendingTemp);
    // Installed with SA_RESETHAND: once this returns, the signal ends the
    // program as it would have without us.
    ::raise(Signal);
}

// For as long as it lives, a named temp file is removed if one of the ending
// signals comes; signals the program ignores stay ignored.
class TempGuard {
public:
    TempGuard()
    {
        struct sigaction Action {};
        Action.sa_handler = RemoveTempAndEnd;
        Action.sa_flags = SA_RESETHAND;
        ::sigemptyset(&Action.sa_mask);
        for (const int Signal : EndingSignals)
            ::sigaddset(&Action.sa_mask, Signal);
        for (std::size_t I = 0; I < std::size(EndingSignals); ++I) {
            ::sigaction(EndingSignals[I], nullptr, &Old_[I]);
            if (Old_[I].sa_handler == SIG_DFL && (Old_[I].sa_flags & SA_SIGINFO) == 0)
                Installed_[I] = ::sigaction(EndingSignals[I], &Action, nullptr) == 0;
        }
    }
    ~TempGuard()
    {
        HavePending = 0;
        for (std::size_t I = 0; I < std::size(EndingSignals); ++I)
            if (Installed_[I])
                ::sigaction(EndingSignals[I], &Old_[I], nullptr);
    }
    TempGuard(const TempGuard&) = delete;
    TempGuard& operator=(const TempGuard&) = delete;

    // Runs Make (which creates the file Path names, or fails) with the
    // signals held, so that a handler finds the name exactly when it exists.
    template <typename F> bool Create(const std::string& Path, F&& Make)
    {
        if (Path.size() >= sizeof PendingTemp)
            return Make();
        const Blocked Hold;
        const bool Made = Make();
        if (Made) {
            std::memcpy(PendingTemp, Path.c_str(), Path.size() + 1);
            HavePending = 1;
        }
        return Made;
    }
    // The name is gone (renamed or removed) once Step has run, whatever it returned.
    template <typename F> int Finish(F&& Step)
    {
        const Blocked Hold;
        const int Error = Step();
        HavePending = 0;
        return Error;
    }

private:
    struct Blocked {
        sigset_t Old{};
        Blocked()
        {
            sigset_t Set;
            ::sigemptyset(&Set);
            for (const int Signal : EndingSignals)
                ::sigaddset(&Set, Signal);
            ::sigprocmask(SIG_BLOCK, &Set, &Old);
        }
        ~Blocked() { ::sigprocmask(SIG_SETMASK, &Old, nullptr); }
    };
    struct sigaction Old_[std::size(EndingSignals)] {};
    bool Installed_[std::size(EndingSignals)] = {};
};

// A new name beside Target: ".NAME.XXXXXX", the X's from the clock and the
// process, another on each attempt.
std::string TempName(const std::filesystem::path& Target, unsigned Attempt)
{
    static const char Letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    timespec Now{};
    ::clock_gettime(CLOCK_REALTIME, &Now);
    std::uint64_t Bits = static_cast<std::uint64_t>(Now.tv_nsec) * 2654435761u ^
                         static_cast<std::uint64_t>(::getpid()) << 20 ^ std::uint64_t{Attempt} * 40503u;
    std::string Suffix;
    for (int I = 0; I < 6; ++I, Bits /= 62)
        Suffix += Letters[Bits % 62];
    return (Target.parent_path() / ("." + Target.filename().string() + "." + Suffix)).string();
}

[[noreturn]] void Fail(const std::string& Reason)
{
    throw FileWriteError(Reason);
}

// The system's own refusal is "Permission denied"; where the entry at Name is
// another user's in a folder open to all with the sticky bit, as /tmp is, that
// is the rule it applied (fs.protected_symlinks, _regular, _fifos), and the
// user is told so.
[[noreturn]] void Refuse(const std::string& Name, int Error, std::string_view What, std::string_view Rule)
{
    struct stat Entry {}, Folder {};
    const std::filesystem::path Path(Name);
    const std::string Parent = Path.has_parent_path() ? Path.parent_path().string() : std::string(".");
    if (Error == EACCES && ::lstat(Name.c_str(), &Entry) == 0 && ::stat(Parent.c_str(), &Folder) == 0 &&
        Entry.st_uid != ::geteuid() && Entry.st_uid != Folder.st_uid && (Folder.st_mode & S_ISVTX) != 0 &&
        (Folder.st_mode & (S_IWOTH | S_IWGRP)) != 0)
        Fail("another user's " + std::string(What) + " in a shared folder, which is not " + std::string(Rule));
    Fail(Error);
}

// What a name stands for once the system has followed its links.
struct Destination {
    std::string Path; // the entry to replace or make; its last part is no link
    bool Exists = false;
    struct stat Info {}; // when it exists
};

// A descriptor closed when it goes out of scope.
struct Descriptor {
    int Fd;
    ~Descriptor()
    {
        if (Fd >= 0)
            ::close(Fd);
    }
};

// What the link at Path holds; empty where it cannot be read.
std::string LinkText(const std::string& Path)
{
    std::string To(PATH_MAX, '\0');
    const ssize_t Length = ::readlink(Path.c_str(), To.data(), To.size());
    To.resize(Length > 0 && static_cast<std::size_t>(Length) < To.size() ? static_cast<std::size_t>(Length) : 0);
    return To;
}

// Where FileName leads, as the system's own open would go: each link is
// followed through the system, which refuses the links its rules refuse
// (another user's link in a shared folder), and a link to a name not there yet
// leads to that name. Nothing is created or changed.
Destination Resolve(const std::string& FileName)
{
    std::string Name = FileName;
    for (int Hops = 0; Hops <= 40; ++Hops) {
        const Descriptor Found{::open(Name.c_str(), O_PATH | O_CLOEXEC)};
        if (Found.Fd < 0 && errno != ENOENT)
            Refuse(Name, errno, "link", "followed");
        struct stat Own {};
        const bool Link = ::lstat(Name.c_str(), &Own) == 0 && S_ISLNK(Own.st_mode);
        if (Found.Fd >= 0) {
            Destination D{Name, true};
            if (::fstat(Found.Fd, &D.Info) != 0)
                Fail(errno);
            if (!Link || !S_ISREG(D.Info.st_mode))
                return D; // a device or pipe is written through the name, links and all
            // The file the system reached, by a path with no link left at its end.
            const std::string Reached = LinkText("/proc/self/fd/" + std::to_string(Found.Fd));
            struct stat There {};
            if (Reached.empty() || ::lstat(Reached.c_str(), &There) != 0 || There.st_dev != D.Info.st_dev ||
                There.st_ino != D.Info.st_ino)
                Fail(ENOENT); // gone, or out of this process's sight
            D.Path = Reached;
            return D;
        }
        if (!Link)
            return {Name, false};
        const std::string To = LinkText(Name);
        if (To.empty())
            Fail(ENOENT);
        const std::filesystem::path Next(To);
        // Not made lexically shorter: ".." in it is for the system to walk.
        Name = Next.is_absolute() ? To : (std::filesystem::path(Name).parent_path() / Next).string();
    }
    Fail(ELOOP);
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
    const Destination Where = Resolve(FileName);
    const std::string& Target = Where.Path;
    const struct stat& Old = Where.Info;
    const bool Exists = Where.Exists;
    if (Exists && S_ISDIR(Old.st_mode))
        Fail(EISDIR);
    if (Exists && !S_ISREG(Old.st_mode)) {
        // A device or a pipe: there is no replacing it. O_CREAT has the system
        // apply its rule for pipes in shared folders.
        const int Fd = ::open(Target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | (S_ISFIFO(Old.st_mode) ? O_CREAT : 0), 0666);
        if (Fd < 0)
            Refuse(Target, errno, "pipe", "written into");
        const int Error = WriteAll(Fd, Bytes);
        if (::close(Fd) != 0 && Error == 0)
            Fail(errno);
        if (Error != 0)
            Fail(Error);
        return;
    }
    if (Exists) {
        // Replaced only where the shell's ">" could write it: a file the user
        // may write, and not another user's in a shared folder (the system's
        // rule, applied to opens that may create). Nothing is changed by it.
        const Descriptor Probe{::open(Target.c_str(), O_WRONLY | O_CREAT | O_NOCTTY | O_CLOEXEC | O_NONBLOCK, 0666)};
        if (Probe.Fd < 0)
            Refuse(Target, errno, "file", "written into");
    }

    // The bytes go first into a file with no name in the target's folder (so
    // on its file system), which a killed program leaves nowhere; where the
    // file system has no such files, into one with a name of its own there.
    const std::filesystem::path Path(Target);
    const std::string Folder = Path.has_parent_path() ? Path.parent_path().string() : std::string(".");
    const mode_t Mode = Exists ? Old.st_mode & 0777 : NewFileMode();
    TempGuard Guard;
    std::string Temp;
    // Named through /proc: without it, an unnamed file could never get a name.
    int Fd = ::access("/proc/self/fd", X_OK) == 0 ? ::open(Folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600) : -1;
    const bool Unnamed = Fd >= 0;
    if (!Unnamed) {
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != ENOENT)
            Fail(errno);
        for (unsigned Attempt = 0; Fd < 0; ++Attempt) {
            Temp = TempName(Path, Attempt);
            int OpenError = 0;
            Guard.Create(Temp, [&] {
                Fd = ::open(Temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0600);
                OpenError = errno;
                return Fd >= 0;
            });
            if (Fd < 0 && (OpenError != EEXIST || Attempt == 100))
                Fail(OpenError);
        }
    }
    // The replaced file's owner and group stay, where the writer may give
    // them (root: both; a user: a group of theirs); else it is the writer's,
    // as a new file would be. Before the mode: a change of owner clears bits.
    if (Exists && (Old.st_uid != ::geteuid() || Old.st_gid != ::getegid()) && ::fchown(Fd, Old.st_uid, Old.st_gid) != 0)
        (void)::fchown(Fd, static_cast<uid_t>(-1), Old.st_gid);
    int Error = ::fchmod(Fd, Mode) == 0 ? 0 : errno;
    if (Error == 0)
        Error = WriteAll(Fd, Bytes);
    if (Error == 0 && ::fsync(Fd) != 0)
        Error = errno;
    if (Error == 0 && Unnamed) {
        // A name for the finished file: the target's own where there is none
        // yet, else one beside it that then replaces the target.
        const std::string Self = "/proc/self/fd/" + std::to_string(Fd);
        const auto Link = [&](const std::string& Name) {
            return ::linkat(AT_FDCWD, Self.c_str(), AT_FDCWD, Name.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
        };
        Error = Exists ? EEXIST : Link(Target);
        for (unsigned Attempt = 0; Error == EEXIST && Attempt <= 100; ++Attempt) {
            Temp = TempName(Path, Attempt);
            if (!Guard.Create(Temp, [&] { return (Error = Link(Temp)) == 0; }))
                Temp.clear();
        }
    }
    if (::close(Fd) != 0 && Error == 0)
        Error = errno;
    if (!Temp.empty())
        Error = Guard.Finish([&] {
            if (Error == 0 && ::rename(Temp.c_str(), Target.c_str()) != 0)
                Error = errno;
            if (Error != 0)
                ::unlink(Temp.c_str());
            return Error;
        });
    if (Error != 0)
        Fail(Error);
}

bool SameFile(const std::string& A, const std::string& B)
{
    struct stat One {}, Other {};
    return ::stat(A.c_str(), &One) == 0 && ::stat(B.c_str(), &Other) == 0 && One.st_dev == Other.st_dev &&
           One.st_ino == Other.st_ino;
}

#endif

} // namespace kibu
