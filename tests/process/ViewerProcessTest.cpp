// The real viewer as a user meets it: on a private X server, driven by keys
// and clicks; and under a headless Wayland compositor.

#include "CaseName.h"
#include "Gauge.h"
#include "GaugeSamples.h"
#include "PackageWriter.h"
#include "ProcessSupport.h"
#include "X11Session.h"

#include <gtest/gtest.h>

#include <QImage>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <map>
#include <optional>

#ifndef KIBU_VIEWER_EXE
#error KIBU_VIEWER_EXE names the program under test
#endif

namespace {

using namespace kibu::test;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

const std::string MainTitle = "Zubba Kibu package V2.00";

// The viewer in a folder of its own, with a home, XDG folders and a runtime
// folder of its own, all empty, on the session's display.
class Viewer {
public:
    explicit Viewer(const X11Session& X) : X_(X) {}

    const fs::path& Folder() const { return Folder_.Path(); }
    // Every folder of the user's the viewer could write to, its runtime folder too.
    std::vector<fs::path> UserFolders() const
    {
        std::vector<fs::path> Folders = User_.Written();
        Folders.push_back(User_.Runtime());
        return Folders;
    }

    // On the session bus at BusAddress; with none, as where no session runs.
    // Changes: variables set otherwise, or removed (no value).
    void Start(const std::vector<std::string>& Args = {}, const std::string& BusAddress = {},
               const std::map<std::string, std::optional<std::string>>& Changes = {})
    {
        std::vector<std::string> Argv{KIBU_VIEWER_EXE};
        Argv.insert(Argv.end(), Args.begin(), Args.end());
        Environment Env;
        User_.Apply(Env).Set("DISPLAY", X_.Display()).Set("QT_QPA_PLATFORM", "xcb");
        if (!BusAddress.empty())
            Env.Set("DBUS_SESSION_BUS_ADDRESS", BusAddress);
        for (const auto& [Name, Value] : Changes) {
            if (Value)
                Env.Set(Name, *Value);
            else
                Env.Unset(Name);
        }
#ifdef __SANITIZE_ADDRESS__
        Env.Set("LSAN_OPTIONS", "suppressions=" KIBU_LSAN_SUPPRESSIONS);
#endif
        Process_ = std::make_unique<Child>(Argv, Env, Folder_.Path(), Log_ / "output");
    }
    std::optional<int> Wait(std::chrono::milliseconds Timeout = 10s) { return Process_->Wait(Timeout); }
    // What the program printed (Qt's warnings), for failure messages.
    std::string Output() const { return ReadFile(Log_ / "output"); }

private:
    const X11Session& X_;
    TempDir Folder_, Log_;
    PrivateFolders User_;
    std::unique_ptr<Child> Process_;
};

// ---- Nothing written, on every path through the program ----

struct Step {
    enum Kind { Window, Type, Key, Close } What;
    std::string Text = {}; // a title, text to type ("{}" stands for the package folder) or a key
};

struct WriteCase {
    const char* Name;
    std::map<std::string, PackageImage> Files;
    std::vector<Step> Steps;
    // Where none runs (a bare X session, ssh -X), libdbus would start one,
    // and leave it running, unless the program sees to it that it does not.
    enum { SessionBus, NoSessionBus } Bus = SessionBus;
};

void PrintTo(const WriteCase& C, std::ostream* Out) { *Out << C.Name; }

std::vector<WriteCase> WriteCases()
{
    const PackageImage Good = PackageImage::Valid("2.00").Fields(31, "2026.12.06", {1, 2, 4, 8, 16});
    const PackageImage NoPackage = PackageImage::Valid("2.00").Put(0, "riruzoz");
    using S = Step;
    return {
        {"default package file", {{"DIVODODA.DAT", Good}}, {{S::Window, MainTitle}, {S::Close}}},
        {"package confirmed in the dialog",
         {{"pkg.dat", Good}},
         {{S::Window, "Open"}, {S::Type, "{}/pkg.dat"}, {S::Key, "Return"}, {S::Window, MainTitle}, {S::Close}}},
        {"dialog led into a folder",
         {{"sub/DIVODODA.DAT", Good}},
         {{S::Window, "Open"},
          {S::Type, "sub"},
          {S::Key, "Return"},
          {S::Type, "DIVODODA.DAT"},
          {S::Key, "Return"},
          {S::Window, MainTitle},
          {S::Close}}},
        {"dialog cancelled", {}, {{S::Window, "Open"}, {S::Key, "Escape"}, {S::Window, "Error"}, {S::Key, "Return"}}},
        {"rejected file, then cancelled",
         {{"bad.dat", NoPackage}},
         {{S::Window, "Open"},
          {S::Type, "{}/bad.dat"},
          {S::Key, "Return"},
          {S::Window, "Open"},
          {S::Key, "Escape"},
          {S::Window, "Error"},
          {S::Key, "Return"}}},
        {"wrong version", {{"DIVODODA.DAT", PackageImage::Valid("3.05")}}, {{S::Window, "Error"}, {S::Key, "Return"}}},
        {"bad date",
         {{"DIVODODA.DAT", PackageImage::Valid("2.00").Fields(31, "2005.03.\xE9\xE9")}},
         {{S::Window, "Zubba Kibu package"}, {S::Key, "Return"}, {S::Window, MainTitle}, {S::Close}}},
        {"no session bus", {{"DIVODODA.DAT", Good}}, {{S::Window, MainTitle}, {S::Close}}, WriteCase::NoSessionBus},
    };
}

class WritesNothing : public testing::TestWithParam<WriteCase> {};

TEST_P(WritesNothing, LeavesEveryFolderAsItWas)
{
    const WriteCase& C = GetParam();
    OrphanCatcher Orphans;
    X11Session X;
    std::optional<SessionBus> Bus;
    if (C.Bus == WriteCase::SessionBus) {
        Bus.emplace();
        ASSERT_FALSE(Bus->Address().empty()) << "no session bus for the test";
    }
    Viewer App(X);
    for (const auto& [Name, Image] : C.Files) {
        fs::create_directories((App.Folder() / Name).parent_path());
        Image.WriteTo(App.Folder() / Name);
    }
    const auto Before = Snapshot(App.Folder());

    App.Start({}, Bus ? Bus->Address() : std::string());
    xcb_window_t Current = 0;
    for (const Step& S : C.Steps) {
        switch (S.What) {
        case Step::Window:
            Current = X.WaitForWindow(S.Text, Current);
            ASSERT_NE(Current, 0u) << "no window \"" << S.Text << "\"\n" << App.Output();
            X.Xdotool({"windowfocus", "--sync", std::to_string(Current)});
            break;
        case Step::Type: {
            std::string Text = S.Text;
            if (const auto At = Text.find("{}"); At != std::string::npos)
                Text.replace(At, 2, App.Folder().string());
            X.Xdotool({"type", "--delay", "5", Text});
            break;
        }
        case Step::Key:
            X.Xdotool({"key", S.Text});
            break;
        case Step::Close:
            X.Close(Current);
            break;
        }
    }
    EXPECT_EQ(App.Wait(), 0) << App.Output();

    // /tmp is every program's: a bus's socket there comes with a bus daemon, which this finds.
    std::vector<pid_t> Ours{X.ServerPid()};
    if (Bus)
        Ours.push_back(Bus->Pid());
    EXPECT_EQ(Orphans.EndStrays(Ours), std::vector<std::string>{})
        << "left running after the viewer";
    for (const fs::path& Folder : App.UserFolders())
        EXPECT_TRUE(Snapshot(Folder).empty()) << Folder << " holds " << Snapshot(Folder).begin()->first;
    EXPECT_EQ(Snapshot(App.Folder()), Before) << "the package folder changed";
}

INSTANTIATE_TEST_SUITE_P(X11, WritesNothing, testing::ValuesIn(WriteCases()), CaseName());

// ---- A runtime folder Qt cannot use: none made, none named, nothing said ----

struct RuntimeCase {
    const char* Name;
    // XDG_RUNTIME_DIR: none, or a path where "{tmp}" is a private temporary
    // folder that holds an empty folder "open" of mode 0755.
    std::optional<std::string> Runtime;
    bool Dialog = false; // through the file dialog, cancelled, and the error box
};

void PrintTo(const RuntimeCase& C, std::ostream* Out) { *Out << C.Name; }

class RuntimeFolder : public testing::TestWithParam<RuntimeCase> {};

TEST_P(RuntimeFolder, NothingMadeAndNothingSaid)
{
    const RuntimeCase& C = GetParam();
    X11Session X;
    Viewer App(X);
    TempDir Tmp;
    fs::create_directory(Tmp / "open");
    constexpr fs::perms Open = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec;
    fs::permissions(Tmp / "open", Open);
    std::optional<std::string> Runtime = C.Runtime;
    if (Runtime && Runtime->starts_with("{tmp}"))
        Runtime->replace(0, 5, Tmp.Path().string());
    if (!C.Dialog)
        PackageImage::Valid("2.00").Fields(31, "2026.12.06", {1, 2, 4, 8, 16}).WriteTo(App.Folder() / "DIVODODA.DAT");

    App.Start({}, {}, {{"XDG_RUNTIME_DIR", Runtime}, {"TMPDIR", Tmp.Path().string()}});
    if (C.Dialog) {
        xcb_window_t Dialog = X.WaitForWindow("Open");
        ASSERT_NE(Dialog, 0u) << App.Output();
        X.Xdotool({"windowfocus", "--sync", std::to_string(Dialog)});
        X.Xdotool({"key", "Escape"});
        const xcb_window_t Error = X.WaitForWindow("Error", Dialog);
        ASSERT_NE(Error, 0u) << App.Output();
        X.Xdotool({"windowfocus", "--sync", std::to_string(Error)});
        X.Xdotool({"key", "Return"});
    } else {
        const xcb_window_t Main = X.WaitForWindow(MainTitle);
        ASSERT_NE(Main, 0u) << App.Output();
        X.Close(Main);
    }
    EXPECT_EQ(App.Wait(), 0) << App.Output();
    std::vector<std::string> Left;
    for (const auto& Entry : fs::recursive_directory_iterator(Tmp.Path()))
        Left.push_back(Entry.path().lexically_relative(Tmp.Path()).string());
    EXPECT_EQ(Left, std::vector<std::string>{"open"}) << "made among the temporary files";
    EXPECT_EQ(fs::status(Tmp / "open").permissions() & fs::perms::all, Open) << "changed";
    EXPECT_EQ(App.Output().find("QStandardPaths"), std::string::npos) << App.Output();
}

INSTANTIATE_TEST_SUITE_P(X11, RuntimeFolder,
                         testing::Values(RuntimeCase{"none named", std::nullopt},
                                         RuntimeCase{"a folder not there", "{tmp}/run"},
                                         RuntimeCase{"a folder open to others", "{tmp}/open"},
                                         RuntimeCase{"none named, through the dialog", std::nullopt, true}),
                         CaseName());

// ---- The window on X11 ----

class X11Viewer : public testing::Test {
protected:
    // Starts the viewer on a 2.00 package and waits for its window.
    void StartOnPackage(const std::vector<std::string>& Args = {},
                        const std::map<std::string, std::optional<std::string>>& Env = {})
    {
        PackageImage::Valid("2.00").Fields(31, "2026.12.06", {1, 2, 4, 8, 16}).WriteTo(App.Folder() / "DIVODODA.DAT");
        App.Start(Args, {}, Env);
        Main = X.WaitForWindow(MainTitle);
        ASSERT_NE(Main, 0u) << App.Output();
    }
    // The window as it is on the screen.
    QImage Shot()
    {
        const std::string Png =
            RunTool({"import", "-window", std::to_string(Main), "png:-"}, Environment().Set("DISPLAY", X.Display()));
        return QImage::fromData(reinterpret_cast<const uchar*>(Png.data()), static_cast<int>(Png.size()), "PNG");
    }
    void CloseAndWait()
    {
        X.Close(Main);
        EXPECT_EQ(App.Wait(), 0) << App.Output();
    }
    // A point of the client area, in root coordinates.
    std::vector<std::string> At(int X0, int Y0)
    {
        const XRect G = X.Geometry(Main);
        return {std::to_string(G.X + X0), std::to_string(G.Y + Y0)};
    }

    X11Session X;
    Viewer App{X};
    xcb_window_t Main = 0;
};

// Qt's own options (window title and geometry, a style sheet, even the
// platform) do not reach the toolkit: the program takes no command line.
TEST_F(X11Viewer, TakesNoneOfQtsOptions)
{
    TempDir Styles;
    const fs::path Sheet = Styles / "style.qss";
    // Opening it to read would wait for a writer: the window would never come.
    ASSERT_EQ(::mkfifo(Sheet.c_str(), 0600), 0);
    StartOnPackage({"-qwindowtitle", "X", "-qwindowgeometry", "500x400+10+10", "-stylesheet", Sheet.string(),
                    "-platform", "offscreen"});
    const XRect G = X.Geometry(Main);
    EXPECT_EQ(G.Width, 352);
    EXPECT_EQ(G.Height, 326);
    EXPECT_FALSE(G.X == 10 && G.Y == 10);
    EXPECT_EQ(X.ShownTitles(), std::vector<std::string>{MainTitle});
    // Nobody holds the style sheet open for reading: a writer that will not wait finds no reader.
    errno = 0;
    EXPECT_EQ(::open(Sheet.c_str(), O_WRONLY | O_NONBLOCK), -1);
    EXPECT_EQ(errno, ENXIO);
    CloseAndWait();
}

// The taskbar entry reads the application title; the caption stays the caption.
TEST_F(X11Viewer, IconNameIsTheApplicationTitle)
{
    StartOnPackage();
    const X11Session::Property Net = X.GetProperty(Main, "_NET_WM_ICON_NAME");
    EXPECT_EQ(Net.Type, "UTF8_STRING");
    EXPECT_EQ(Net.Value, "Zubba Kibu package");
    const X11Session::Property Icccm = X.GetProperty(Main, "WM_ICON_NAME");
    EXPECT_EQ(Icccm.Type, "STRING");
    EXPECT_EQ(Icccm.Value, "Zubba Kibu package");
    EXPECT_EQ(X.GetProperty(Main, "_NET_WM_NAME").Value, MainTitle);
    CloseAndWait();
}

// Under a dark desktop theme (GTK's dark Adwaita, through Qt's GTK theme) the
// face turns dark and the scale follows the theme's text: 3:1 at least.
TEST_F(X11Viewer, DarkDesktopThemeKeepsTheScaleReadable)
{
    StartOnPackage({}, {{"QT_QPA_PLATFORMTHEME", "gtk3"}, {"GTK_THEME", "Adwaita:dark"}});
    QImage Image;
    // The first frame may come before the theme's colours; the face settles dark.
    WaitUntil(
        [&] {
            Image = Shot();
            return !Image.isNull() && qGray(Image.pixel(2, 2)) < 100;
        },
        10s);
    ASSERT_FALSE(Image.isNull());
    const std::uint32_t Face = Image.pixel(2, 2) & 0xFFFFFF;
    EXPECT_LT(qGray(Face), 100) << "the theme's face is not dark: " << std::hex << Face;
    EXPECT_EQ(FaintScaleParts(Image, 352, 326, Face, 8), std::vector<std::string>{});
    if (const char* Keep = std::getenv("KIBU_KEEP_SCREENSHOT"))
        Image.save(Keep);
    CloseAndWait();
}

// A right-click on the face, labels included, asks the window manager for
// the window menu there, as one on the caption does; the edit boxes keep
// their own menu. Asked only of a window manager that offers it.
TEST_F(X11Viewer, RightClickOnTheFaceAsksForTheWindowMenu)
{
    X.SetRootAtoms("_NET_SUPPORTED", {"_NET_WM_NAME", "_GTK_SHOW_WINDOW_MENU"});
    X.WatchRoot();
    StartOnPackage();
    struct Row {
        const char* Where;
        int X0, Y0;
        bool Menu;
    };
    for (const Row& R : {Row{"gauge", 176, 143, true}, Row{"label", 211, 309, true}, Row{"edit box", 136, 310, false}}) {
        SCOPED_TRACE(R.Where);
        const std::vector<std::string> Point = At(R.X0, R.Y0);
        X.Xdotool({"mousemove", "--sync", Point[0], Point[1], "click", "3"});
        const auto Message = X.WaitForClientMessage("_GTK_SHOW_WINDOW_MENU", R.Menu ? 5000ms : 500ms);
        ASSERT_EQ(Message.has_value(), R.Menu);
        if (Message) {
            EXPECT_EQ(Message->window, Main);
            EXPECT_EQ(Message->format, 32);
            EXPECT_EQ(std::to_string(static_cast<std::int32_t>(Message->data.data32[1])), Point[0]);
            EXPECT_EQ(std::to_string(static_cast<std::int32_t>(Message->data.data32[2])), Point[1]);
        } else {
            X.Xdotool({"key", "Escape"}); // the box's own menu
        }
    }

    X.DeleteRootProperty("_NET_SUPPORTED");
    const std::vector<std::string> Face = At(176, 143);
    X.Xdotool({"mousemove", "--sync", Face[0], Face[1], "click", "3"});
    EXPECT_FALSE(X.WaitForClientMessage("_GTK_SHOW_WINDOW_MENU", 500ms)) << "not offered, not asked for";
    CloseAndWait();
}

// ---- Under Wayland ----

// A headless Weston of its own: a private runtime folder and socket, drawing
// in memory; screenshots allowed (--debug); the requests it receives logged.
class Weston {
public:
    Weston()
    {
        Env_.Set("XDG_RUNTIME_DIR", Runtime_.Path()).Set("WAYLAND_DISPLAY", Socket_);
        Environment ServerEnv = Env_;
        ServerEnv.Set("WAYLAND_DEBUG", "server");
        Server_ = std::make_unique<Child>(
            std::vector<std::string>{"weston", "--backend=headless-backend.so", "--use-pixman", "--socket=" + Socket_,
                                     "--width=800", "--height=600", "--idle-time=0", "--no-config", "--debug"},
            ServerEnv, Runtime_.Path(), Log_ / "weston");
        Ready_ = WaitUntil([&] { return fs::exists(Runtime_ / Socket_); }, 10s);
    }
    ~Weston()
    {
        Server_->Signal(SIGTERM);
        Server_->Wait(5s);
    }
    bool Ready() const { return Ready_; }
    // The environment a client of this compositor runs in.
    const Environment& ClientEnvironment() const { return Env_; }
    std::string Log() const { return ReadFile(Log_ / "weston"); }

    // The app_ids clients gave their windows, in order, from the request log:
    // xdg_toplevel@14.set_app_id("...").
    std::vector<std::string> AppIds() const
    {
        std::vector<std::string> Ids;
        const std::string Log = this->Log(), Request = ".set_app_id(\"";
        for (auto At = Log.find(Request); At != std::string::npos; At = Log.find(Request, At)) {
            At += Request.size();
            Ids.push_back(Log.substr(At, Log.find('"', At) - At));
        }
        return Ids;
    }

    QImage Screenshot() const
    {
        TempDir Shots;
        const fs::path Before = fs::current_path();
        fs::current_path(Shots.Path());
        RunTool({"weston-screenshooter"}, Env_);
        fs::current_path(Before);
        for (const auto& Entry : fs::directory_iterator(Shots.Path()))
            return QImage(QString::fromStdString(Entry.path().string()));
        return {};
    }

private:
    TempDir Runtime_, Log_;
    std::string Socket_ = "kibu-test-" + std::to_string(::getpid());
    Environment Env_;
    std::unique_ptr<Child> Server_;
    bool Ready_ = false;
};

int PixelsOf(const QImage& Image, kibu::ColorValue Colour)
{
    const QRgb Wanted = Rgb(Colour);
    int Count = 0;
    for (int Y = 0; Y < Image.height(); ++Y)
        for (int X = 0; X < Image.width(); ++X)
            Count += (Image.pixel(X, Y) & 0xFFFFFF) == Wanted ? 1 : 0;
    return Count;
}

// The viewer comes up under Wayland and draws its gauge: batches 10, 20, 0,
// 30, 5 on day 0 fill stages 0, 1, 3 and 4, and no other. Its window's app_id
// is its desktop file's name, which the compositor finds its entry and icon by.
TEST(Wayland, ViewerDrawsItsGauge)
{
    const Weston Compositor;
    ASSERT_TRUE(Compositor.Ready()) << Compositor.Log();
    TempDir Folder, Home, Log;
    PackageImage::Valid("2.00").Fields(0, "0000.00.00", {10, 20, 0, 30, 5}).WriteTo(Folder / "DIVODODA.DAT");
    Environment Env = Compositor.ClientEnvironment();
    Env.Set("QT_QPA_PLATFORM", "wayland").Set("HOME", Home.Path());
    Child App({KIBU_VIEWER_EXE}, Env, Folder.Path(), Log / "viewer");

    using kibu::gauge::StageColors;
    QImage Shot;
    const bool Drawn = WaitUntil(
        [&] {
            Shot = Compositor.Screenshot();
            return PixelsOf(Shot, StageColors[3]) > 0;
        },
        20s);
    ASSERT_TRUE(Drawn) << ReadFile(Log / "viewer") << Compositor.Log();
    for (const int Stage : {0, 1, 3, 4})
        EXPECT_GT(PixelsOf(Shot, StageColors[Stage]), 200) << "stage " << Stage;
    for (const int Stage : {2, 5, 6})
        EXPECT_EQ(PixelsOf(Shot, StageColors[Stage]), 0) << "stage " << Stage;
    EXPECT_EQ(Compositor.AppIds(), std::vector<std::string>{"org.zubbakibu.rizaverur"});
    EXPECT_FALSE(App.Wait(0ms)) << "still running\n" << ReadFile(Log / "viewer");
    EXPECT_TRUE(Snapshot(Home.Path()).empty()) << "nothing written to the home folder";
}

} // namespace
