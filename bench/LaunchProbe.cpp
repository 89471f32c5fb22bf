// Times programs from outside, as a user waits for them: from starting the
// process until its top-level X window is mapped, and until every pixel of
// that window has been drawn at least once (its first whole frame); and the
// process's peak resident memory. Runs on an X
// server with no window manager (a window's MapNotify then comes straight from
// its own map request).
//
//   kibu_launch_probe [--runs N] [--warmup N] [--cwd DIR] [--quiet MS] [-v]
//                     [--target LABEL:mapped|drawn|peak=RATIO]... LABEL=COMMAND...
//
// COMMAND is split at spaces and run without a shell. The commands run in
// turn, one after another, round after round, so that drift of the machine
// falls on all alike; each round starts with the next one. Prints the medians
// for every label and the ratios of the first label's medians to the others',
// each with the interval it could have come out in over runs like these, and
// against its target if one is given.

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Command {
    std::string Label;
    std::vector<std::string> Argv;
    std::vector<double> MapMs, FrameMs;
    std::vector<long> PeakKib;
};

struct Options {
    int Runs = 21;
    int Warmup = 2;
    int QuietMs = 150; // no drawing for this long after the first frame: the window has settled
    int TimeoutMs = 20000;
    std::string Folder;
    bool Verbose = false;
};

struct Sample {
    std::optional<double> MapMs, FrameMs;
    long PeakKib = 0;
    std::string Failure;
};

// A window may be gone before a request about it arrives: not an error here.
int IgnoreErrors(Display*, XErrorEvent*)
{
    return 0;
}

double Millis(Clock::time_point From, Clock::time_point To)
{
    return std::chrono::duration<double, std::milli>(To - From).count();
}

pid_t Start(const Command& C, const std::string& Folder)
{
    std::vector<char*> Argv;
    for (const std::string& A : C.Argv)
        Argv.push_back(const_cast<char*>(A.c_str()));
    Argv.push_back(nullptr);
    const pid_t Child = fork();
    if (Child == 0) {
        if (!Folder.empty() && chdir(Folder.c_str()) != 0)
            _exit(126);
        const int Null = open("/dev/null", O_RDWR);
        if (Null >= 0) {
            dup2(Null, STDIN_FILENO);
            dup2(Null, STDOUT_FILENO);
            dup2(Null, STDERR_FILENO);
        }
        execvp(Argv[0], Argv.data());
        _exit(127);
    }
    return Child;
}

// Ends the child and returns its peak resident memory in KiB.
long Stop(pid_t Child, int& ExitCode)
{
    kill(Child, SIGTERM);
    rusage Usage{};
    for (int Waited = 0;; ++Waited) {
        const pid_t Done = wait4(Child, &ExitCode, Waited < 200 ? WNOHANG : 0, &Usage);
        if (Done == Child)
            return Usage.ru_maxrss;
        if (Done < 0 && errno != EINTR)
            return 0;
        if (Waited == 199)
            kill(Child, SIGKILL);
        usleep(10000);
    }
}

class Probe {
public:
    explicit Probe(Display* D) : D_(D), Root_(DefaultRootWindow(D))
    {
        int Error = 0;
        HasDamage_ = XDamageQueryExtension(D_, &DamageEvent_, &Error) != 0;
        XSelectInput(D_, Root_, SubstructureNotifyMask);
        XSync(D_, False);
    }

    bool HasDamage() const { return HasDamage_; }

    Sample Measure(const Command& C, const Options& O)
    {
        Drain();
        Sample S;
        Windows_.clear();
        Window Mapped = 0;
        const Clock::time_point T0 = Clock::now();
        const pid_t Child = Start(C, O.Folder);
        if (Child < 0) {
            S.Failure = "fork failed";
            return S;
        }
        Clock::time_point LastDrawing{};
        // Pixels of the mapped window drawn so far: some programs draw their
        // controls before the face.
        std::vector<bool> Drawn;
        std::size_t Undrawn = 0;
        int Width = 0, Height = 0;
        bool Exited = false;
        int ExitCode = 0;
        for (;;) {
            const Clock::time_point Now = Clock::now();
            if (S.FrameMs && Millis(LastDrawing, Now) >= O.QuietMs)
                break;
            if (S.MapMs && !HasDamage_)
                break;
            if (Millis(T0, Now) > O.TimeoutMs) {
                S.Failure = S.MapMs ? "the window was never drawn whole" : "no window was mapped";
                break;
            }
            if (waitpid(Child, &ExitCode, WNOHANG) == Child) {
                Exited = true;
                S.Failure = "the program ended before its window settled";
                break;
            }
            pollfd P{ConnectionNumber(D_), POLLIN, 0};
            if (XPending(D_) == 0)
                poll(&P, 1, 5);
            while (XPending(D_) > 0) {
                XEvent E;
                XNextEvent(D_, &E);
                const Clock::time_point At = Clock::now();
                if (E.type == CreateNotify && E.xcreatewindow.parent == Root_ &&
                    !E.xcreatewindow.override_redirect) {
                    // Watched for drawing from birth: the first frame may follow the map at once.
                    if (HasDamage_)
                        Windows_.insert(XDamageCreate(D_, E.xcreatewindow.window, XDamageReportRawRectangles));
                    XFlush(D_);
                } else if (E.type == MapNotify && E.xmap.event == Root_ && !E.xmap.override_redirect && !S.MapMs) {
                    XWindowAttributes Attributes{};
                    if (XGetWindowAttributes(D_, E.xmap.window, &Attributes) == 0)
                        continue;
                    // A window no user sees (the Windows program's application window, 1x1) is not the one.
                    if (Attributes.width <= 1 || Attributes.height <= 1)
                        continue;
                    S.MapMs = Millis(T0, At);
                    Mapped = E.xmap.window;
                    Width = Attributes.width;
                    Height = Attributes.height;
                    Drawn.assign(static_cast<std::size_t>(Width) * static_cast<std::size_t>(Height), false);
                    Undrawn = Drawn.size();
                } else if (HasDamage_ && E.type == DamageEvent_ + XDamageNotify) {
                    const auto& Damage = reinterpret_cast<const XDamageNotifyEvent&>(E);
                    if (Mapped != 0 && Damage.drawable == Mapped) {
                        const int X0 = std::max(0, static_cast<int>(Damage.area.x));
                        const int Y0 = std::max(0, static_cast<int>(Damage.area.y));
                        const int X1 = std::min(Width, Damage.area.x + Damage.area.width);
                        const int Y1 = std::min(Height, Damage.area.y + Damage.area.height);
                        for (int Y = Y0; Y < Y1; ++Y)
                            for (int X = X0; X < X1; ++X) {
                                const std::size_t I = static_cast<std::size_t>(Y) * static_cast<std::size_t>(Width) +
                                                      static_cast<std::size_t>(X);
                                Undrawn -= Drawn[I] ? 0 : 1;
                                Drawn[I] = true;
                            }
                        if (!S.FrameMs && Undrawn == 0)
                            S.FrameMs = Millis(T0, At);
                        LastDrawing = At;
                    }
                    if (O.Verbose)
                        std::fprintf(stderr, "    %8.2f ms  drawing %d,%d %dx%d in 0x%lx%s\n", Millis(T0, At),
                                     Damage.area.x, Damage.area.y, Damage.area.width, Damage.area.height,
                                     Damage.drawable, Damage.drawable == Mapped ? "" : " (not the mapped window)");
                }
            }
        }
        if (!Exited)
            S.PeakKib = Stop(Child, ExitCode);
        for (const Damage Each : Windows_)
            XDamageDestroy(D_, Each);
        XSync(D_, False);
        // Let the server take the windows down before the next start.
        usleep(20000);
        return S;
    }

private:
    void Drain()
    {
        XSync(D_, False);
        while (XPending(D_) > 0) {
            XEvent E;
            XNextEvent(D_, &E);
        }
    }

    Display* D_;
    Window Root_;
    bool HasDamage_ = false;
    int DamageEvent_ = 0;
    std::set<Damage> Windows_;
};

template <typename T>
double Median(std::vector<T> V)
{
    if (V.empty())
        return 0;
    std::sort(V.begin(), V.end());
    const std::size_t N = V.size();
    return N % 2 == 1 ? static_cast<double>(V[N / 2]) : (static_cast<double>(V[N / 2 - 1]) + V[N / 2]) / 2.0;
}

// How far the ratio of A's median to B's could have come out otherwise: the
// middle 95% of that ratio over 2000 resamplings of each one's runs (a
// bootstrap), with a fixed seed, so that the same runs give the same interval.
template <typename T>
std::pair<double, double> RatioInterval(const std::vector<T>& A, const std::vector<T>& B)
{
    if (A.empty() || B.empty())
        return {0, 0};
    std::mt19937 Random(2026);
    const auto Resample = [&Random](const std::vector<T>& From) {
        std::uniform_int_distribution<std::size_t> Pick(0, From.size() - 1);
        std::vector<T> Drawn(From.size());
        for (T& X : Drawn)
            X = From[Pick(Random)];
        return Median(std::move(Drawn));
    };
    std::vector<double> Ratios;
    for (int I = 0; I < 2000; ++I) {
        const double Over = Resample(A), Under = Resample(B);
        Ratios.push_back(Under > 0 ? Over / Under : 0.0);
    }
    std::sort(Ratios.begin(), Ratios.end());
    return {Ratios[50], Ratios[1949]};
}

int Usage()
{
    std::fprintf(stderr, "usage: kibu_launch_probe [--runs N] [--warmup N] [--cwd DIR] [--quiet MS] [-v]\n"
                         "                         [--target LABEL:mapped|drawn|peak=RATIO]... LABEL=COMMAND...\n");
    return 2;
}

// A ratio of the first command's median to another's that should not be
// exceeded: met when the whole interval of the ratio lies at or below it,
// missed when the whole interval lies above it.
struct Target {
    std::string Label, Measure;
    double Ratio = 0;
};

std::optional<Target> ParseTarget(const std::string& Text)
{
    const auto Colon = Text.find(':'), Eq = Text.find('=');
    if (Colon == std::string::npos || Eq == std::string::npos || Eq < Colon)
        return std::nullopt;
    Target T{Text.substr(0, Colon), Text.substr(Colon + 1, Eq - Colon - 1), std::atof(Text.c_str() + Eq + 1)};
    if (T.Measure != "mapped" && T.Measure != "drawn" && T.Measure != "peak")
        return std::nullopt;
    return T;
}

} // namespace

int main(int argc, char** argv)
{
    Options O;
    std::vector<Command> Commands;
    std::vector<Target> Targets;
    for (int I = 1; I < argc; ++I) {
        const std::string A = argv[I];
        const auto Next = [&]() -> const char* { return I + 1 < argc ? argv[++I] : nullptr; };
        if (A == "--runs" || A == "--warmup" || A == "--quiet") {
            const char* V = Next();
            if (V == nullptr)
                return Usage();
            (A == "--runs" ? O.Runs : A == "--warmup" ? O.Warmup : O.QuietMs) = std::atoi(V);
        } else if (A == "--cwd") {
            const char* V = Next();
            if (V == nullptr)
                return Usage();
            O.Folder = V;
        } else if (A == "--target") {
            const char* V = Next();
            const std::optional<Target> T = V != nullptr ? ParseTarget(V) : std::nullopt;
            if (!T)
                return Usage();
            Targets.push_back(*T);
        } else if (A == "-v") {
            O.Verbose = true;
        } else if (const auto Eq = A.find('='); Eq != std::string::npos && Eq > 0) {
            Command C;
            C.Label = A.substr(0, Eq);
            std::istringstream Words(A.substr(Eq + 1));
            for (std::string W; Words >> W;)
                C.Argv.push_back(W);
            if (C.Argv.empty())
                return Usage();
            Commands.push_back(std::move(C));
        } else {
            return Usage();
        }
    }
    if (Commands.empty() || O.Runs < 1)
        return Usage();

    Display* D = XOpenDisplay(nullptr);
    if (D == nullptr) {
        std::fprintf(stderr, "kibu_launch_probe: cannot open the X display\n");
        return 1;
    }
    XSetErrorHandler(IgnoreErrors);
    Probe P(D);
    if (!P.HasDamage())
        std::fprintf(stderr, "kibu_launch_probe: no DAMAGE extension; timing the map only\n");

    int Failures = 0;
    for (int Round = 0; Round < O.Warmup + O.Runs; ++Round) {
        for (std::size_t K = 0; K < Commands.size(); ++K) {
            Command& C = Commands[(K + static_cast<std::size_t>(Round)) % Commands.size()];
            const Sample S = P.Measure(C, O);
            if (O.Verbose)
                std::fprintf(stderr, "  round %d %-12s mapped %7.2f ms  drawn %7.2f ms  peak %ld KiB %s\n", Round,
                             C.Label.c_str(), S.MapMs.value_or(0), S.FrameMs.value_or(0), S.PeakKib,
                             S.Failure.c_str());
            if (!S.Failure.empty()) {
                std::fprintf(stderr, "kibu_launch_probe: %s: %s\n", C.Label.c_str(), S.Failure.c_str());
                ++Failures;
                continue;
            }
            if (Round < O.Warmup)
                continue;
            C.MapMs.push_back(*S.MapMs);
            if (S.FrameMs)
                C.FrameMs.push_back(*S.FrameMs);
            C.PeakKib.push_back(S.PeakKib);
        }
    }
    XCloseDisplay(D);

    // Drawn: every pixel of the window drawn at least once. Medians of the runs.
    std::printf("%-30s %5s %11s %11s %11s\n", "launch to visible", "runs", "mapped ms", "drawn ms", "peak KiB");
    for (const Command& C : Commands)
        std::printf("%-30s %5zu %11.2f %11.2f %11.0f\n", C.Label.c_str(), C.MapMs.size(), Median(C.MapMs),
                    Median(C.FrameMs), Median(C.PeakKib));
    const Command& Subject = Commands.front();
    for (std::size_t K = 1; K < Commands.size(); ++K) {
        const Command& Other = Commands[K];
        const auto Ratio = [](double A, double B) { return B > 0 ? A / B : 0.0; };
        const double Ratios[] = {Ratio(Median(Subject.MapMs), Median(Other.MapMs)),
                                 Ratio(Median(Subject.FrameMs), Median(Other.FrameMs)),
                                 Ratio(Median(Subject.PeakKib), Median(Other.PeakKib))};
        const std::pair<double, double> Intervals[] = {RatioInterval(Subject.MapMs, Other.MapMs),
                                                       RatioInterval(Subject.FrameMs, Other.FrameMs),
                                                       RatioInterval(Subject.PeakKib, Other.PeakKib)};
        const char* Names[] = {"mapped", "drawn", "peak"};
        std::string Line = Subject.Label + " / " + Other.Label;
        Line.resize(std::max<std::size_t>(Line.size(), 30), ' ');
        for (int M = 0; M < 3; ++M) {
            char Part[96];
            const auto [Low, High] = Intervals[M];
            std::snprintf(Part, sizeof Part, "  %s %.3fx [%.3f-%.3f]", Names[M], Ratios[M], Low, High);
            Line += Part;
            for (const Target& T : Targets)
                if (T.Label == Other.Label && T.Measure == Names[M]) {
                    const char* Verdict = High <= T.Ratio ? "met" : Low > T.Ratio ? "missed" : "not told apart";
                    std::snprintf(Part, sizeof Part, " (target %.2fx: %s)", T.Ratio, Verdict);
                    Line += Part;
                }
        }
        std::printf("%s\n", Line.c_str());
    }
    return Failures == 0 ? 0 : 1;
}
