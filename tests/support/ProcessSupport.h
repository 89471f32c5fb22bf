#pragma once
// The built programs and the system's tools run as child processes, with an
// environment of the test's choosing.

#include "PackageWriter.h"

#include <sys/types.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kibu::test {

// NAME=value entries for a child: this process's own, less everything that
// names a display, a session, the user's folders or Qt's settings.
class Environment {
public:
    Environment();
    Environment& Set(const std::string& Name, const std::string& Value);
    Environment& Unset(const std::string& Name);
    const std::vector<std::string>& Entries() const { return Entries_; }

private:
    std::vector<std::string> Entries_;
};

// Empty folders of a child's own for all a user's program may write to: a
// home, the XDG folders and a runtime folder.
class PrivateFolders {
public:
    // Sets HOME and the XDG folders to these.
    Environment& Apply(Environment& Env) const;
    // The folders a program could leave the user's files in (not the runtime one).
    std::vector<std::filesystem::path> Written() const;
    const std::filesystem::path& Runtime() const { return Runtime_.Path(); }

private:
    TempDir Home_, Config_, Cache_, Data_, State_, Runtime_;
};

class Child {
public:
    // Starts Argv[0], looked up in PATH, in Folder. Standard input is empty;
    // standard output and error go to Output (nothing: discarded). PassFd, if
    // not negative, becomes the child's descriptor 3.
    Child(const std::vector<std::string>& Argv, const Environment& Env, const std::filesystem::path& Folder,
          const std::filesystem::path& Output = {}, int PassFd = -1);
    // Kills the child if it still runs.
    ~Child();
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    pid_t Pid() const { return Pid_; }
    // The exit status (128 + signal when killed), or nothing if it still runs after Timeout.
    std::optional<int> Wait(std::chrono::milliseconds Timeout);
    void Signal(int Number);

private:
    pid_t Pid_ = -1;
    std::optional<int> Status_;
};

// A D-Bus session bus of a test's own, as a desktop session has one; its
// socket is Socket, or lies in a private folder. Ends with the object.
class SessionBus {
public:
    explicit SessionBus(const std::filesystem::path& Socket = {});
    // For DBUS_SESSION_BUS_ADDRESS; empty when the bus did not start.
    const std::string& Address() const { return Address_; }
    pid_t Pid() const { return Daemon_->Pid(); }

private:
    TempDir Folder_;
    std::unique_ptr<Child> Daemon_;
    std::string Address_;
};

// While it lives, processes that lose their parent below this one are handed
// to this one rather than to init, so that what a child leaves running behind
// it can still be found.
class OrphanCatcher {
public:
    OrphanCatcher();
    ~OrphanCatcher();
    OrphanCatcher(const OrphanCatcher&) = delete;
    OrphanCatcher& operator=(const OrphanCatcher&) = delete;

    // The command lines of every process below this one but Known (and
    // theirs); each is ended, so that a failed test leaves nothing running.
    std::vector<std::string> EndStrays(const std::vector<pid_t>& Known);
};

// Runs a tool to its end (at most Timeout); its standard output. Exit gets its status.
std::string RunTool(const std::vector<std::string>& Argv, const Environment& Env, int* Exit = nullptr,
                    std::chrono::milliseconds Timeout = std::chrono::seconds(20));

std::string ReadFile(const std::filesystem::path& Path);

// Every entry below Folder, by relative path: its type, size, modification
// time and, for files, the bytes. Equal snapshots: nothing was written there.
std::map<std::string, std::string> Snapshot(const std::filesystem::path& Folder);

// Waits until Ready() or Timeout; true when Ready.
template <class Predicate>
bool WaitUntil(Predicate Ready, std::chrono::milliseconds Timeout)
{
    const auto End = std::chrono::steady_clock::now() + Timeout;
    while (!Ready()) {
        if (std::chrono::steady_clock::now() > End)
            return false;
        ::timespec Pause{0, 20'000'000};
        ::nanosleep(&Pause, nullptr);
    }
    return true;
}

} // namespace kibu::test
