// kibu-info run as a process on package files made here: the Linux program,
// or kibu-info.exe when this test is built for Windows.

#include "CaseName.h"
#include "Forecast.h"
#include "ForecastChart.h"
#include "Gauge.h"
#include "GaugeSamples.h"
#include "PackageWriter.h"
#include "PngImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>

#ifdef _WIN32
#include <windows.h>

#include <cwchar>
#include <cwctype>
#else
#include <csignal>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>
#endif

#ifndef KIBU_INFO_EXE
#error KIBU_INFO_EXE names the tool under test
#endif

namespace {

using namespace kibu::test;
using namespace std::string_literals;
namespace fs = std::filesystem;

// What one run of the tool left behind. RunTool gives 127 for a tool that could not be started
// and, on Linux, 128 plus the signal's number for one ended by a signal, so SIGKILL shows as 137.
// Out and Err hold text only where the sink was a capture file that could be written.
struct ToolResult {
    int Exit = -1;
    std::string Out, Err;
};

// Reads the bytes unchanged. A file that cannot be opened gives an empty text and no error, which
// SharedFolderRules uses to notice a setting it cannot read. On a named pipe the call waits for a
// writer and returns when the writer has closed its end.
std::string ReadAll(const fs::path& Path)
{
    std::ifstream In(Path, std::ios::binary);
    std::stringstream Text;
    Text << In.rdbuf();
    return Text.str();
}

// A UTF-8 name as a path on every system (a plain string is the ANSI code page on Windows).
fs::path Utf8Path(std::string_view Name)
{
    return fs::path(std::u8string(Name.begin(), Name.end()));
}

// Where the tool's standard output or error goes.
enum class Sink {
    Capture,  // a file the test reads back
    Full,     // a device that takes no bytes: /dev/full (under Wine, the same through drive Z:)
    ReadOnly, // a file opened for reading only: every write fails
    Closed,   // Linux: no descriptor at all, as after ">&-"
};

// The defaults describe a plain run: the inherited environment, both outputs captured and no
// limits. Tests name just the fields they change, and designated initializers must follow the
// order of declaration here. The Windows RunTool reads only Env, Out and Err.
struct RunOptions {
    // Variables set for the tool, or removed (no value).
    std::map<std::string, std::optional<std::string>> Env = {};
    Sink Out = Sink::Capture, Err = Sink::Capture;
    // Linux: no file the tool writes grows past this many bytes, as on a full disk.
    std::optional<std::uint64_t> FileSizeLimit = {};
    // Linux: at most this many descriptors open at once.
    std::optional<std::uint64_t> OpenFiles = {};
    // Linux: a command the tool runs under (a fault injector), looked up in PATH.
    std::vector<std::string> Wrapper = {};
};

#ifdef _WIN32

// One argument as the C runtime and CommandLineToArgvW split it back.
std::wstring Quoted(const std::wstring& Arg)
{
    // An empty argument needs the quotes as well, or it would vanish from the command line.
    if (!Arg.empty() && Arg.find_first_of(L" \t\n\v\"") == std::wstring::npos)
        return Arg;
    std::wstring Out = L"\"";
    // Backslashes are held back until the next character is known, because they act as escapes
    // only in front of a quote. In C:\my dir the single backslash stays single; one backslash
    // followed by a quote becomes three and the quote.
    std::size_t Backslashes = 0;
    for (const wchar_t C : Arg) {
        if (C == L'\\') {
            ++Backslashes;
            continue;
        }
        Out.append(C == L'"' ? Backslashes * 2 + 1 : Backslashes, L'\\');
        Out += C;
        Backslashes = 0;
    }
    // The closing quote follows directly, so backslashes at the end are doubled; otherwise the
    // last one would escape that quote and the argument would run on into the next.
    Out.append(Backslashes * 2, L'\\');
    return Out + L"\"";
}

// Under Wine the Linux /dev/full, reached through drive Z:; Windows has no such device.
const fs::path FullDevice = L"Z:\\dev\\full";

// Opens the device as an existing file, so nothing is created by asking. LostOutput skips its
// cases with a full device when this returns false.
bool HaveFullDevice()
{
    const HANDLE H = CreateFileW(FullDevice.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (H == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(H);
    return true;
}

// KIBU_INFO_EXE is relative to this test program's own folder.
fs::path ToolPath()
{
    std::wstring Self(MAX_PATH, L'\0');
    // The returned length leaves out the terminating zero, so the resize cuts the buffer to the
    // path alone and parent_path sees no zeros behind it.
    Self.resize(GetModuleFileNameW(nullptr, Self.data(), static_cast<DWORD>(Self.size())));
    return fs::weakly_canonical(fs::path(Self).parent_path() / KIBU_INFO_EXE);
}

// Runs the tool in Folder with Args; standard input is empty.
ToolResult RunTool(const fs::path& Folder, const std::vector<std::string>& Args, const RunOptions& Options = {})
{
    // The capture files get a folder of their own, so a test that lists the tool's folder finds
    // only the package files and what the tool made there.
    TempDir Capture;
    // The last member makes the opened handles inheritable. Without it the tool would not receive
    // the three standard handles, even though CreateProcessW is told to pass handles on.
    SECURITY_ATTRIBUTES Inherit{sizeof Inherit, nullptr, TRUE};
    const auto Open = [&](const fs::path& Path, DWORD Access, DWORD Disposition) {
        return CreateFileW(Path.c_str(), Access, FILE_SHARE_READ | FILE_SHARE_WRITE, &Inherit, Disposition,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    };
    const auto OpenSink = [&](Sink S, const fs::path& Path) {
        switch (S) {
        case Sink::Full: return Open(FullDevice, GENERIC_WRITE, OPEN_EXISTING);
        // The handle is valid but carries no right to write, so the tool starts normally and meets
        // the failure at its first write.
        case Sink::ReadOnly: return Open(Path, GENERIC_READ, CREATE_ALWAYS);
        default: return Open(Path, GENERIC_WRITE, CREATE_ALWAYS);
        }
    };
    const HANDLE In = Open(L"NUL", GENERIC_READ, OPEN_EXISTING);
    const HANDLE Out = OpenSink(Options.Out, Capture / "out");
    const HANDLE Err = OpenSink(Options.Err, Capture / "err");
    const fs::path Tool = ToolPath();
    std::wstring Line = Quoted(Tool.wstring());
    for (const auto& A : Args)
        Line += L" " + Quoted(Utf8Path(A).wstring());

    // This program's environment with the test's changes, as a block of NAME=value strings.
    std::map<std::wstring, std::wstring> Vars;
    // Windows ignores case in variable names, so the map's key is in capitals while the entry
    // keeps its own spelling. A change given as Path then replaces an inherited PATH and does not
    // stand beside it. The map also keeps the block sorted by those names.
    const auto Upper = [](std::wstring Name) {
        for (wchar_t& C : Name)
            C = static_cast<wchar_t>(towupper(C));
        return Name;
    };
    wchar_t* Strings = GetEnvironmentStringsW();
    for (const wchar_t* Entry = Strings; *Entry != L'\0'; Entry += wcslen(Entry) + 1) {
        const std::wstring Text = Entry;
        // The search starts at the second character because Windows has entries whose names begin
        // with an equals sign, those for the current folder of each drive. A search from 0 would
        // give them all an empty name, and one would overwrite the other.
        const std::size_t Eq = Text.find(L'=', 1);
        if (Eq != std::wstring::npos)
            Vars[Upper(Text.substr(0, Eq))] = Text;
    }
    FreeEnvironmentStringsW(Strings);
    for (const auto& [Name, Value] : Options.Env) {
        const std::wstring Wide = Utf8Path(Name).wstring();
        if (Value)
            Vars[Upper(Wide)] = Wide + L"=" + Utf8Path(*Value).wstring();
        else
            Vars.erase(Upper(Wide));
    }
    // Each entry ends with a zero and one more zero ends the block, so the entries are joined with
    // their terminators.
    std::wstring Block;
    for (const auto& [Name, Entry] : Vars)
        Block += Entry + L'\0';
    Block += L'\0';

    STARTUPINFOW Startup{};
    Startup.cb = sizeof Startup;
    Startup.dwFlags = STARTF_USESTDHANDLES;
    Startup.hStdInput = In;
    Startup.hStdOutput = Out;
    Startup.hStdError = Err;
    PROCESS_INFORMATION Process{};
    // CreateProcessW may write into the command line, so it gets Line's own buffer and not a
    // constant. The flag for a Unicode environment is needed because the block is made of wide
    // characters, and Folder becomes the tool's current folder.
    const bool Started = CreateProcessW(Tool.c_str(), Line.data(), nullptr, nullptr, TRUE,
                                        CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT, Block.data(), Folder.c_str(),
                                        &Startup, &Process) != 0;
    // Read at once, before a later call can replace the error that explains the failed start.
    const DWORD StartError = Started ? 0 : GetLastError();
    DWORD Exit = 127;
    if (Started) {
        WaitForSingleObject(Process.hProcess, INFINITE);
        GetExitCodeProcess(Process.hProcess, &Exit);
        CloseHandle(Process.hThread);
        CloseHandle(Process.hProcess);
    }
    // These handles do not share deletion, so the capture files could not be removed while one of
    // them is open.
    for (const HANDLE H : {In, Out, Err})
        CloseHandle(H);
    if (!Started)
        return {static_cast<int>(Exit), "", "the tool did not start: Windows error " + std::to_string(StartError)};
    return {static_cast<int>(Exit), ReadAll(Capture / "out"), ReadAll(Capture / "err")};
}

#else

// Runs the tool in Folder with Args; standard input is empty.
ToolResult RunTool(const fs::path& Folder, const std::vector<std::string>& Args, const RunOptions& Options = {})
{
    TempDir Capture;
    const fs::path Out = Capture / "out", Err = Capture / "err";
    // Prepared before the fork: the child only opens, duplicates and starts.
    std::vector<std::string> Vars;
    // A variable named in Options.Env is left out of the copy whether it has a new value or none.
    // The next loop adds those with a value, so the tool sees no name twice and a removed variable
    // is just absent.
    for (char** Entry = environ; *Entry != nullptr; ++Entry) {
        const std::string Text = *Entry;
        if (!Options.Env.contains(Text.substr(0, Text.find('='))))
            Vars.push_back(Text);
    }
    for (const auto& [Name, Value] : Options.Env)
        if (Value)
            Vars.push_back(Name + "=" + *Value);
    // Envp and Argv hold pointers into Vars, Options and Args. They are filled only when Vars is
    // complete, since a growing vector moves its strings and would leave the pointers behind.
    std::vector<char*> Envp;
    for (std::string& V : Vars)
        Envp.push_back(V.data());
    Envp.push_back(nullptr);
    std::vector<char*> Argv;
    // A wrapper's words come first and the tool becomes its argument, as in setpriv, its options,
    // the tool, the tool's arguments. Without a wrapper the tool itself is Argv[0], the program
    // that is started.
    for (const auto& W : Options.Wrapper)
        Argv.push_back(const_cast<char*>(W.c_str()));
    Argv.push_back(const_cast<char*>(KIBU_INFO_EXE));
    for (const auto& A : Args)
        Argv.push_back(const_cast<char*>(A.c_str()));
    Argv.push_back(nullptr);
    // Both files are made before the fork, so the child's sinks can open them without creating
    // anything. The read-only sink in particular needs a file that is already there.
    for (const fs::path& Path : {Out, Err})
        ::close(::open(Path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600));
    const auto OpenSink = [](Sink S, const fs::path& Path) {
        switch (S) {
        case Sink::Full: return ::open("/dev/full", O_WRONLY);
        case Sink::ReadOnly: return ::open(Path.c_str(), O_RDONLY);
        // Something real is opened here as well, so that the check for failed opens is the same
        // for all sinks; the child closes descriptor 1 later.
        case Sink::Closed: return ::open("/dev/null", O_WRONLY);
        default: return ::open(Path.c_str(), O_WRONLY);
        }
    };

    // The child leaves only through exec or _exit. A normal exit would run the test program's own
    // cleanup and print its buffered output a second time.
    const pid_t Child = ::fork();
    if (Child == 0) {
        const int In = ::open("/dev/null", O_RDONLY);
        const int O = OpenSink(Options.Out, Out);
        const int E = OpenSink(Options.Err, Err);
        if (In < 0 || O < 0 || E < 0 || ::chdir(Folder.c_str()) != 0)
            ::_exit(127);
        ::dup2(In, 0);
        ::dup2(O, 1);
        ::dup2(E, 2);
        // Closed after the duplication, so that 1 is the lowest free number when the tool starts.
        // A file the tool opens without care would get that number and be mistaken for standard
        // output.
        if (Options.Out == Sink::Closed)
            ::close(1);
        // The limit bounds descriptor numbers, not just their count. With 4, the numbers 0 to 3
        // may be used, which leaves the tool one descriptor beside the standard three. A
        // descriptor still open from the test would take that place, so the others are closed
        // before the limit is set.
        if (Options.OpenFiles) {
            const rlimit Limit{static_cast<rlim_t>(*Options.OpenFiles), static_cast<rlim_t>(*Options.OpenFiles)};
            // Only the standard three left open, as a shell hands them on.
            ::close_range(3, ~0u, 0);
            if (::setrlimit(RLIMIT_NOFILE, &Limit) != 0)
                ::_exit(127);
        }
        // By default SIGXFSZ ends the process. Ignored, which lasts across exec, it lets the write
        // fail with "File too large", the text that the RenderTarget cases expect. The capture
        // files come under the same limit, and that is how a report is cut short in LostCases.
        if (Options.FileSizeLimit) {
            // A full disk as a program meets it: a write stops short, then fails.
            const rlimit Limit{static_cast<rlim_t>(*Options.FileSizeLimit), static_cast<rlim_t>(*Options.FileSizeLimit)};
            ::signal(SIGXFSZ, SIG_IGN);
            if (::setrlimit(RLIMIT_FSIZE, &Limit) != 0)
                ::_exit(127);
        }
        ::execvpe(Argv[0], Argv.data(), Envp.data());
        ::_exit(127);
    }
    int Status = 0;
    ::waitpid(Child, &Status, 0);
    // The captures are read only after the wait, when the tool has written all it will. A tool
    // ended by SIGTERM gives 128 + 15 = 143, which cannot be confused with the statuses 0, 1 and 2
    // that the tests expect.
    return {WIFEXITED(Status) ? WEXITSTATUS(Status) : 128 + WTERMSIG(Status), ReadAll(Out), ReadAll(Err)};
}

#endif

// Well-formed UTF-8: what a JSON reader or a UTF-8 terminal takes as it is.
bool IsUtf8(std::string_view Bytes)
{
    for (std::size_t I = 0; I < Bytes.size();) {
        const auto C = static_cast<unsigned char>(Bytes[I]);
        // The lead byte's top bits give the length of the sequence. A continuation byte or an
        // impossible lead gives 0 and is refused on the next line.
        const std::size_t Length = C < 0x80 ? 1 : (C >> 5) == 0x6 ? 2 : (C >> 4) == 0xE ? 3 : (C >> 3) == 0x1E ? 4 : 0;
        // C0 and C1 could only start a longer spelling of an ASCII character. The last condition
        // keeps the inner loop within the text when a sequence is cut off at the end.
        if (Length == 0 || (Length == 2 && C < 0xC2) || I + Length > Bytes.size())
            return false;
        // The mask keeps the lead byte's own share of the bits. For E2 82 AC, of length 3, it is
        // 0F and leaves 2; the two following bytes add 02 and 2C, which gives 20AC, the euro sign.
        std::uint32_t Code = Length == 1 ? C : C & (0x7F >> Length);
        for (std::size_t K = 1; K < Length; ++K) {
            const auto Next = static_cast<unsigned char>(Bytes[I + K]);
            if ((Next & 0xC0) != 0x80)
                return false;
            Code = Code << 6 | (Next & 0x3F);
        }
        // Indexed by length, the smallest code that needs that many bytes. A smaller code was
        // spelt too long and is refused, as are surrogates and anything above 10FFFF.
        const std::uint32_t Least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (Code < Least[Length] || Code > 0x10FFFF || (Code >= 0xD800 && Code <= 0xDFFF))
            return false;
        I += Length;
    }
    return true;
}

// Follows the message whenever a run is refused for its arguments. The expected texts are built
// with it, so a change to the tool's usage line has to be made here once.
const std::string Usage = "usage: kibu-info [--json] [--at DATE[THH:MM[:SS]]] [--forecast] "
                          "[--render FILE.png [--size WxH] [--scale N]] [FILE]\n";

// The five counts are different powers of two, so a total tells which batches are in it: 28 is 4 +
// 8 + 16, and all five together are the 31 remaining.
PackageImage V200(std::string_view Date) // day 10 of 2026.12.06 gives stages 0 1 0 2 28 0 0
{
    return PackageImage::Valid("2.00").Fields(31, Date, {1, 2, 4, 8, 16});
}

// One run and all that it must show. The files are written into an empty folder, the tool runs
// there with Args, and the status and both outputs are compared in full. Err is empty unless a
// case sets it.
struct InfoCase {
    const char* Name;
    std::map<std::string, PackageImage> Files;
    std::vector<std::string> Args;
    int Exit;
    std::string Out;
    std::string Err = {};
};

// GoogleTest finds this through the argument's type and then shows a case by its name instead of
// by its raw bytes.
void PrintTo(const InfoCase& C, std::ostream* Out) { *Out << C.Name; }

// The forecast of V200 on its own dates; Today marks the row of day 7.
std::string Forecast200Table(std::string_view Today)
{
    // A day has a row only if a total changes on it. On day 1 the batch of 4 moves from stage 2 to
    // stage 3 and joins the 8 there, which gives 12. On day 10 the latest row begun is that of day
    // 7, since the next one starts at day 12, so this is where the mark belongs.
    std::string Table = "Date        Day  S0  S1  S2  S3  S4  S5  S6\n"
                        "2026-12-06    0   1   2   4   8  16   0   0\n"
                        "2026-12-07    1   1   2   0  12  16   0   0\n"
                        "2026-12-11    5   1   2   0   4  24   0   0\n"
                        "2026-12-12    6   0   1   2   0  28   0   0\n"
                        "2026-12-13    7   0   1   0   2  28   0   0" + std::string(Today) + "\n"
                        "2026-12-18   12   0   0   1   0  30   0   0\n"
                        "2026-12-19   13   0   0   0   1  30   0   0\n"
                        "2026-12-24   18   0   0   0   0  31   0   0\n"
                        "2027-01-03   28   0   0   0   0  15  16   0\n"
                        "2027-01-04   29   0   0   0   0   7  24   0\n"
                        "2027-01-05   30   0   0   0   0   1   6  24\n"
                        "2027-01-06   31   0   0   0   0   0   1  30\n"
                        "2027-01-07   32   0   0   0   0   0   0  31\n";
    return Table;
}

std::vector<InfoCase> InfoCases()
{
    const std::string Text200 = "Version:     2.00\nRemaining:   31\nOpened:      2026.12.06\nDays open:   10\n"
                                "Batches:     1 2 4 8 16\nStages 0-6:  0 1 0 2 28 0 0\n";
    // The forecast's report is put together from this head and the tail below, with the line for
    // the days open between them, because that line depends on the moment given with --at.
    const std::string Head200 = "Version:     2.00\nRemaining:   31\nOpened:      2026.12.06\n";
    const std::string Tail200 = "Batches:     1 2 4 8 16\nAll stage 6: day 32, 2027-01-07\n\n";
    // The expected outputs for version 1.10 have a single batch, in the last column. It stays in
    // stage 4 through day 29 and is in stage 6 on day 30, so cases on these two days pin the
    // change from both sides.
    const PackageImage V110 = PackageImage::Valid("1.10", 82).Fields(42, "2026.11.17");
    const std::string Help =
        "Usage: kibu-info [options] [FILE]\n"
        "Shows the state of a Kibu fruit package file.\n\n"
        "Options:\n"
        "  --json                    Print one JSON object.\n"
        "  --at <DATE[THH:MM[:SS]]>  Count the days open at this local moment.\n"
        "  --forecast                Print the stage totals from the opening day on, a\n"
        "                            row for each day they change; with --render, draw\n"
        "                            them as a chart.\n"
        "  --render <FILE.png>       Draw the gauge (the chart with --forecast) into a\n"
        "                            PNG file.\n"
        "  --size <WxH>              Size to draw for (352x326 for the gauge, 640x360\n"
        "                            for the chart).\n"
        "  --scale <N>               Device pixels per pixel (1).\n"
        "  -h, --help                Displays help on commandline options.\n"
        "  -v, --version             Displays version information.\n\n"
        "Arguments:\n"
        "  FILE                      package file (default DIVODODA.DAT)\n";
    const std::string Head110 = "Version:     1.10\nRemaining:   42\nOpened:      2026.11.17\n";
    // The report of Text200 with another opening date, for dates whose separators are not dots.
    // The days and the totals stay the same because such a date still converts to 2026-12-06.
    const auto Text200As = [](const std::string& Opened) {
        return "Version:     2.00\nRemaining:   31\nOpened:      " + Opened +
               "\nDays open:   10\nBatches:     1 2 4 8 16\nStages 0-6:  0 1 0 2 28 0 0\n";
    };
    const auto Json200As = [](const std::string& Opened) {
        return R"({"version":"2.00","remaining":31,"opened":")" + Opened +
               R"(","days_open":10,"batch_counts":[1,2,4,8,16],"stage_totals":[0,1,0,2,28,0,0]})" "\n";
    };
    // Dates that convert (day "6\0") with code page 1252 bytes in the separators.
    const std::string Letters = "2026\x80" "12\xE9" "6\0"s;
    // Code page 1252 assigns no character to 81 and 9D, so these two come out as escapes, while 80
    // and E9 in the string above come out as the euro sign and an accented e. The literals are
    // split after each escape, as a hexadecimal escape would otherwise swallow the digits that
    // follow.
    const std::string Controls = "2026\x81" "12\x9D" "6\0"s;
    const PackageImage MaxCounts =
        PackageImage::Valid("2.00").Fields(INT32_MAX, "2026.12.01", {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX});
    // Status 0 goes with a report, help or version, 1 with a package that cannot be used and 2
    // with arguments that are refused. The cases that print days or a forecast fix the moment with
    // --at; the ones without it end the same way on whatever day the tests run.
    return {
        {"text for 2.00, default file", {{"DIVODODA.DAT", V200("2026.12.06")}}, {"--at", "2026-12-16T15:00"}, 0,
         Text200},
        {"text for 2.00, named file", {{"p.dat", V200("2026.12.06")}}, {"--at=2026-12-16", "p.dat"}, 0, Text200},
        {"json for 2.00", {{"DIVODODA.DAT", V200("2026.12.06")}}, {"--json", "--at", "2026-12-16T23:59:59"}, 0,
         R"({"version":"2.00","remaining":31,"opened":"2026.12.06","days_open":10,"batch_counts":[1,2,4,8,16],)"
         R"("stage_totals":[0,1,0,2,28,0,0]})"
         "\n"},
        {"text for 1.10 on day 30", {{"DIVODODA.DAT", PackageImage::Valid("1.10", 82).Fields(-42, "2026.11.16")}},
         {"--at", "2026-12-16"}, 0,
         "Version:     1.10\nRemaining:   -42\nOpened:      2026.11.16\nDays open:   30\n"
         "Batches:     0 0 0 0 -42\nStages 0-6:  0 0 0 0 0 0 -42\n"},
        {"json for 1.10 on day 29", {{"DIVODODA.DAT", PackageImage::Valid("1.10", 82).Fields(42, "2026.11.17")}},
         {"--json", "--at", "2026-12-16T12:00"}, 0,
         R"({"version":"1.10","remaining":42,"opened":"2026.11.17","days_open":29,"batch_counts":[0,0,0,0,42],)"
         R"("stage_totals":[0,0,0,0,42,0,0]})"
         "\n"},
        {"control bytes in the date escaped", {{"DIVODODA.DAT", V200("\x1b[2J\"\\\x7f\xff\n\0"s)}},
         {"--at", "2026-12-16"}, 1, "", "'\\x0A' is not a valid integer value\n"}, // day piece "\n\0"
        {"date as code page 1252 in text", {{"DIVODODA.DAT", V200(Letters)}}, {"--at", "2026-12-16"}, 0,
         Text200As("2026\u20AC12\u00E96\\x00")},
        {"date as code page 1252 in json", {{"DIVODODA.DAT", V200(Letters)}}, {"--json", "--at", "2026-12-16"}, 0,
         Json200As(R"(2026\u20AC12\u00E96\u0000)")},
        {"C1 controls of the date escaped in text", {{"DIVODODA.DAT", V200(Controls)}}, {"--at", "2026-12-16"}, 0,
         Text200As(R"(2026\x8112\x9D6\x00)")},
        {"C1 controls of the date escaped in json", {{"DIVODODA.DAT", V200(Controls)}},
         {"--json", "--at", "2026-12-16"}, 0, Json200As(R"(2026\u008112\u009D6\u0000)")},
        {"letters of a bad date piece shown", {{"x", V200("2005.03.\xE9\xE9")}}, {"x"}, 1, "",
         "'\u00E9\u00E9' is not a valid integer value\n"},
        {"controls of a bad date piece escaped", {{"x", V200("2005.03.\x9D\x1B")}}, {"x"}, 1, "",
         "'\\x9D\\x1B' is not a valid integer value\n"},
        {"backslash of a bad date piece escaped", {{"x", V200("2005.03.\\\x80")}}, {"x"}, 1, "",
         "'\\\\\u20AC' is not a valid integer value\n"},
        {"missing file", {}, {"missing.dat"}, 1, "", "Error! File \"missing.dat\" does not exist or is invalid!\n"},
        {"missing default file", {}, {}, 1, "", "Error! File \"DIVODODA.DAT\" does not exist or is invalid!\n"},
        {"folder", {}, {"."}, 1, "", "Error! File \".\" does not exist or is invalid!\n"},
        {"wrong signature", {{"x", V200("2026.12.06").Put(0, "riruzoz")}}, {"x"}, 1, "",
         "Error! File \"x\" does not exist or is invalid!\n"},
        {"wrong version", {{"x", PackageImage::Valid("3.05")}}, {"x"}, 1, "",
         "Error! File \"x\" has wrong version number: \"3.05\"\n"},
        {"too short for 2.00", {{"x", V200("2026.12.06").Resize(127)}}, {"x"}, 1, "", "Stream read error\n"},
        {"bad date piece", {{"x", V200("2026.1x.06")}}, {"x"}, 1, "", "'1x' is not a valid integer value\n"},
        {"no such date", {{"x", V200("1900.02.29")}}, {"x"}, 1, "", "Invalid argument to date encode\n"},
        {"unknown option", {}, {"--bogus"}, 2, "", "kibu-info: Unknown option 'bogus'.\n" + Usage},
        {"two files", {}, {"a", "b"}, 2, "", "kibu-info: one FILE at most\n" + Usage},
        {"bad moment", {}, {"--at", "2026-02-30"}, 2, "", "kibu-info: --at: no such date\n" + Usage},
        {"moment without date", {}, {"--at", "T10:00"}, 2, "",
         "kibu-info: --at takes DATE[THH:MM[:SS]], as in 2026-12-16T08:30\n" + Usage},
        {"size without render", {}, {"--size", "10x10"}, 2, "", "kibu-info: --size and --scale go with --render\n" + Usage},
        {"scale out of range", {}, {"--render", "g.png", "--scale", "9"}, 2, "",
         "kibu-info: --scale takes a whole number from 1 to 8\n" + Usage},
        {"version", {}, {"--version"}, 0, "kibu-info 1.0.0.5\n"},
        {"short options run together", {}, {"-vh"}, 0, Help},
        {"help before anything else", {}, {"--forecast", "--help", "--at", "x", "a", "b"}, 0, Help},
        {"help with a value", {}, {"--help=all"}, 2, "", "kibu-info: Unexpected value after '--help'.\n" + Usage},
        {"missing value", {}, {"--json", "--at"}, 2, "", "kibu-info: Missing value after '--at'.\n" + Usage},
        {"value taken whatever it looks like", {}, {"--at", "--json"}, 2, "",
         "kibu-info: --at takes DATE[THH:MM[:SS]], as in 2026-12-16T08:30\n" + Usage},
        {"unknown options listed", {}, {"--bogus", "-xv"}, 2, "", "kibu-info: Unknown options: bogus, x.\n" + Usage},
        {"a bad value before unknown names", {}, {"--bogus", "--json=1"}, 2, "",
         "kibu-info: Unexpected value after '--json'.\n" + Usage},
        {"double dash ends the options", {{"--json", V200("2026.12.06")}}, {"--at=2026-12-16", "--", "--json"}, 0,
         Text200},
        {"moment with a bad time", {}, {"--at", "2026-12-16T24:00"}, 2, "", "kibu-info: --at: no such time of day\n" + Usage},
        {"moment with a short field", {}, {"--at", "2026-12-1"}, 2, "",
         "kibu-info: --at takes DATE[THH:MM[:SS]], as in 2026-12-16T08:30\n" + Usage},
        {"size not WxH", {}, {"--render", "g.png", "--size", "10X10"}, 2, "",
         "kibu-info: --size takes WIDTHxHEIGHT, each 1 to 16384\n" + Usage},

        {"forecast text for 2.00", {{"DIVODODA.DAT", V200("2026.12.06")}}, {"--forecast", "--at", "2026-12-16"}, 0,
         Head200 + "Days open:   10\n" + Tail200 + Forecast200Table("  < today")},
        {"forecast text shows the date as code page 1252", {{"DIVODODA.DAT", V200(Letters)}},
         {"--forecast", "--at", "2026-12-16"}, 0,
         "Version:     2.00\nRemaining:   31\nOpened:      2026\u20AC12\u00E96\\x00\nDays open:   10\n" + Tail200 +
             Forecast200Table("  < today")},
        {"forecast json for 2.00", {{"p.dat", V200("2026.12.06")}}, {"p.dat", "--at=2026-12-16T23:59:59", "--forecast",
         "--json"}, 0,
         R"({"version":"2.00","remaining":31,"opened":"2026.12.06","days_open":10,"batch_counts":[1,2,4,8,16],)"
         R"("all_in_last_stage_day":32,"today_row":4,"forecast":[)"
         R"({"date":"2026-12-06","day":0,"stage_totals":[1,2,4,8,16,0,0]},)"
         R"({"date":"2026-12-07","day":1,"stage_totals":[1,2,0,12,16,0,0]},)"
         R"({"date":"2026-12-11","day":5,"stage_totals":[1,2,0,4,24,0,0]},)"
         R"({"date":"2026-12-12","day":6,"stage_totals":[0,1,2,0,28,0,0]},)"
         R"({"date":"2026-12-13","day":7,"stage_totals":[0,1,0,2,28,0,0]},)"
         R"({"date":"2026-12-18","day":12,"stage_totals":[0,0,1,0,30,0,0]},)"
         R"({"date":"2026-12-19","day":13,"stage_totals":[0,0,0,1,30,0,0]},)"
         R"({"date":"2026-12-24","day":18,"stage_totals":[0,0,0,0,31,0,0]},)"
         R"({"date":"2027-01-03","day":28,"stage_totals":[0,0,0,0,15,16,0]},)"
         R"({"date":"2027-01-04","day":29,"stage_totals":[0,0,0,0,7,24,0]},)"
         R"({"date":"2027-01-05","day":30,"stage_totals":[0,0,0,0,1,6,24]},)"
         R"({"date":"2027-01-06","day":31,"stage_totals":[0,0,0,0,0,1,30]},)"
         R"({"date":"2027-01-07","day":32,"stage_totals":[0,0,0,0,0,0,31]}]})"
         "\n"},
        // Five of the largest counts add up past 32 bits; no total may wrap.
        {"json with totals past 32 bits", {{"DIVODODA.DAT", MaxCounts}}, {"--json", "--at", "2026-12-16"}, 0,
         R"({"version":"2.00","remaining":2147483647,"opened":"2026.12.01","days_open":15,)"
         R"("batch_counts":[2147483647,2147483647,2147483647,2147483647,2147483647],)"
         R"("stage_totals":[0,0,0,2147483647,8589934588,0,0]})"
         "\n"},
        {"forecast with totals past 32 bits", {{"DIVODODA.DAT", MaxCounts}}, {"--forecast", "--json", "--at", "2026-12-16"},
         0,
         R"({"version":"2.00","remaining":2147483647,"opened":"2026.12.01","days_open":15,)"
         R"("batch_counts":[2147483647,2147483647,2147483647,2147483647,2147483647],)"
         R"("all_in_last_stage_day":32,"today_row":6,"forecast":[)"
         R"({"date":"2026-12-01","day":0,"stage_totals":[2147483647,2147483647,2147483647,2147483647,2147483647,0,0]},)"
         R"({"date":"2026-12-02","day":1,"stage_totals":[2147483647,2147483647,0,4294967294,2147483647,0,0]},)"
         R"({"date":"2026-12-06","day":5,"stage_totals":[2147483647,2147483647,0,2147483647,4294967294,0,0]},)"
         R"({"date":"2026-12-07","day":6,"stage_totals":[0,2147483647,2147483647,0,6442450941,0,0]},)"
         R"({"date":"2026-12-08","day":7,"stage_totals":[0,2147483647,0,2147483647,6442450941,0,0]},)"
         R"({"date":"2026-12-13","day":12,"stage_totals":[0,0,2147483647,0,8589934588,0,0]},)"
         R"({"date":"2026-12-14","day":13,"stage_totals":[0,0,0,2147483647,8589934588,0,0]},)"
         R"({"date":"2026-12-19","day":18,"stage_totals":[0,0,0,0,10737418235,0,0]},)"
         R"({"date":"2026-12-29","day":28,"stage_totals":[0,0,0,0,8589934588,2147483647,0]},)"
         R"({"date":"2026-12-30","day":29,"stage_totals":[0,0,0,0,6442450941,4294967294,0]},)"
         R"({"date":"2026-12-31","day":30,"stage_totals":[0,0,0,0,2147483647,4294967294,4294967294]},)"
         R"({"date":"2027-01-01","day":31,"stage_totals":[0,0,0,0,0,2147483647,8589934588]},)"
         R"({"date":"2027-01-02","day":32,"stage_totals":[0,0,0,0,0,0,10737418235]}]})"
         "\n"},
        {"forecast opened in the future marks no row", {{"DIVODODA.DAT", V200("2026.12.06")}},
         {"--forecast", "--at", "2026-12-01T08:00"}, 0,
         Head200 + "Days open:   4 (the opening date is still ahead; no row is today)\n" + Tail200 +
             Forecast200Table("")},
        {"forecast opened tomorrow marks no row", {{"DIVODODA.DAT", PackageImage(V110).Fields(42, "2026.12.17")}},
         {"--forecast", "--json", "--at", "2026-12-16T12:00"}, 0,
         R"({"version":"1.10","remaining":42,"opened":"2026.12.17","days_open":0,"batch_counts":[0,0,0,0,42],)"
         R"("all_in_last_stage_day":30,"today_row":null,"forecast":[)"
         R"({"date":"2026-12-17","day":0,"stage_totals":[0,0,0,0,42,0,0]},)"
         R"({"date":"2027-01-16","day":30,"stage_totals":[0,0,0,0,0,0,42]}]})"
         "\n"},
        {"forecast for 1.10 on day 29", {{"DIVODODA.DAT", V110}}, {"--forecast", "--at", "2026-12-16T12:00"}, 0,
         Head110 + "Days open:   29\nBatches:     0 0 0 0 42\nAll stage 6: day 30, 2026-12-17\n\n"
                   "Date        Day  S0  S1  S2  S3  S4  S5  S6\n"
                   "2026-11-17    0   0   0   0   0  42   0   0  < today\n"
                   "2026-12-17   30   0   0   0   0   0   0  42\n"},
        {"forecast for 1.10 on day 30", {{"DIVODODA.DAT", V110}}, {"--forecast", "--json", "--at", "2026-12-17"}, 0,
         R"({"version":"1.10","remaining":42,"opened":"2026.11.17","days_open":30,"batch_counts":[0,0,0,0,42],)"
         R"("all_in_last_stage_day":30,"today_row":1,"forecast":[)"
         R"({"date":"2026-11-17","day":0,"stage_totals":[0,0,0,0,42,0,0]},)"
         R"({"date":"2026-12-17","day":30,"stage_totals":[0,0,0,0,0,0,42]}]})"
         "\n"},
        {"forecast for a package opened today", {{"DIVODODA.DAT", V200("0000.00.00")}},
         {"--forecast", "--at", "2026-12-16T23:00"}, 0,
         "Version:     2.00\nRemaining:   31\nOpened:      0000.00.00\nDays open:   0\n"
         "Batches:     1 2 4 8 16\nAll stage 6: day 32, 2027-01-17\n\n"
         "Date        Day  S0  S1  S2  S3  S4  S5  S6\n"
         "2026-12-16    0   1   2   4   8  16   0   0  < today\n"
         "2026-12-17    1   1   2   0  12  16   0   0\n"
         "2026-12-21    5   1   2   0   4  24   0   0\n"
         "2026-12-22    6   0   1   2   0  28   0   0\n"
         "2026-12-23    7   0   1   0   2  28   0   0\n"
         "2026-12-28   12   0   0   1   0  30   0   0\n"
         "2026-12-29   13   0   0   0   1  30   0   0\n"
         "2027-01-03   18   0   0   0   0  31   0   0\n"
         "2027-01-13   28   0   0   0   0  15  16   0\n"
         "2027-01-14   29   0   0   0   0   7  24   0\n"
         "2027-01-15   30   0   0   0   0   1   6  24\n"
         "2027-01-16   31   0   0   0   0   0   1  30\n"
         "2027-01-17   32   0   0   0   0   0   0  31\n"},
        {"forecast with a bad date piece", {{"x", V200("2026.1x.06")}}, {"--forecast", "x"}, 1, "",
         "'1x' is not a valid integer value\n"},
        {"forecast with no such date", {{"x", V200("1900.02.29")}}, {"--forecast", "--json", "x"}, 1, "",
         "Invalid argument to date encode\n"},
        {"forecast of a missing file", {}, {"--forecast", "--render", "c.png", "missing.dat"}, 1, "",
         "Error! File \"missing.dat\" does not exist or is invalid!\n"},
        {"forecast takes no value", {}, {"--forecast=yes"}, 2, "",
         "kibu-info: Unexpected value after '--forecast'.\n" + Usage},
        {"forecast size without render", {}, {"--forecast", "--size", "640x360"}, 2, "",
         "kibu-info: --size and --scale go with --render\n" + Usage},
    };
}

class KibuInfoTest : public testing::TestWithParam<InfoCase> {};

TEST_P(KibuInfoTest, PrintsAndExits)
{
    const InfoCase& C = GetParam();
    TempDir Dir;
    // A case without files runs in an empty folder, which is how the missing default file is
    // tested.
    for (const auto& [Name, Image] : C.Files)
        Image.WriteTo(Dir / Name);
    const ToolResult R = RunTool(Dir.Path(), C.Args);
    EXPECT_EQ(R.Exit, C.Exit);
    EXPECT_EQ(R.Out, C.Out);
    EXPECT_EQ(R.Err, C.Err);
    EXPECT_TRUE(IsUtf8(R.Out) && IsUtf8(R.Err));
    // Nothing is written beside the package files.
    std::size_t Entries = 0;
    for (const auto& Entry : fs::directory_iterator(Dir.Path())) {
        // u8string gives UTF-8 on Windows too, where string would give the ANSI code page, and the
        // names in the cases are UTF-8.
        const std::u8string Utf8Name = Entry.path().filename().u8string();
        const std::string Name(Utf8Name.begin(), Utf8Name.end());
        EXPECT_TRUE(C.Files.contains(Name)) << Name;
        ++Entries;
    }
    // The loop above catches an entry that is new; the count catches a package file that has gone.
    EXPECT_EQ(Entries, C.Files.size());
}

INSTANTIATE_TEST_SUITE_P(Runs, KibuInfoTest, testing::ValuesIn(InfoCases()), CaseName());

TEST(KibuInfo, ControlBytesInTheDateAreEscapedInBothForms)
{
    TempDir Dir;
    // A date that converts (day "7\0") yet carries bytes a terminal would act on.
    const std::string Date = "2026\x1b" "12.7\0"s;
    // The date field is ten bytes long, and the zero at the end is one of them. The s suffix keeps
    // that zero; without it the literal would end early and the date would have nine bytes.
    ASSERT_EQ(Date.size(), 10u);
    V200(Date).WriteTo(Dir / "DIVODODA.DAT");
    for (const bool Forecast : {false, true}) {
        // The list grows within one pass: the text form runs first, then the same arguments with
        // --json added.
        std::vector<std::string> Args{"--at", "2026-12-17"};
        if (Forecast)
            Args.push_back("--forecast");
        const ToolResult Text = RunTool(Dir.Path(), Args);
        EXPECT_EQ(Text.Exit, 0) << Text.Err;
        EXPECT_NE(Text.Out.find("Opened:      2026\\x1B12.7\\x00\n"), std::string::npos) << Text.Out;
        EXPECT_NE(Text.Out.find("Days open:   10\n"), std::string::npos) << Text.Out;
        Args.push_back("--json");
        const ToolResult Json = RunTool(Dir.Path(), Args);
        EXPECT_NE(Json.Out.find(R"("opened":"2026\u001B12.7\u0000")"), std::string::npos) << Json.Out;
        // Both outputs must be plain printable ASCII and line feeds. Bytes from 80 up fail whether
        // char is signed or not: negative values are below 20, unsigned ones are above 7E.
        for (const std::string& Out : {Text.Out, Json.Out})
            for (const char Ch : Out)
                EXPECT_TRUE(Ch == '\n' || (Ch >= 0x20 && Ch < 0x7F)) << "raw byte " << int(Ch);
    }
}

#ifndef _WIN32
TEST(KibuInfo, FifoFailsAtOnce)
{
    TempDir Dir;
    ASSERT_EQ(::mkfifo((Dir / "DIVODODA.DAT").c_str(), 0600), 0);
    // Opening a pipe for reading normally waits for a writer, and none comes here. RunTool has no
    // time limit, so a tool that waited would show as a test that hangs rather than as one that
    // fails.
    const ToolResult Fifo = RunTool(Dir.Path(), {});
    EXPECT_EQ(Fifo.Exit, 1);
    EXPECT_EQ(Fifo.Err, "Error! File \"DIVODODA.DAT\" does not exist or is invalid!\n");
}
#endif

TEST(KibuInfo, RenderingLeavesThePackageUnchanged)
{
    TempDir Dir;
    const PackageImage Package = V200("2026.12.06");
    Package.WriteTo(Dir / "DIVODODA.DAT");
    // The time is compared as well as the bytes, since a package rewritten with the same content
    // would pass a comparison of bytes alone.
    const auto Before = fs::last_write_time(Dir / "DIVODODA.DAT");
    EXPECT_EQ(RunTool(Dir.Path(), {"--render", "g.png"}).Exit, 0);
    EXPECT_EQ(fs::last_write_time(Dir / "DIVODODA.DAT"), Before);
    EXPECT_EQ(ReadAll(Dir / "DIVODODA.DAT"), std::string(Package.Bytes().begin(), Package.Bytes().end()));
}

// File names in any script reach the core and the image writer intact, and
// come back in messages as they were given.
TEST(KibuInfo, FileNamesInAnyScript)
{
    const std::string Json =
        R"({"version":"2.00","remaining":31,"opened":"2026.12.06","days_open":10,"batch_counts":[1,2,4,8,16],)"
        R"("stage_totals":[0,1,0,2,28,0,0]})"
        "\n";
    // The second name has a space in it, so it also has to survive the quoting of the Windows
    // command line as one argument.
    for (const std::string Name : {"Φρούτα.dat", "水果 包.dat", "Ωmega-σ.DAT"}) {
        TempDir Dir;
        V200("2026.12.06").WriteTo(Dir.Path() / Utf8Path(Name));
        // Name is used twice, for the package and, with .png added, for the image, so one run
        // checks both ways a file name enters the tool.
        const ToolResult Run = RunTool(Dir.Path(), {"--json", "--at", "2026-12-16", "--render", Name + ".png", Name});
        EXPECT_EQ(Run.Exit, 0) << Name << ": " << Run.Err;
        EXPECT_EQ(Run.Out, Json) << Name;
        EXPECT_EQ(PngImage(Dir.Path() / Utf8Path(Name + ".png")).width(), 352) << Name;

        // The name comes back as the same UTF-8 bytes, on Windows from the wide command line.
        const ToolResult Missing = RunTool(Dir.Path(), {"x" + Name});
        EXPECT_EQ(Missing.Exit, 1) << Name;
        EXPECT_EQ(Missing.Err, "Error! File \"x" + Name + "\" does not exist or is invalid!\n");
    }
}

// The rendered gauge puts each stage's colour where its total puts it.
TEST(KibuInfo, RendersTheGauge)
{
    TempDir Dir;
    // The date 0000.00.00 counts as opened today, so the package is at day 0 whenever the test
    // runs, and the render needs no --at.
    PackageImage::Valid("2.00").Fields(0, "0000.00.00", {SampleBatches.begin(), SampleBatches.end()}).WriteTo(Dir / "DIVODODA.DAT");
    // The gauge's own size, the same at double scale, and a taller shape. Each render writes to
    // the same name, so the second and third also replace an existing image.
    for (const auto& [Scale, Size] : {std::pair{1, std::pair{352, 326}}, {2, {352, 326}}, {1, {500, 700}}}) {
        const auto [W, H] = Size;
        const ToolResult R = RunTool(Dir.Path(), {"--render", "gauge.png", "--size",
                                                  std::to_string(W) + "x" + std::to_string(H), "--scale",
                                                  std::to_string(Scale)});
        ASSERT_EQ(R.Exit, 0) << R.Err;
        PngImage Image(Dir / "gauge.png");
        // --size is in logical pixels and the file has Scale times as many each way: 352x326 at
        // scale 2 gives 704x652.
        ASSERT_EQ(Image.width(), W * Scale);
        ASSERT_EQ(Image.height(), H * Scale);
        // The samples are asked for in logical W and H, so the picture has to say how many device
        // pixels one of those takes.
        Image.setDevicePixelRatio(Scale);
        SCOPED_TRACE("at " + std::to_string(Scale) + "x");
        EXPECT_EQ(GaugeMismatches(Image, W, H, SamplePackage, 0xF0F0F0), std::vector<std::string>{});
    }
}

// The chart puts each stage's band where the forecast puts it, and frames today's column.
TEST(KibuInfo, RendersTheForecastChart)
{
    namespace chart = kibu::chart;
    // The expected picture comes from the program's own forecast and layout code. The test
    // therefore checks that the drawing agrees with them, while the numbers themselves are pinned
    // by the forecast cases in InfoCases.
    const auto Rows = kibu::Forecast(kibu::Version200, {1, 2, 4, 8, 16});
    const std::uint32_t Face = 0xF0F0F0, Ink = 0;
    struct Render {
        std::vector<std::string> Args;
        int W, H, Scale;
    };
    for (const Render& R : {Render{{}, chart::DefaultWidth, chart::DefaultHeight, 1},
                            {{"--scale", "2"}, chart::DefaultWidth, chart::DefaultHeight, 2},
                            {{"--size", "900x500"}, 900, 500, 1}}) {
        TempDir Dir;
        V200("2026.12.06").WriteTo(Dir / "DIVODODA.DAT");
        std::vector<std::string> Args{"--forecast", "--at", "2026-12-16", "--render", "chart.png"};
        Args.insert(Args.end(), R.Args.begin(), R.Args.end());
        const ToolResult Run = RunTool(Dir.Path(), Args);
        ASSERT_EQ(Run.Exit, 0) << Run.Err;
        EXPECT_NE(Run.Out.find("  < today\n"), std::string::npos) << "the table is printed too";
        // The package and the chart, so no other file was left in the folder.
        EXPECT_EQ(std::distance(fs::directory_iterator(Dir.Path()), fs::directory_iterator()), 2);
        const PngImage Image(Dir / "chart.png");
        ASSERT_EQ(Image.width(), R.W * R.Scale);
        ASSERT_EQ(Image.height(), R.H * R.Scale);

        const chart::Layout L = chart::ComputeLayout(R.W, R.H, Rows);
        // The colour at logical pixel (X, Y), in the middle of its device pixels.
        const auto At = [&](double X, double Y) {
            // The half is a whole-number division: 0 at scale 1 and 1 at scale 2, where logical
            // pixel 10 covers device pixels 20 and 21 and the sample is taken at 21. The mask
            // drops the alpha byte, so colours compare as plain RGB.
            return Image.pixel(static_cast<int>(X * R.Scale + R.Scale / 2), static_cast<int>(Y * R.Scale + R.Scale / 2)) &
                   0xFFFFFF;
        };
        // The edge of the next day's column closes this one, and for the last day that is the edge
        // at DayCount. The middle keeps the sample away from the frame drawn on the edges of
        // today's column.
        const auto Middle = [&](int Day) { return (chart::ColumnLeft(L, Day) + chart::ColumnLeft(L, Day + 1)) / 2.0; };
        // Halfway up a band: a value within it, between two whole values.
        const auto Height = [&](double Value) {
            // Y grows downwards, so value 0 is at the bottom of the plot and AxisMax at its top.
            // The samples use values inside a band, such as 20 for the band from 16 to 24, so that
            // rounding to a pixel cannot cross into a neighbour.
            return L.Plot.Bottom - Value * (L.Plot.Bottom - L.Plot.Top) / static_cast<double>(L.AxisMax);
        };
        const std::string Case = std::to_string(R.W) + "x" + std::to_string(R.H) + " at " + std::to_string(R.Scale);
        // Day 0 from the bottom: 16 in stage 4, 8 in 3, 4 in 2, 2 in 1, 1 in 0.
        for (const auto& [Value, Stage] : {std::pair{8.0, 4}, {20.0, 3}, {26.0, 2}, {29.0, 1}, {30.5, 0}})
            EXPECT_EQ(At(Middle(0), Height(Value)), Rgb(kibu::gauge::StageColors[Stage])) << Case << " day 0 at " << Value;
        // Day 30: 24 in stage 6, 6 in 5, 1 in 4; from day 32 all in 6.
        for (const auto& [Value, Stage] : {std::pair{12.0, 6}, {27.0, 5}, {30.5, 4}})
            EXPECT_EQ(At(Middle(30), Height(Value)), Rgb(kibu::gauge::StageColors[Stage])) << Case << " day 30 at " << Value;
        // In the last column all 31 are in stage 6, so even 30.5 has its colour. On day 30 the
        // same height still belonged to stage 4.
        EXPECT_EQ(At(Middle(L.DayCount - 1), Height(30.5)), Rgb(kibu::gauge::StageColors[6])) << Case;
        // The bars end at 31, the number of fruits, so a sample at 35 meets the bare background.
        EXPECT_EQ(At(Middle(20), Height(35)), Face) << Case << " above the bars";
        // Today is day 10: its column's edges are framed, its bar shows between them.
        EXPECT_EQ(At(chart::ColumnLeft(L, 10), Height(20)), Ink) << Case;
        // The right side of today's frame lies on the left edge of the next day's column.
        EXPECT_EQ(At(chart::ColumnLeft(L, 11), Height(20)), Ink) << Case;
        EXPECT_EQ(At(Middle(10), Height(20)), Rgb(kibu::gauge::StageColors[4])) << Case;
        EXPECT_EQ(At(Middle(10), Height(35)), Face) << Case << " inside the frame, above the bar";
        EXPECT_NE(At(chart::ColumnLeft(L, 9), Height(20)), Ink) << Case << " no frame around day 9";
        // The legend's first swatch.
        EXPECT_EQ(At(L.Plot.Right + 22, L.Plot.Top + 6), Rgb(kibu::gauge::StageColors[0])) << Case;
    }
}

// Before the opening date no column is today's, not even the one of the days it counts.
TEST(KibuInfo, ForecastChartOfAFuturePackageFramesNoDay)
{
    namespace chart = kibu::chart;
    TempDir Dir;
    V200("2026.12.06").WriteTo(Dir / "DIVODODA.DAT");
    // This is ten days before the opening. The tool reports the distance without a sign, so its
    // count is 10, just as for a package opened ten days ago. A chart that went by the count alone
    // would frame day 10 here.
    const ToolResult Run = RunTool(Dir.Path(), {"--forecast", "--at", "2026-11-26", "--render", "chart.png"});
    ASSERT_EQ(Run.Exit, 0) << Run.Err;
    EXPECT_NE(Run.Out.find("Days open:   10 (the opening date"), std::string::npos) << Run.Out;
    const PngImage Image(Dir / "chart.png");
    const chart::Layout L =
        chart::ComputeLayout(chart::DefaultWidth, chart::DefaultHeight, kibu::Forecast(kibu::Version200, {1, 2, 4, 8, 16}));
    // Samples each column's left edge at half the plot's height, where a frame would show. Zero is
    // black, the frame's colour in the test above.
    for (int Day = 0; Day < L.DayCount; ++Day)
        EXPECT_NE(Image.pixel(chart::ColumnLeft(L, Day), (L.Plot.Top + L.Plot.Bottom) / 2) & 0xFFFFFF, 0u) << Day;
}

// Every file below Folder, by its path relative to Folder with forward
// slashes, as UTF-8; links are listed by their own name, folders only when asked.
std::vector<std::string> FilesBelow(const fs::path& Folder, bool WithFolders = false)
{
    std::vector<std::string> Names;
    // The iterator does not go through links to folders by default, so a link appears once under
    // its own name and what it leads to is not listed below it.
    for (const auto& Entry : fs::recursive_directory_iterator(Folder)) {
        if (!WithFolders && Entry.is_directory() && !Entry.is_symlink())
            continue;
        const std::u8string Name = Entry.path().lexically_relative(Folder).generic_u8string();
        Names.emplace_back(Name.begin(), Name.end());
    }
    // The order in which a folder is read is not defined, and callers compare with fixed lists.
    // The order is by bytes, so capitals come first: DIVODODA.DAT stands before g.png.
    std::sort(Names.begin(), Names.end());
    return Names;
}

// One line of the tool's own, starting with Start.
::testing::AssertionResult IsOneLineStarting(const std::string& Text, const std::string& Start)
{
    // The first line feed has to be the last character, which leaves room for exactly one line. An
    // empty text fails at ends_with already, before its size is used.
    if (Text.starts_with(Start) && Text.ends_with('\n') && Text.find('\n') == Text.size() - 1)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "not one line starting \"" << Start << "\": \"" << Text << "\"";
}

// ---- Output that does not arrive is an error ----

struct LostCase {
    const char* Name;
    std::vector<std::string> Args;
    Sink Out, Err;
    std::optional<std::uint64_t> Limit = {}; // Linux: the file size at which writes stop
    // What is left to see on standard error when it is captured.
    std::string ErrStart = "Cannot write to standard output: ";
};

void PrintTo(const LostCase& C, std::ostream* Out) { *Out << C.Name; }

std::vector<LostCase> LostCases()
{
    // Most cases rely on the default ErrStart and name only the sinks. The limit of 100 bytes is
    // shorter than the JSON report but leaves room for the error message. The limit of 20 hits the
    // message itself: "kibu-info: " takes 11 bytes and "Missing v" the other 9.
    return {
        {"report to a full device", {"--at", "2026-12-16"}, Sink::Full, Sink::Capture},
        {"json to a full device", {"--json", "--at", "2026-12-16"}, Sink::Full, Sink::Capture},
        {"forecast to a file open for reading", {"--forecast", "--at", "2026-12-16"}, Sink::ReadOnly, Sink::Capture},
        {"report lost after the image", {"--render", "g.png"}, Sink::ReadOnly, Sink::Capture},
        {"help to a full device", {"--help"}, Sink::Full, Sink::Capture},
        {"version to a file open for reading", {"--version"}, Sink::ReadOnly, Sink::Capture},
        {"error text to a full device", {"missing.dat"}, Sink::Capture, Sink::Full},
        {"usage text to a file open for reading", {"--bogus"}, Sink::Capture, Sink::ReadOnly},
        {"report and error text both lost", {"--json"}, Sink::Full, Sink::Full},
#ifndef _WIN32
        {"report cut short", {"--json", "--at", "2026-12-16"}, Sink::Capture, Sink::Capture, 100},
        {"usage text cut short", {"--at"}, Sink::Capture, Sink::Capture, 20, "kibu-info: Missing v"},
        // The image takes no descriptor's place: the report is what is lost, by name.
        {"report to a closed output", {"--render", "g.png"}, Sink::Closed, Sink::Capture, {},
         "Cannot write to standard output: it is closed\n"},
#endif
    };
}

class LostOutput : public testing::TestWithParam<LostCase> {};

TEST_P(LostOutput, EndsWithStatusOne)
{
    const LostCase& C = GetParam();
#ifdef _WIN32
    if ((C.Out == Sink::Full || C.Err == Sink::Full) && !HaveFullDevice())
        GTEST_SKIP() << "no full device outside Wine";
#endif
    TempDir Dir;
    V200("2026.12.06").WriteTo(Dir / "DIVODODA.DAT");
    const ToolResult R = RunTool(Dir.Path(), C.Args, {.Out = C.Out, .Err = C.Err, .FileSizeLimit = C.Limit});
    // The status is 1 for refused arguments too. With --bogus the tool ends with 2 when its
    // message arrives, as InfoCases shows, but here the lost output decides.
    EXPECT_EQ(R.Exit, 1);
    // A size limit applies to both capture files, so the limit alone does not tell which text was
    // lost. The expected message does: one that starts with "Cannot" reports lost output, while
    // "kibu-info: Missing v" is itself the text that was cut.
    const bool OutLost = C.Out != Sink::Capture || (C.Limit && C.ErrStart.starts_with("Cannot"));
    if (C.Err == Sink::Capture && OutLost) {
        EXPECT_TRUE(IsOneLineStarting(R.Err, C.ErrStart));
    } else if (C.Err == Sink::Capture) {
        EXPECT_EQ(R.Err, C.ErrStart) << "the error text as far as it got";
    }
    if (!OutLost) {
        // In these cases the tool had only an error to tell, so its standard output has to stay
        // empty although it worked.
        EXPECT_EQ(R.Out, "") << "nothing but the error";
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, LostOutput, testing::ValuesIn(LostCases()), CaseName());

// ---- The image replaces a file whole, or not at all ----

enum class Content { Package, OldImage, Image, Other };

std::ostream& operator<<(std::ostream& Out, Content C)
{
    // Indexed by the enumerator's value, so the names must stand in the order of the enumeration.
    static const char* const Names[] = {"the package", "the old image", "the image", "other bytes"};
    return Out << Names[static_cast<int>(C)];
}

// One render with --render's value as the target. Before says what is prepared at or around that
// name, and After lists what must be there when the tool has ended, with no other file beside it.
struct TargetCase {
    const char* Name;
    std::string Target; // --render's value; the package is v.dat
    enum { Nothing, OldImage, Subfolder, HardLink, SymbolicLink, DanglingLink } Before;
    int Exit;
    std::string ErrStart;                 // the one line on standard error, as far as the reason
    std::map<std::string, Content> After; // every file then, read through its name
    std::optional<std::uint64_t> Limit = {};
};

void PrintTo(const TargetCase& C, std::ostream* Out) { *Out << C.Name; }

std::vector<TargetCase> TargetCases()
{
    using C = Content;
    using T = TargetCase;
    // Holds the message up to the reason's fixed part. IsOneLineStarting lets more follow on the
    // same line but no second line.
    const auto Refused = [](const std::string& Target) {
        return "Cannot write image \"" + Target + "\": that is the package file \"v.dat\"";
    };
    // Folders are not listed in After, which is why the case of an image written over a folder
    // expects the package alone. The limit of 4096 bytes stops the image partway while the package
    // stays readable.
    return {
        {"a new image", "g.png", T::Nothing, 0, "", {{"v.dat", C::Package}, {"g.png", C::Image}}},
        {"an old image replaced", "g.png", T::OldImage, 0, "", {{"v.dat", C::Package}, {"g.png", C::Image}}},
        {"an image in a subfolder", "sub/g.png", T::Subfolder, 0, "", {{"v.dat", C::Package}, {"sub/g.png", C::Image}}},
        {"into a missing folder", "none/g.png", T::Nothing, 1, "Cannot write image \"none/g.png\": ",
         {{"v.dat", C::Package}}},
        {"over the package", "v.dat", T::Nothing, 1, Refused("v.dat"), {{"v.dat", C::Package}}},
        {"over the package by another path", "sub/../v.dat", T::Subfolder, 1, Refused("sub/../v.dat"),
         {{"v.dat", C::Package}}},
        {"over the package through a hard link", "h.png", T::HardLink, 1, Refused("h.png"),
         {{"v.dat", C::Package}, {"h.png", C::Package}}},
#ifdef _WIN32
        {"over the package spelt in capitals", "V.DAT", T::Nothing, 1, Refused("V.DAT"), {{"v.dat", C::Package}}},
#else
        {"over the package through a symbolic link", "s.png", T::SymbolicLink, 1, Refused("s.png"),
         {{"v.dat", C::Package}, {"s.png", C::Package}}},
        {"over a folder", "sub", T::Subfolder, 1, "Cannot write image \"sub\": Is a directory\n", {{"v.dat", C::Package}}},
        {"through a link to a file not there yet", "s.png", T::DanglingLink, 0, "",
         {{"v.dat", C::Package}, {"s.png", C::Image}, {"sub/new.png", C::Image}}},
        {"a full disk leaves nothing", "g.png", T::Nothing, 1, "Cannot write image \"g.png\": File too large",
         {{"v.dat", C::Package}}, 4096},
        {"a full disk leaves the old image", "g.png", T::OldImage, 1, "Cannot write image \"g.png\": File too large",
         {{"v.dat", C::Package}, {"g.png", C::OldImage}}, 4096},
#endif
    };
}

class RenderTarget : public testing::TestWithParam<TargetCase> {};

TEST_P(RenderTarget, ReplacedWholeOrNotAtAll)
{
    const TargetCase& C = GetParam();
    TempDir Dir;
    const PackageImage Package = V200("2026.12.06");
    Package.WriteTo(Dir / "v.dat");
    const std::string PackageBytes(Package.Bytes().begin(), Package.Bytes().end());
    const std::string Old = "an image from before";
    switch (C.Before) {
    case TargetCase::Nothing: break;
    case TargetCase::OldImage: std::ofstream(Dir / C.Target, std::ios::binary) << Old; break;
    case TargetCase::Subfolder: fs::create_directory(Dir / "sub"); break;
    case TargetCase::HardLink: fs::create_hard_link(Dir / "v.dat", Dir / C.Target); break;
    // A relative link is resolved from the folder it lies in, so this one leads to the package
    // beside it.
    case TargetCase::SymbolicLink: fs::create_symlink("v.dat", Dir / C.Target); break;
    case TargetCase::DanglingLink:
        // The folder exists and only the file in it is missing, so the render can make the file
        // through the link.
        fs::create_directory(Dir / "sub");
        fs::create_symlink("sub/new.png", Dir / C.Target);
        break;
    }

    const ToolResult R = RunTool(Dir.Path(), {"--render", C.Target, "v.dat"}, {.FileSizeLimit = C.Limit});
    EXPECT_EQ(R.Exit, C.Exit) << R.Err;
    if (C.Exit == 0) {
        EXPECT_EQ(R.Err, "");
    } else {
        EXPECT_TRUE(IsOneLineStarting(R.Err, C.ErrStart));
    }

    std::map<std::string, Content> After;
    for (const std::string& Name : FilesBelow(Dir.Path())) {
        const fs::path Path = Dir.Path() / Utf8Path(Name);
        const std::string Bytes = ReadAll(Path);
        const PngImage Image = PngImage::FromBytes(Bytes);
        // The package and the old image are told by their bytes, and only then is the decoded size
        // looked at. ReadAll follows links, so a link to v.dat counts as the package.
        After[Name] = Bytes == PackageBytes                                 ? Content::Package
                      : Bytes == Old                                        ? Content::OldImage
                      : Image.width() == 352 && Image.height() == 326 ? Content::Image
                                                                            : Content::Other;
    }
    // The whole map is compared, so a temporary file left behind fails the test just as a changed
    // or missing file does.
    EXPECT_EQ(After, C.After);
#ifndef _WIN32
    if (C.Before == TargetCase::SymbolicLink || C.Before == TargetCase::DanglingLink) {
        EXPECT_TRUE(fs::is_symlink(Dir / C.Target)) << "the link stays a link";
    }
#endif
}

INSTANTIATE_TEST_SUITE_P(Runs, RenderTarget, testing::ValuesIn(TargetCases()), CaseName());

#ifndef _WIN32
// A wrapper that runs the tool as Account, with its groups alone.
std::vector<std::string> RunAs(const passwd& Account)
{
    // The groups are cleared because root's own supplementary groups would otherwise stay with the
    // process and could still open files to it.
    return {"setpriv", "--reuid=" + std::to_string(Account.pw_uid), "--regid=" + std::to_string(Account.pw_gid),
            "--clear-groups"};
}
#endif

// A read-only image is the user's word that it stays: it is not replaced.
TEST(KibuInfo, ReadOnlyImageIsKept)
{
    TempDir Dir;
    V200("2026.12.06").WriteTo(Dir / "DIVODODA.DAT");
    const fs::path Image = Dir / "g.png";
    std::ofstream(Image) << "an image from before";
    RunOptions Options;
#ifdef _WIN32
    ASSERT_TRUE(SetFileAttributesW(Image.c_str(), FILE_ATTRIBUTE_READONLY));
#else
    ASSERT_EQ(::chmod(Image.c_str(), 0444), 0);
    if (::geteuid() == 0) {
        // Root may write any file: the render runs as the account "nobody", in a folder of its own.
        const passwd* Nobody = ::getpwnam("nobody");
        if (Nobody == nullptr)
            GTEST_SKIP() << "run as root, with no account \"nobody\" to render as";
        // The folder goes to the account too. Otherwise the folder would refuse the new file and
        // the test would pass without the image's own mode playing a part.
        for (const fs::path& Path : {Dir.Path(), Dir / "DIVODODA.DAT", Image})
            ASSERT_EQ(::chown(Path.c_str(), Nobody->pw_uid, Nobody->pw_gid), 0);
        Options.Wrapper = RunAs(*Nobody);
    }
#endif
    const ToolResult R = RunTool(Dir.Path(), {"--render", "g.png"}, Options);
    EXPECT_EQ(R.Exit, 1);
#ifdef _WIN32
    EXPECT_TRUE(IsOneLineStarting(R.Err, "Cannot write image \"g.png\": ")) << R.Err;
    // Windows does not delete a read-only file, so the attribute comes off before the folder is
    // cleaned up.
    SetFileAttributesW(Image.c_str(), FILE_ATTRIBUTE_NORMAL);
#else
    EXPECT_EQ(R.Err, "Cannot write image \"g.png\": Permission denied\n");
#endif
    EXPECT_EQ(ReadAll(Image), "an image from before");
    EXPECT_EQ(FilesBelow(Dir.Path()), (std::vector<std::string>{"DIVODODA.DAT", "g.png"}));
}

// What is no regular file cannot be replaced: it is written as it stands.
TEST(KibuInfo, ImageIntoADeviceOrPipe)
{
    TempDir Dir;
    V200("2026.12.06").WriteTo(Dir / "DIVODODA.DAT");
#ifdef _WIN32
    const ToolResult R = RunTool(Dir.Path(), {"--render", "NUL"});
    EXPECT_EQ(R.Exit, 0) << R.Err;
#else
    const fs::path Pipe = Dir / "pipe.png";
    ASSERT_EQ(::mkfifo(Pipe.c_str(), 0600), 0);
    std::string Received;
    // The reader has to run beside the tool, because opening a pipe for writing waits for a reader
    // and a pipe holds only a limited number of bytes.
    std::thread Reader([&] { Received = ReadAll(Pipe); });
    const ToolResult R = RunTool(Dir.Path(), {"--render", "pipe.png"});
    // The reader ends when the tool has closed the pipe. Received belongs to that thread until
    // then and is looked at only after the join.
    Reader.join();
    EXPECT_EQ(R.Exit, 0) << R.Err;
    EXPECT_EQ(PngImage::FromBytes(Received).width(), 352);
    EXPECT_TRUE(fs::is_fifo(Pipe)) << "the pipe stays a pipe";

    // A device that takes no bytes: a node of the test's own where it may make
    // one (root), so that a faulty writer replaces nothing of the system's.
    const bool OwnNode = ::geteuid() == 0 && ::mknod((Dir / "full").c_str(), S_IFCHR | 0666, ::makedev(1, 7)) == 0;
    // Device number 1, 7 is that of /dev/full. Where the node could not be made, the system's own
    // device is the target.
    const std::string Full = OwnNode ? "full" : "/dev/full";
    const ToolResult F = RunTool(Dir.Path(), {"--render", Full});
    EXPECT_EQ(F.Exit, 1);
    EXPECT_EQ(F.Err, "Cannot write image \"" + Full + "\": No space left on device\n");
    EXPECT_TRUE(fs::is_character_file(OwnNode ? Dir / "full" : fs::path(Full))) << "the device stays a device";
#endif
    EXPECT_EQ(R.Err, "");
#ifdef _WIN32
    const std::vector<std::string> Files{"DIVODODA.DAT"};
#else
    std::vector<std::string> Files{"DIVODODA.DAT", "pipe.png"};
    // Put between the two names so that the list stays in the order FilesBelow returns.
    if (OwnNode)
        Files.insert(Files.begin() + 1, "full");
#endif
    EXPECT_EQ(FilesBelow(Dir.Path()), Files);
}

#ifndef _WIN32

// ---- What another user plants in a shared folder ----

// The system's rules for shared folders (links, files and pipes of another
// user in a sticky folder open to all), on for as long as this lives. Where
// one is off and may be turned on (as root), it is, and set back after.
class SharedFolderRules {
public:
    SharedFolderRules()
    {
        for (const char* Name : {"protected_symlinks", "protected_regular", "protected_fifos"}) {
            const fs::path Setting = fs::path("/proc/sys/fs") / Name;
            const std::string Was = ReadAll(Setting);
            // A value above 0 already has the rule on, possibly in a stricter form, and is left
            // alone. A setting that is absent reads as empty and goes on to the attempt below,
            // which then reports it as off.
            if (!Was.empty() && Was[0] != '0')
                continue;
            std::ofstream(Setting) << "1\n";
            // The write gives no error of its own, so the setting is read back to learn whether it
            // took.
            if (ReadAll(Setting).starts_with('1')) {
                Changed_.emplace_back(Setting, Was);
            } else {
                Off_ = "fs." + std::string(Name) + " is off and cannot be turned on here";
                // Leaving here still completes the object, so the destructor puts back the
                // settings changed before this one.
                return;
            }
        }
    }
    ~SharedFolderRules()
    {
        // The settings hold for the whole system, so the old texts go back when the test ends,
        // also when it ends at a failed assertion.
        for (const auto& [Setting, Was] : Changed_)
            std::ofstream(Setting) << Was;
    }
    // A copy would put the settings back when it is destroyed, while the original still relies on
    // them.
    SharedFolderRules(const SharedFolderRules&) = delete;
    SharedFolderRules& operator=(const SharedFolderRules&) = delete;
    // Empty when every rule holds, else why not.
    const std::string& Off() const { return Off_; }

private:
    std::vector<std::pair<fs::path, std::string>> Changed_;
    std::string Off_;
};

// Runs Plant as the account "nobody", in a process of its own.
void AsNobody(const passwd& Nobody, const std::function<void()>& Plant)
{
    // Giving up root for all three user IDs cannot be undone, so it happens in a child and the
    // test itself stays root.
    const pid_t Child = ::fork();
    if (Child == 0) {
        // The order matters: groups can be changed only with root's rights, so the user ID goes
        // last. The call for all three IDs leaves no saved one to return to.
        if (::setgroups(0, nullptr) != 0 || ::setresgid(Nobody.pw_gid, Nobody.pw_gid, Nobody.pw_gid) != 0 ||
            ::setresuid(Nobody.pw_uid, Nobody.pw_uid, Nobody.pw_uid) != 0)
            ::_exit(2);
        Plant();
        ::_exit(0);
    }
    int Status = 0;
    ::waitpid(Child, &Status, 0);
    // A failed assertion returns from this helper only, and the caller goes on. The check after
    // the planting, that an entry exists, stops the test there.
    ASSERT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0) << "planting as nobody failed";
}

struct PlantedCase {
    const char* Name;
    // What lies at "shared/g.png" before the render, and who made it.
    enum { LinkToUsersFile, LinkToNewFile, LinkToDevice, File, Pipe, OwnLink, FolderOwnersLink, LinkInOpenFolder } Planted;
    // Empty: the render goes where the name leads; else the reason it is refused.
    std::string Refusal;
};

void PrintTo(const PlantedCase& C, std::ostream* Out) { *Out << C.Name; }

std::vector<PlantedCase> PlantedCases()
{
    using P = PlantedCase;
    const std::string Link = "another user's link in a shared folder, which is not followed";
    // The expected results follow the system's rule for sticky folders that all may write to: a
    // link is followed if it belongs to the one who follows it or to the folder's owner. Without
    // the sticky bit the rule does not apply, so the last link is followed although it is another
    // user's.
    return {
        {"another user's link to the user's file", P::LinkToUsersFile, Link},
        {"another user's link to a file not there yet", P::LinkToNewFile, Link},
        {"another user's link to a device", P::LinkToDevice, Link},
        {"another user's file", P::File, "another user's file in a shared folder, which is not written into"},
        {"another user's pipe", P::Pipe, "another user's pipe in a shared folder, which is not written into"},
        {"the user's own link", P::OwnLink, ""},
        {"a link of the folder's owner", P::FolderOwnersLink, ""},
        {"another user's link in a folder without the sticky bit", P::LinkInOpenFolder, ""},
    };
}

class PlantedEntry : public testing::TestWithParam<PlantedCase> {};

// Run as root, as the files of a root-only folder are what such a trick is after.
TEST_P(PlantedEntry, IsFollowedOnlyWhereTheSystemWould)
{
    const PlantedCase& C = GetParam();
    if (::geteuid() != 0)
        GTEST_SKIP() << "not run as root: another account's entries cannot be planted";
    const passwd* Found = ::getpwnam("nobody");
    if (Found == nullptr)
        GTEST_SKIP() << "no account \"nobody\" to plant as";
    // getpwnam returns a pointer to storage that a later call may overwrite, so the record is
    // copied; only its numeric IDs are used afterwards.
    const passwd Nobody = *Found;
    const SharedFolderRules Rules;
    if (!Rules.Off().empty())
        GTEST_SKIP() << Rules.Off();

    TempDir Dir;
    V200("2026.12.06").WriteTo(Dir / "v.dat");
    // The user's own files, in a folder only the user may write.
    fs::create_directory(Dir / "home");
    const std::string Private = "the user's own";
    std::ofstream(Dir / "home/own.conf") << Private;
    fs::permissions(Dir / "home/own.conf", fs::perms::owner_read | fs::perms::owner_write);
    // A folder all may write, as /tmp is: sticky, but for one case.
    const fs::path Shared = Dir / "shared";
    fs::create_directory(Shared);
    // The mode is set with chmod because a folder's mode at creation is cut by the umask. 01777 is
    // the mode of /tmp, and 0777 is the same without the sticky bit.
    ASSERT_EQ(::chmod(Shared.c_str(), C.Planted == PlantedCase::LinkInOpenFolder ? 0777 : 01777), 0);
    // The folder now belongs to the account that plants the link, so the link is one of the
    // folder's owner.
    if (C.Planted == PlantedCase::FolderOwnersLink) {
        ASSERT_EQ(::chown(Shared.c_str(), Nobody.pw_uid, Nobody.pw_gid), 0);
    }
    const fs::path Planted = Shared / "g.png";
    const std::string Theirs = "another user's bytes";
    switch (C.Planted) {
    case PlantedCase::OwnLink: fs::create_symlink(Dir / "home/own.conf", Planted); break;
    case PlantedCase::LinkToNewFile: AsNobody(Nobody, [&] { fs::create_symlink(Dir / "home/new.png", Planted); }); break;
    case PlantedCase::LinkToDevice:
        // A device of the test's own, so that a faulty writer harms none of the system's.
        ASSERT_EQ(::mknod((Dir / "home/null").c_str(), S_IFCHR | 0666, ::makedev(1, 3)), 0);
        AsNobody(Nobody, [&] { fs::create_symlink(Dir / "home/null", Planted); });
        break;
    case PlantedCase::File:
        // The chmod gives the file mode 0666 whatever the umask took away at its creation, so its
        // permissions are no reason for a refusal.
        AsNobody(Nobody, [&] {
            std::ofstream(Planted) << Theirs;
            ::chmod(Planted.c_str(), 0666);
        });
        break;
    case PlantedCase::Pipe: AsNobody(Nobody, [&] { ::mkfifo(Planted.c_str(), 0666); }); break;
    // Serves three cases, the link in a sticky folder, the one by the folder's owner and the one
    // in a folder without the sticky bit. They plant the same link and differ only in the folder
    // around it.
    default: AsNobody(Nobody, [&] { fs::create_symlink(Dir / "home/own.conf", Planted); }); break;
    }
    // symlink_status looks at the link itself, so a link to a file that is not there yet counts as
    // present. A planting that failed is caught here.
    ASSERT_TRUE(fs::exists(fs::symlink_status(Planted)));
    // A reader waits at the pipe, so that a write into it would not block.
    const int Reader = C.Planted == PlantedCase::Pipe ? ::open(Planted.c_str(), O_RDONLY | O_NONBLOCK) : -1;
    // Folders are included, so a temporary folder made by the render would be noticed too.
    const std::vector<std::string> Before = FilesBelow(Dir.Path(), true);

    const ToolResult R = RunTool(Dir.Path(), {"--render", "shared/g.png", "v.dat"});

    std::string Piped(1 << 16, '\0');
    // With no bytes waiting, the read returns 0 or, while a writer is still there, -1; both become
    // an empty text. Without a pipe nothing is read. The buffer is 65536 bytes, as much as a pipe
    // holds by default.
    Piped.resize(Reader >= 0 ? static_cast<std::size_t>(std::max<ssize_t>(0, ::read(Reader, Piped.data(), Piped.size()))) : 0);
    if (Reader >= 0)
        ::close(Reader);
    EXPECT_EQ(FilesBelow(Dir.Path(), true), Before) << "no entry made or removed";
    // The three cases that are allowed all link to own.conf, so the image is looked for there.
    // That file existed before, which is why the list of names is unchanged even though something
    // was written.
    if (C.Refusal.empty()) {
        EXPECT_EQ(R.Exit, 0) << R.Err;
        EXPECT_EQ(PngImage::FromBytes(ReadAll(Dir / "home/own.conf")).width(), 352) << "written where the link leads";
        EXPECT_TRUE(fs::is_symlink(Planted)) << "the link stays a link";
        return;
    }
    EXPECT_EQ(R.Exit, 1);
    EXPECT_EQ(R.Err, "Cannot write image \"shared/g.png\": " + C.Refusal + "\n");
    EXPECT_EQ(R.Out, "");
    // The comparison stands inside EXPECT_TRUE, so a failure prints the message and not the bytes
    // of a whole image.
    EXPECT_TRUE(ReadAll(Dir / "home/own.conf") == Private) << "the user's file was written";
    EXPECT_TRUE(Piped.empty()) << Piped.size() << " bytes written into the pipe";
    if (C.Planted == PlantedCase::File) {
        EXPECT_TRUE(ReadAll(Planted) == Theirs) << "the other user's file was written";
        struct stat Info {};
        // lstat looks at the entry itself. The render runs as root, so a file put in its place
        // would belong to root and show here.
        EXPECT_TRUE(::lstat(Planted.c_str(), &Info) == 0 && Info.st_uid == Nobody.pw_uid) << "still theirs";
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, PlantedEntry, testing::ValuesIn(PlantedCases()), CaseName());

// Where no rule for shared folders refused, the refusal is the system's reason
// alone: here the folder owner's file, which another user may not write.
TEST(KibuInfo, PlainRefusalInASharedFolder)
{
    const passwd* Nobody = ::getpwnam("nobody");
    if (::geteuid() != 0 || Nobody == nullptr)
        GTEST_SKIP() << "not run as root, or no account \"nobody\" to render as";
    TempDir Dir;
    V200("2026.12.06").WriteTo(Dir / "v.dat");
    fs::create_directory(Dir / "shared");
    ASSERT_EQ(::chmod((Dir / "shared").c_str(), 01777), 0);
    std::ofstream(Dir / "shared/g.png") << "the folder owner's";
    // Root owns the folder and the file, and the render runs as "nobody". The file's mode then
    // refuses the write before a rule for shared folders has a say, and the message has to give
    // that plain reason.
    const ToolResult R = RunTool(Dir.Path(), {"--render", "shared/g.png", "v.dat"}, {.Wrapper = RunAs(*Nobody)});
    EXPECT_EQ(R.Exit, 1);
    EXPECT_EQ(R.Err, "Cannot write image \"shared/g.png\": Permission denied\n");
    EXPECT_EQ(ReadAll(Dir / "shared/g.png"), "the folder owner's");
}

// ---- A replaced image keeps its permissions, owner and group ----

struct KeptCase {
    const char* Name;
    std::optional<mode_t> Before; // the image's mode, or no image yet
    mode_t Umask;
    bool NamedTemp;   // through a named file beside it, not an unnamed one
    bool OthersImage; // the image is the account "nobody"'s, and root replaces it
    mode_t After;
};

void PrintTo(const KeptCase& C, std::ostream* Out) { *Out << C.Name; }

std::vector<KeptCase> KeptCases()
{
    // A new image gets 0666 less the umask: 0644 under 022 and 0600 under 077. An old image's mode
    // is kept whatever the umask is, except that 04755 comes out as 0755. The second half repeats
    // these modes along the other path, where the new image has a name while it is written.
    return {
        {"image 0600 under umask 022", 0600, 022, false, false, 0600},
        {"image 0640 under umask 022", 0640, 022, false, false, 0640},
        {"image 0600 under umask 077", 0600, 077, false, false, 0600},
        {"image 0640 under umask 077", 0640, 077, false, false, 0640},
        {"new image under umask 022", std::nullopt, 022, false, false, 0644},
        {"new image under umask 077", std::nullopt, 077, false, false, 0600},
        {"another user's image 0640", 0640, 022, false, true, 0640},
        {"image 4755 without its set-user-ID bit", 04755, 022, false, false, 0755},
        {"image 0600 under umask 022 through a named file", 0600, 022, true, false, 0600},
        {"image 0640 under umask 022 through a named file", 0640, 022, true, false, 0640},
        {"image 0600 under umask 077 through a named file", 0600, 077, true, false, 0600},
        {"image 0640 under umask 077 through a named file", 0640, 077, true, false, 0640},
        {"new image under umask 022 through a named file", std::nullopt, 022, true, false, 0644},
        {"new image under umask 077 through a named file", std::nullopt, 077, true, false, 0600},
        {"another user's image 0640 through a named file", 0640, 022, true, true, 0640},
    };
}

class KeptAttributes : public testing::TestWithParam<KeptCase> {};

TEST_P(KeptAttributes, ReplacedImageKeepsModeOwnerAndGroup)
{
    const KeptCase& C = GetParam();
    const passwd* Nobody = ::getpwnam("nobody");
    if ((C.NamedTemp || C.OthersImage) && ::geteuid() != 0)
        GTEST_SKIP() << "not run as root: no mount namespace to hide /proc in, no other user's file to replace";
#ifdef __SANITIZE_ADDRESS__
    if (C.NamedTemp)
        GTEST_SKIP() << "the sanitizers read their options and the program's threads from /proc, which the run hides";
#endif
    if (C.OthersImage && Nobody == nullptr)
        GTEST_SKIP() << "no account \"nobody\"";
    TempDir Dir;
    V200("2026.12.06").WriteTo(Dir / "DIVODODA.DAT");
    const fs::path Image = Dir / "g.png";
    if (C.Before) {
        std::ofstream(Image) << "an image from before";
        ASSERT_EQ(::chmod(Image.c_str(), *C.Before), 0);
        if (C.OthersImage) {
            ASSERT_EQ(::chown(Image.c_str(), Nobody->pw_uid, Nobody->pw_gid), 0);
        }
    }
    RunOptions Options;
    // The shell covers /proc with an empty file system and goes on only if /proc/self/fd is really
    // gone; otherwise the run fails and so does the test. The last "sh" becomes $0, so the tool
    // and its arguments arrive as "$@". The mount is private and does not show outside the run.
    if (C.NamedTemp) {
        // No /proc in the run's own mount namespace: no unnamed file can get a name there.
        Options.Wrapper = {"unshare", "--mount", "--propagation", "private", "sh", "-c",
                           "mount -t tmpfs none /proc && test ! -e /proc/self/fd && exec \"$@\"", "sh"};

    }
    // The tool inherits the umask through the fork, so it is set in the test's own process for the
    // length of the run and put back before anything else is made.
    const mode_t Was = ::umask(C.Umask);
    const ToolResult R = RunTool(Dir.Path(), {"--render", "g.png"}, Options);
    ::umask(Was);
    ASSERT_EQ(R.Exit, 0) << R.Err;
    struct stat Info {};
    ASSERT_EQ(::stat(Image.c_str(), &Info), 0);
    EXPECT_EQ(PngImage(Image).width(), 352);
    // The mask keeps the permission bits with the set-ID and sticky bits and drops the file's
    // type, so a set-user-ID bit that survived would show.
    EXPECT_EQ(Info.st_mode & 07777, C.After) << std::oct << "mode " << (Info.st_mode & 07777);
    // Unless the image belonged to the other account, the owner is whoever runs the test. A render
    // that made a new file as root and left it so would fail the cases with another user's image.
    EXPECT_EQ(Info.st_uid, C.OthersImage ? Nobody->pw_uid : ::geteuid());
    EXPECT_EQ(Info.st_gid, C.OthersImage ? Nobody->pw_gid : ::getegid());
    EXPECT_EQ(FilesBelow(Dir.Path()), (std::vector<std::string>{"DIVODODA.DAT", "g.png"}));
}

INSTANTIATE_TEST_SUITE_P(Runs, KeptAttributes, testing::ValuesIn(KeptCases()), CaseName());

#endif

// ---- Standard error holds kibu-info's words alone, and nothing is made but the image ----

struct QuietCase {
    const char* Name;
    std::vector<std::string> Args;
    // "{tmp}" stands for a private folder for temporary files, which holds an empty folder "open" (mode 0755).
    std::map<std::string, std::optional<std::string>> Env;
    int Exit;
    std::string Err;
    std::vector<std::string> Made = {}; // files made beside the package
};

void PrintTo(const QuietCase& C, std::ostream* Out) { *Out << C.Name; }

std::vector<QuietCase> QuietCases()
{
    // XDG_RUNTIME_DIR is removed for the run, and TMPDIR leads into the test's private folder.
    // Whatever a library makes for want of a runtime folder then lands where the test looks for
    // it.
    const std::map<std::string, std::optional<std::string>> NoRuntime{{"XDG_RUNTIME_DIR", std::nullopt},
                                                                      {"TMPDIR", "{tmp}"}};
    return {
        {"gauge with no runtime folder", {"--render", "g.png"}, NoRuntime, 0, "", {"g.png"}},
        {"chart with no runtime folder", {"--forecast", "--render", "c.png"}, NoRuntime, 0, "", {"c.png"}},
        {"runtime folder missing", {"--render", "g.png"}, {{"XDG_RUNTIME_DIR", "{tmp}/run"}, {"TMPDIR", "{tmp}"}}, 0,
         "", {"g.png"}},
        {"runtime folder open to others", {"--render", "g.png"},
         {{"XDG_RUNTIME_DIR", "{tmp}/open"}, {"TMPDIR", "{tmp}"}}, 0, "", {"g.png"}},
        {"image name left empty", {"--render="}, NoRuntime, 2, "kibu-info: --render takes a file name\n" + Usage},
    };
}

class QuietTool : public testing::TestWithParam<QuietCase> {};

TEST_P(QuietTool, SaysOnlyItsOwnWords)
{
    const QuietCase& C = GetParam();
    TempDir Dir, Tmp;
    V200("2026.12.06").WriteTo(Dir / "DIVODODA.DAT");
    fs::create_directory(Tmp / "open");
#ifndef _WIN32
    constexpr fs::perms Open = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec;
    // Set explicitly, since the umask may have cut the mode at creation. The mode is compared
    // again after the run, to see that the tool did not tighten a folder it was pointed to.
    fs::permissions(Tmp / "open", Open);
#endif
    RunOptions Options;
    // The pair is a copy, so the placeholder can be replaced without touching the case, which is
    // shared and constant.
    for (auto [Name, Value] : C.Env) {
        if (Value && Value->starts_with("{tmp}")) {
            const std::u8string Path = Tmp.Path().u8string();
            // The placeholder is five characters long. What follows it stays, so "{tmp}/run"
            // becomes the folder's path with /run behind it.
            Value->replace(0, 5, std::string(Path.begin(), Path.end()));
        }
        Options.Env[Name] = Value;
    }
    const ToolResult R = RunTool(Dir.Path(), C.Args, Options);
    EXPECT_EQ(R.Exit, C.Exit);
    EXPECT_EQ(R.Err, C.Err);
    std::vector<std::string> Expected = C.Made;
    Expected.push_back("DIVODODA.DAT");
    // FilesBelow returns sorted names, so the expected ones are sorted in the same way.
    std::sort(Expected.begin(), Expected.end());
    EXPECT_EQ(FilesBelow(Dir.Path()), Expected);
    EXPECT_EQ(FilesBelow(Tmp.Path(), true), std::vector<std::string>{"open"}) << "nothing made among the temporary files";
#ifndef _WIN32
    EXPECT_EQ(fs::status(Tmp / "open").permissions() & fs::perms::all, Open) << "nor changed";
#endif
}

INSTANTIATE_TEST_SUITE_P(Runs, QuietTool, testing::ValuesIn(QuietCases()), CaseName());

#ifndef _WIN32

// ---- Faults of the machine: the old image or a complete new one, and nothing beside it ----

const std::string OldImage = "an image from before";

// What a render left in Dir, where g.png held OldImage: the old image (true) or a
// complete new one of Width x Height, and no other file.
::testing::AssertionResult LeftOldOrWhole(const TempDir& Dir, bool Old, int Width = 352, int Height = 326)
{
    const std::vector<std::string> Files = FilesBelow(Dir.Path());
    // The exact list is required, so a half-written file under another name fails even if g.png is
    // in order.
    if (Files != std::vector<std::string>{"DIVODODA.DAT", "g.png"}) {
        std::string Names;
        for (const std::string& Name : Files)
            Names += " " + Name;
        return ::testing::AssertionFailure() << "files left:" << Names;
    }
    const std::string Bytes = ReadAll(Dir / "g.png");
    if (Old && Bytes != OldImage)
        return ::testing::AssertionFailure() << "the old image changed";
    // A new image has to decode with the expected size; the old image is compared byte for byte
    // above.
    if (!Old) {
        const PngImage Image = PngImage::FromBytes(Bytes);
        if (Image.width() != Width || Image.height() != Height)
            return ::testing::AssertionFailure() << "no complete new image";
    }
    return ::testing::AssertionSuccess();
}

// One fault and the state it has to leave. Exit also decides which image is expected: the old one
// for a failure, a complete new one for 0.
struct FaultCase {
    const char* Name;
    std::string Fault; // a libfiu command for fiu-run -c; empty: none
    int Exit;
    std::string Err;
    std::vector<std::string> Args = {"--render", "g.png"};
    std::optional<std::uint64_t> OpenFiles = {};
};

void PrintTo(const FaultCase& C, std::ostream* Out) { *Out << C.Name; }

// Each fault is injected every time its call is made, or only within a named
// function (libfiu's stack match): the same failure on every run. The errno
// is fixed too, else libfiu picks one at random.
std::vector<FaultCase> FaultCases()
{
    // A position of -1 lets the function stand anywhere on the stack, so an allocation made deep
    // inside it fails as well. The names are the linker's mangled ones and contain the parameter
    // types, so they stop matching if a signature in Qt changes.
    const auto In = [](const std::string& Function) {
        return "enable_stack_by_name name=libc/mm/malloc,pos_in_stack=-1,func_name=" + Function;
    };
    const std::string NoRoom = "Not enough memory\n";
    // failinfo is the errno to report: 5 is an input/output error, 28 no space left and 18 a
    // cross-device link, as the expected messages say. With onetime only the first write fails and
    // the message still gets out; when every write fails, the message is lost too and Err is
    // empty.
    return {
        {"every open fails", "enable name=posix/io/oc/open,failinfo=5", 1,
         "Error! File \"DIVODODA.DAT\" does not exist or is invalid!\n"},
        {"every read fails", "enable name=posix/io/rw/read,failinfo=5", 0, ""}, // nothing of ours reads with read()
        {"the image's first write fails", "enable name=posix/io/rw/write,failinfo=28,onetime", 1,
         "Cannot write image \"g.png\": No space left on device\n"},
        {"every write fails", "enable name=posix/io/rw/write,failinfo=28", 1, ""}, // the message too
        {"fsync fails", "enable name=posix/io/sync/fsync,failinfo=5", 1,
         "Cannot write image \"g.png\": Input/output error\n"},
        {"rename fails", "enable name=posix/io/dir/rename,failinfo=18", 1,
         "Cannot write image \"g.png\": Invalid cross-device link\n"},
        {"close fails", "enable name=posix/io/oc/close,failinfo=5", 1,
         "Cannot write image \"g.png\": Input/output error\n"},
        {"every allocation fails", "enable name=libc/mm/malloc", 1, NoRoom},
        {"allocation fails as Qt starts", In("_ZN15QGuiApplicationC1ERiPPci"), 1, NoRoom},
        {"allocation fails for the picture", In("_ZN6QImageC1ERK5QSizeNS_6FormatE"), 1, NoRoom},
        {"allocation fails while encoding", In("_ZNK6QImage4saveEP9QIODevicePKci"), 1, NoRoom},
        {"allocation fails in the PNG library", In("png_write_row"), 1, "Cannot encode the image as PNG\n"},
        {"four descriptors", "", 1, "Cannot render the image: Too many open files\n", {"--render", "g.png"}, 4},
        {"five descriptors are enough", "", 0, "", {"--render", "g.png"}, 5},
        {"four descriptors for the chart", "", 1, "Cannot render the image: Too many open files\n",
         {"--forecast", "--render", "g.png"}, 4},
    };
}

class FaultInjected : public testing::TestWithParam<FaultCase> {};

TEST_P(FaultInjected, LeavesTheOldImageOrAWholeNewOne)
{
    const FaultCase& C = GetParam();
#ifdef __SANITIZE_ADDRESS__
    if (C.Fault.find("libc/mm/malloc") != std::string::npos)
        GTEST_SKIP() << "the sanitizer's operator new does not call malloc, where libfiu makes allocations fail";
    if (C.OpenFiles && C.Exit == 0)
        GTEST_SKIP() << "the sanitizers' checks open a pipe of their own to read memory, and find no descriptor left";
#endif
    TempDir Dir;
    V200("2026.12.06").WriteTo(Dir / "DIVODODA.DAT");
    std::ofstream(Dir / "g.png", std::ios::binary) << OldImage;
    RunOptions Options{.OpenFiles = C.OpenFiles};
    if (!C.Fault.empty()) {
#ifdef __SANITIZE_ADDRESS__
        // What fiu-run does, but with the sanitizer's runtime first, where it must be.
        Options.Env["LD_PRELOAD"] = KIBU_ASAN_RUNTIME " /usr/lib/fiu/fiu_run_preload.so /usr/lib/fiu/fiu_posix_preload.so";
        // The same command that fiu-run gets with -c in the other branch, handed over through the
        // variable that its preloaded library reads.
        Options.Env["FIU_ENABLE"] = C.Fault;
        Options.Env["FIU_CTRL_FIFO"] = "";
        Options.Env["LSAN_OPTIONS"] = "print_suppressions=0:suppressions=" KIBU_LSAN_SUPPRESSIONS;
#else
        // No remote control: its pipes would be left in the temporary folder.
        Options.Wrapper = {"fiu-run", "-x", "-f", "", "-c", C.Fault};
#endif
    }
    const ToolResult R = RunTool(Dir.Path(), C.Args, Options);
    EXPECT_EQ(R.Exit, C.Exit) << R.Err;
    EXPECT_EQ(R.Err, C.Err);
    const bool Chart = std::find(C.Args.begin(), C.Args.end(), "--forecast") != C.Args.end();
    // The two default sizes, 640x360 for the chart and 352x326 for the gauge. They matter only
    // where a new image is expected.
    EXPECT_TRUE(LeftOldOrWhole(Dir, C.Exit != 0, Chart ? 640 : 352, Chart ? 360 : 326));
    // Only the start is compared. The run has no --at, so the days open further down depend on the
    // day of the test.
    if (C.Exit == 0) {
        EXPECT_TRUE(R.Out.starts_with("Version:     2.00\n")) << R.Out;
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, FaultInjected, testing::ValuesIn(FaultCases()), CaseName());

// A font configuration with no font in it, and one with the window's font alone.
const std::string NoFonts = "<fontconfig></fontconfig>\n";
// With only this folder configured, the text has no other font to come from, which makes its
// picture the reference for the comparison.
const std::string WindowFontOnly = "<fontconfig><dir>/usr/share/fonts/truetype/liberation</dir></fontconfig>\n";

// Text drawn in boxes is no picture: with no font configured, the chart's
// words are drawn in the window's font all the same.
TEST(KibuInfo, DrawsTextWhereTheFontConfigurationHasNoFont)
{
    TempDir Dir, Config;
    V200("2026.12.06").WriteTo(Dir / "DIVODODA.DAT");
    std::ofstream(Config / "none.conf") << NoFonts;
    std::ofstream(Config / "window.conf") << WindowFontOnly;
    for (const char* Name : {"none", "window"}) {
        // Both renders use the same moment, so the pictures can differ only through the font and
        // not through midnight passing between them.
        const ToolResult R =
            RunTool(Dir.Path(), {"--forecast", "--at", "2026-12-16", "--render", std::string(Name) + ".png"},
                    {.Env = {{"FONTCONFIG_FILE", (Config / (std::string(Name) + ".conf")).string()}}});
        EXPECT_EQ(R.Exit, 0) << Name;
        EXPECT_EQ(R.Err, "") << Name;
    }
    // Equal bytes mean that the same letters were drawn. Boxes in place of letters would give
    // another picture although the run ended well.
    EXPECT_EQ(ReadAll(Dir / "none.png"), ReadAll(Dir / "window.png")) << "not the window's font";
}

// The font library tells of a configuration it cannot read on the process's
// standard error; kibu-info's holds its own words alone.
TEST(KibuInfo, FontLibrarysComplaintsStayOffStandardError)
{
    TempDir Dir, Config;
    V200("2026.12.06").WriteTo(Dir / "DIVODODA.DAT");
    // The elements are left open, so the font library cannot parse the file and has something to
    // complain about.
    std::ofstream(Config / "broken.conf") << "<fontconfig><dir>\n";
    for (const bool Forecast : {false, true}) {
        std::vector<std::string> Args{"--render", "g.png"};
        if (Forecast)
            Args.push_back("--forecast");
        const ToolResult R = RunTool(Dir.Path(), Args, {.Env = {{"FONTCONFIG_FILE", (Config / "broken.conf").string()}}});
        EXPECT_EQ(R.Exit, 0);
        EXPECT_EQ(R.Err, "");
    }
}

// ---- Ended from outside: only the old image is left ----

struct SignalCase {
    const char* Name;
    int Signal;
    // What strace holds up: fsync before the image has a name, or linkat
    // once it has one beside the old image.
    enum { BeforeNamed, WhileNamed } Window;
};

void PrintTo(const SignalCase& C, std::ostream* Out) { *Out << C.Name; }

std::vector<SignalCase> SignalCases()
{
    // SIGKILL is listed only for the time before the image has a name. It cannot be caught, so a
    // named file could not be removed after it, whereas an unnamed one disappears with the
    // process.
    return {
        {"SIGTERM before the image is named", SIGTERM, SignalCase::BeforeNamed},
        {"SIGINT before the image is named", SIGINT, SignalCase::BeforeNamed},
        {"SIGHUP before the image is named", SIGHUP, SignalCase::BeforeNamed},
        {"SIGKILL before the image is named", SIGKILL, SignalCase::BeforeNamed},
        {"SIGTERM while the image has a name of its own", SIGTERM, SignalCase::WhileNamed},
        {"SIGINT while the image has a name of its own", SIGINT, SignalCase::WhileNamed},
        {"SIGHUP while the image has a name of its own", SIGHUP, SignalCase::WhileNamed},
    };
}

// The first line of a file in /proc, or nothing.
std::string ProcLine(const std::string& Path)
{
    std::ifstream In(Path);
    std::string Line;
    // The arguments in /proc's cmdline are separated by zeros, not by line feeds, so getline keeps
    // the zeros in the text and the search for the tool can match up to the first of them.
    std::getline(In, Line);
    return Line;
}

class EndedBySignal : public testing::TestWithParam<SignalCase> {};

TEST_P(EndedBySignal, LeavesOnlyTheOldImage)
{
    using namespace std::chrono_literals;
    const SignalCase& C = GetParam();
    TempDir Dir, Capture;
    V200("2026.12.06").WriteTo(Dir / "DIVODODA.DAT");
    std::ofstream(Dir / "g.png", std::ios::binary) << OldImage;
    // fsync is held before it runs, while the image has no name yet. linkat is held after it ran
    // and before it returns, so the name is there already. The two seconds leave time to find the
    // process, which is looked at every 10 milliseconds.
    const std::string Hold = C.Window == SignalCase::BeforeNamed ? "fsync:delay_enter=2s" : "linkat:delay_exit=2s";
    const std::string Err = (Capture / "err").string();
    const pid_t Tracer = ::fork();
    // The child becomes strace, which starts the tool itself. Standard error goes to a file shared
    // by strace and the tool, so the failure messages below can show what either of them said.
    if (Tracer == 0) {
        const int Out = ::open("/dev/null", O_WRONLY);
        const int E = ::open(Err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (Out < 0 || E < 0 || ::chdir(Dir.Path().c_str()) != 0)
            ::_exit(127);
        ::dup2(Out, 1);
        ::dup2(E, 2);
        ::execlp("strace", "strace", "-qq", "-o", "/dev/null", "-e", "trace=fsync,linkat", "-e",
                 ("inject=" + Hold).c_str(), KIBU_INFO_EXE, "--render", "g.png", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ASSERT_GT(Tracer, 0);
    // The tool, strace's child, once it is held: with the unnamed image open, or the named one there.
    const auto Deadline = std::chrono::steady_clock::now() + 10s;
    // 0 means that the tool has not been found yet; each round looks for it first and only later
    // for the state in which it is held.
    pid_t Tool = 0;
    bool Held = false;
    while (!Held && std::chrono::steady_clock::now() < Deadline) {
        std::this_thread::sleep_for(10ms);
        if (Tool == 0) {
            // strace forks children of its own first, to try ptrace out.
            std::istringstream Children(
                ProcLine("/proc/" + std::to_string(Tracer) + "/task/" + std::to_string(Tracer) + "/children"));
            // The file lists process numbers separated by spaces. The comparison includes the zero
            // that ends the first argument, so a process is taken only if that argument is exactly
            // the tool's path, not for a child that is still strace itself.
            for (pid_t Child = 0; Children >> Child;)
                if (ProcLine("/proc/" + std::to_string(Child) + "/cmdline").starts_with(KIBU_INFO_EXE + "\0"s))
                    Tool = Child;
            continue;
        }
        if (C.Window == SignalCase::WhileNamed) {
            // The package and the old image are two files, so a third is the new image under its
            // temporary name.
            Held = FilesBelow(Dir.Path()).size() > 2;
        } else {
            // On x86-64 and arm64 alike, the first number is the system call the process is in.
            const std::string Call = ProcLine("/proc/" + std::to_string(Tool) + "/syscall");
            // The space after the number keeps a longer number with the same first digits from
            // matching.
            Held = Call.starts_with(std::to_string(SYS_fsync) + " ");
        }
    }
    ASSERT_TRUE(Held) << "the render was never held: process " << Tool << ", "
                      << ProcLine("/proc/" + std::to_string(Tool) + "/syscall") << "; " << ReadAll(Capture / "err");
    // The signal goes to the tool and not to strace, so it is the tool's own handling that is
    // tested.
    ASSERT_EQ(::kill(Tool, C.Signal), 0) << "process " << Tool << ": " << std::strerror(errno);
    int Status = 0;
    // Only strace is this process's child, so it is the one to wait for. The tool has ended by
    // then, and the folder can be looked at.
    ASSERT_EQ(::waitpid(Tracer, &Status, 0), Tracer);
    // strace ends as its child ended.
    EXPECT_TRUE(WIFSIGNALED(Status) && WTERMSIG(Status) == C.Signal)
        << "status " << Status << ": " << ReadAll(Capture / "err");
    EXPECT_TRUE(LeftOldOrWhole(Dir, true));
}

INSTANTIATE_TEST_SUITE_P(Runs, EndedBySignal, testing::ValuesIn(SignalCases()), CaseName());

#endif

// ---- The local date is the system's, whatever its time zone ----

// Zones without summer time, far enough from UTC that at any hour one of them
// is on another date than UTC; by name, and in the POSIX form that the
// Windows C runtime reads too.
struct Zone {
    // Used as the value of TZ for the run, while Offset gives the test its own way to the same
    // local time.
    const char* Name;
    std::chrono::minutes Offset;
};

// Today's date where kibu-info runs with TZ naming Z: on Linux, Z's. On
// Windows TZ is only the C runtime's, which takes a name it does not know
// for UTC; the local date is the system's, as another program reads it.
std::chrono::year_month_day LocalDate([[maybe_unused]] const Zone& Z)
{
    using namespace std::chrono;
#ifdef _WIN32
    // Z plays no part here, as the system's zone is not changed by a variable.
    SYSTEMTIME Now{};
    GetLocalTime(&Now);
    return year{Now.wYear} / Now.wMonth / Now.wDay;
#else
    // The clock counts in UTC, so adding the offset and rounding down to a day gives the zone's
    // date. At 23:00 UTC an offset of 14 hours leads to 13:00 on the following day.
    return year_month_day{floor<days>(system_clock::now() + Z.Offset)};
#endif
}

TEST(KibuInfo, DaysOpenCountToTheLocalDate)
{
    using namespace std::chrono;
    // In the POSIX form the sign is turned round: XST+11 is 11 hours behind UTC and XST-14 is 14
    // hours ahead, which matches the offsets beside them.
    for (const Zone& Z : {Zone{"Pacific/Pago_Pago", -11h}, Zone{"Pacific/Kiritimati", 14h}, Zone{"Asia/Kolkata", 330min},
                          Zone{"UTC", 0min}, Zone{"XST+11", -11h}, Zone{"XST-14", 14h}}) {
        SCOPED_TRACE(Z.Name);
        // Opened yesterday, local time: one day open. Read again if midnight passed meanwhile.
        for (int Attempt = 0; Attempt < 2; ++Attempt) {
            const year_month_day Today = LocalDate(Z);
            // The subtraction is done on a count of days, so it crosses months and years: the day
            // before 2027-01-01 is 2026-12-31.
            const year_month_day Yesterday{sys_days{Today} - days{1}};
            char Date[16];
            // The padding with zeros makes the text exactly ten characters, the length of the
            // package's date field.
            std::snprintf(Date, sizeof Date, "%04d.%02u.%02u", static_cast<int>(Yesterday.year()),
                          static_cast<unsigned>(Yesterday.month()), static_cast<unsigned>(Yesterday.day()));
            TempDir Dir;
            V200(Date).WriteTo(Dir / "DIVODODA.DAT");
            const ToolResult R = RunTool(Dir.Path(), {"--json"}, {.Env = {{"TZ", Z.Name}}});
            // The date changed during the run, so the tool may have counted from either day. The
            // result is dropped and the round repeated with the new date.
            if (LocalDate(Z) != Today)
                continue;
            EXPECT_EQ(R.Exit, 0) << R.Err;
            // The comma belongs to the search; without it 10 or 19 days would match as well.
            EXPECT_NE(R.Out.find("\"days_open\":1,"), std::string::npos) << "opened " << Date << ": " << R.Out;
            break;
        }
    }
}

} // namespace
