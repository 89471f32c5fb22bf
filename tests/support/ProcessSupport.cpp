#include "ProcessSupport.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace kibu::test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

Environment::Environment()
{
    static const char* const Dropped[] = {"DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY", "HOME", "DBUS_SESSION_BUS_ADDRESS",
                                          "SESSION_MANAGER", "DESKTOP_SESSION", "XDG_", "QT_", "GTK_"};
    for (char** Entry = environ; *Entry != nullptr; ++Entry) {
        const std::string Text = *Entry;
        const std::string Name = Text.substr(0, Text.find('='));
        bool Keep = true;
        for (const char* Drop : Dropped) {
            const std::string_view D = Drop;
            Keep = Keep && (D.ends_with('_') ? !Name.starts_with(D) : Name != D);
        }
        if (Keep)
            Entries_.push_back(Text);
    }
}

Environment& Environment::Set(const std::string& Name, const std::string& Value)
{
    Unset(Name);
    Entries_.push_back(Name + "=" + Value);
    return *this;
}

Environment& Environment::Unset(const std::string& Name)
{
    std::erase_if(Entries_, [&](const std::string& E) { return E.starts_with(Name + "="); });
    return *this;
}

Child::Child(const std::vector<std::string>& Argv, const Environment& Env, const fs::path& Folder,
             const fs::path& Output, int PassFd)
{
    std::vector<char*> Args;
    for (const std::string& A : Argv)
        Args.push_back(const_cast<char*>(A.c_str()));
    Args.push_back(nullptr);
    std::vector<char*> Vars;
    for (const std::string& E : Env.Entries())
        Vars.push_back(const_cast<char*>(E.c_str()));
    Vars.push_back(nullptr);

    Pid_ = ::fork();
    if (Pid_ < 0)
        throw std::runtime_error("fork failed");
    if (Pid_ == 0) {
        // Its own process group, so that whatever it starts goes with it.
        ::setpgid(0, 0);
        const int In = ::open("/dev/null", O_RDONLY);
        const int Out = Output.empty() ? ::open("/dev/null", O_WRONLY)
                                       : ::open(Output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (In < 0 || Out < 0 || ::chdir(Folder.c_str()) != 0)
            ::_exit(126);
        ::dup2(In, 0);
        ::dup2(Out, 1);
        ::dup2(Out, 2);
        if (PassFd >= 0)
            ::dup2(PassFd, 3);
        ::execvpe(Args[0], Args.data(), Vars.data());
        ::_exit(127);
    }
}

Child::~Child()
{
    if (!Status_ && Pid_ > 0) {
        ::kill(-Pid_, SIGKILL);
        ::kill(Pid_, SIGKILL);
        int Raw = 0;
        ::waitpid(Pid_, &Raw, 0);
    }
}

std::optional<int> Child::Wait(std::chrono::milliseconds Timeout)
{
    if (Status_)
        return Status_;
    WaitUntil(
        [&] {
            int Raw = 0;
            if (::waitpid(Pid_, &Raw, WNOHANG) != Pid_)
                return false;
            Status_ = WIFEXITED(Raw) ? WEXITSTATUS(Raw) : 128 + WTERMSIG(Raw);
            return true;
        },
        Timeout);
    return Status_;
}

void Child::Signal(int Number)
{
    if (!Status_)
        ::kill(Pid_, Number);
}

Environment& PrivateFolders::Apply(Environment& Env) const
{
    return Env.Set("HOME", Home_.Path())
        .Set("XDG_CONFIG_HOME", Config_.Path())
        .Set("XDG_CACHE_HOME", Cache_.Path())
        .Set("XDG_DATA_HOME", Data_.Path())
        .Set("XDG_STATE_HOME", State_.Path())
        .Set("XDG_RUNTIME_DIR", Runtime_.Path());
}

std::vector<fs::path> PrivateFolders::Written() const
{
    return {Home_.Path(), Config_.Path(), Cache_.Path(), Data_.Path(), State_.Path()};
}

SessionBus::SessionBus(const fs::path& Socket)
{
    int Pipe[2];
    if (::pipe(Pipe) != 0)
        throw std::runtime_error("pipe failed");
    // Started with none of the user's folders: it leaves nothing in anyone's runtime folder.
    Daemon_ = std::make_unique<Child>(std::vector<std::string>{"dbus-daemon", "--session", "--nofork", "--nosyslog",
                                                               "--print-address=3",
                                                               Socket.empty() ? "--address=unix:dir=" + Folder_.Path().string()
                                                                              : "--address=unix:path=" + Socket.string()},
                                      Environment(), "/", fs::path(), Pipe[1]);
    ::close(Pipe[1]);
    char C = 0;
    while (::read(Pipe[0], &C, 1) == 1 && C != '\n')
        Address_ += C;
    ::close(Pipe[0]);
}

OrphanCatcher::OrphanCatcher()
{
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
}

OrphanCatcher::~OrphanCatcher()
{
    ::prctl(PR_SET_CHILD_SUBREAPER, 0);
}

namespace {

// Every process's parent, from /proc.
std::map<pid_t, pid_t> Parents()
{
    std::map<pid_t, pid_t> Parent;
    for (const auto& Entry : fs::directory_iterator("/proc")) {
        const std::string Name = Entry.path().filename().string();
        if (Name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        // "pid (comm) state ppid ...": comm may hold spaces and parentheses.
        const std::string Stat = ReadFile(Entry.path() / "stat");
        const std::size_t Close = Stat.rfind(')');
        if (Close == std::string::npos)
            continue;
        std::istringstream Rest(Stat.substr(Close + 1));
        std::string State;
        pid_t Ppid = 0;
        if (Rest >> State >> Ppid)
            Parent[std::stoi(Name)] = Ppid;
    }
    return Parent;
}

std::string CommandLine(pid_t Pid)
{
    std::string Text = ReadFile("/proc/" + std::to_string(Pid) + "/cmdline");
    std::replace(Text.begin(), Text.end(), '\0', ' ');
    return Text.empty() ? "(pid " + std::to_string(Pid) + ")" : Text;
}

} // namespace

std::vector<std::string> OrphanCatcher::EndStrays(const std::vector<pid_t>& Known)
{
    const std::map<pid_t, pid_t> Parent = Parents();
    const std::set<pid_t> Skip(Known.begin(), Known.end());
    const auto IsStray = [&](pid_t Pid) {
        for (pid_t P = Pid; P > 1; ) {
            const auto Up = Parent.find(P);
            if (Up == Parent.end() || Skip.contains(P))
                return false;
            if (Up->second == ::getpid())
                return true;
            P = Up->second;
        }
        return false;
    };
    std::vector<pid_t> Strays;
    std::vector<std::string> Lines;
    for (const auto& [Pid, Ppid] : Parent) {
        if (Pid != ::getpid() && IsStray(Pid)) {
            Strays.push_back(Pid);
            Lines.push_back(CommandLine(Pid));
        }
    }
    // Asked first, so that a bus takes its socket with it; then killed. Each
    // is reaped here once it is handed to this process.
    for (const int Sig : {SIGTERM, SIGKILL}) {
        for (const pid_t Pid : Strays)
            ::kill(Pid, Sig);
        WaitUntil(
            [&] {
                std::erase_if(Strays, [](pid_t Pid) { return ::waitpid(Pid, nullptr, WNOHANG) == Pid || ::kill(Pid, 0) != 0; });
                return Strays.empty();
            },
            2s);
    }
    return Lines;
}

std::string ReadFile(const fs::path& Path)
{
    std::ifstream In(Path, std::ios::binary);
    std::stringstream Text;
    Text << In.rdbuf();
    return Text.str();
}

std::string RunTool(const std::vector<std::string>& Argv, const Environment& Env, int* Exit,
                    std::chrono::milliseconds Timeout)
{
    char Pattern[] = "/tmp/kibu-tool.XXXXXX";
    const int Fd = ::mkstemp(Pattern);
    if (Fd < 0)
        throw std::runtime_error("mkstemp failed");
    ::close(Fd);
    std::optional<int> Status;
    {
        Child Tool(Argv, Env, fs::current_path(), Pattern);
        Status = Tool.Wait(Timeout);
    }
    std::string Out = ReadFile(Pattern);
    ::unlink(Pattern);
    if (Exit != nullptr)
        *Exit = Status.value_or(-1);
    return Out;
}

std::map<std::string, std::string> Snapshot(const fs::path& Folder)
{
    std::map<std::string, std::string> Entries;
    for (const auto& Entry : fs::recursive_directory_iterator(Folder)) {
        struct stat Info {};
        ::lstat(Entry.path().c_str(), &Info);
        std::ostringstream Text;
        Text << std::oct << Info.st_mode << std::dec << " size " << Info.st_size << " mtime " << Info.st_mtim.tv_sec
             << "." << Info.st_mtim.tv_nsec;
        if (S_ISREG(Info.st_mode))
            Text << " bytes " << ReadFile(Entry.path());
        Entries[fs::relative(Entry.path(), Folder).string()] = Text.str();
    }
    return Entries;
}

} // namespace kibu::test
