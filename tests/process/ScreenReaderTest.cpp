// The real viewer as a screen reader meets it: its accessible tree read over
// AT-SPI (tests/process/atspi_tree.py), on an X server and a D-Bus session of
// its own: one named in the environment; or, not named to the viewer, the
// user session's in its runtime folder, or one that an earlier program had
// dbus-launch start for the display.

#include "CaseName.h"
#include "Gauge.h"
#include "PackageWriter.h"
#include "ProcessSupport.h"
#include "X11Session.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <map>
#include <optional>
#include <tuple>

#ifndef KIBU_VIEWER_EXE
#error KIBU_VIEWER_EXE names the program under test
#endif

namespace {

using namespace kibu::test;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

const std::string MainTitle = "Zubba Kibu package V2.00";

// The viewer's environment on the session's display, its bridge to
// assistive technology on, its folders the test's own.
Environment AccessibleViewerEnvironment(const X11Session& X, const PrivateFolders& User)
{
    Environment Env;
    User.Apply(Env)
        .Set("DISPLAY", X.Display())
        .Set("QT_QPA_PLATFORM", "xcb")
        .Set("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1")
        .Set("GSETTINGS_BACKEND", "memory");
#ifdef __SANITIZE_ADDRESS__
    Env.Set("LSAN_OPTIONS", "suppressions=" KIBU_LSAN_SUPPRESSIONS);
#endif
    return Env;
}

// A field of a node, as text, for readable failures.
std::string Field(const QJsonObject& Node, const char* Name)
{
    return Node[QLatin1String(Name)].toString().toStdString();
}

bool HasState(const QJsonObject& Node, const char* State)
{
    return Node["states"].toArray().contains(QString::fromLatin1(State));
}

std::vector<int> Extents(const QJsonObject& Node)
{
    std::vector<int> Values;
    for (const auto& V : Node["extents"].toArray())
        Values.push_back(V.toInt());
    return Values;
}

// The address in "DBUS_SESSION_BUS_ADDRESS='...';" of dbus-launch's shell syntax.
std::string LaunchedAddress(const std::string& Output)
{
    const std::string Key = "DBUS_SESSION_BUS_ADDRESS='";
    const std::size_t Start = Output.find(Key);
    const std::size_t End = Start == std::string::npos ? Start : Output.find('\'', Start + Key.size());
    return End == std::string::npos ? std::string() : Output.substr(Start + Key.size(), End - Start - Key.size());
}

std::string MachineId()
{
    for (const char* Path : {"/var/lib/dbus/machine-id", "/etc/machine-id"}) {
        const std::string Id = ReadFile(Path);
        if (!Id.empty())
            return Id.substr(0, Id.find('\n'));
    }
    return {};
}

struct BusCase {
    const char* Name;
    enum { InEnvironment, UserSession, LaunchedForDisplay } Bus;
};

void PrintTo(const BusCase& C, std::ostream* Out) { *Out << C.Name; }

class ScreenReader : public testing::TestWithParam<BusCase> {};

TEST_P(ScreenReader, ReadsTheFrameTheGaugeAndTheBoxes)
{
    OrphanCatcher Orphans;
    X11Session X;
    TempDir Folder, Log;
    PrivateFolders User;
    // Day 0: batch k in stage k; stage 2 holds nothing and is not read.
    PackageImage::Valid("2.00").Fields(60, "0000.00.00", {8, 12, 0, 17, 23}).WriteTo(Folder / "DIVODODA.DAT");
    Environment Env = AccessibleViewerEnvironment(X, User);
    const fs::path TreeFile = Log / "tree.json";
    std::vector<std::string> Argv{"/usr/bin/python3", KIBU_ATSPI_TREE, TreeFile.string(), MainTitle};
    std::optional<SessionBus> UserBus;
    if (GetParam().Bus == BusCase::InEnvironment) {
        Argv.insert(Argv.begin(), {"dbus-run-session", "--"});
        Argv.push_back(KIBU_VIEWER_EXE);
    } else if (GetParam().Bus == BusCase::UserSession) {
        // Where a systemd user session keeps it, which libdbus looks at by itself.
        UserBus.emplace(User.Runtime() / "bus");
        ASSERT_FALSE(UserBus->Address().empty()) << "no session bus for the test";
        Env.Set("DBUS_SESSION_BUS_ADDRESS", UserBus->Address());
        Argv.insert(Argv.end(), {"env", "-u", "DBUS_SESSION_BUS_ADDRESS", KIBU_VIEWER_EXE});
    } else {
        // Where dbus-x11 is installed a program that finds no bus named has one
        // started for its display; it runs on after that program, and its
        // address is kept on the display for others.
        int Exit = -1;
        const std::string Launched =
            RunTool({"dbus-launch", "--autolaunch=" + MachineId(), "--sh-syntax", "--close-stderr"},
                    Env, &Exit);
        const std::string Address = LaunchedAddress(Launched);
        ASSERT_FALSE(Address.empty()) << "dbus-launch: " << Exit << " " << Launched;
        Env.Set("DBUS_SESSION_BUS_ADDRESS", Address);
        Argv.insert(Argv.end(), {"env", "-u", "DBUS_SESSION_BUS_ADDRESS", KIBU_VIEWER_EXE});
    }
    Child Reader(Argv, Env, Folder.Path(), Log / "output");
    const auto Output = [&] { return ReadFile(Log / "output"); };
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(TreeFile) || Reader.Wait(0ms).has_value(); }, 45s)) << Output();
    ASSERT_TRUE(fs::exists(TreeFile)) << Output();
    const xcb_window_t Main = X.WaitForWindow(MainTitle);
    ASSERT_NE(Main, 0u) << Output();
    const XRect Client = X.Geometry(Main);

    QJsonParseError Error{};
    const std::string Text = ReadFile(TreeFile);
    const QJsonObject App = QJsonDocument::fromJson(QByteArray::fromStdString(Text), &Error).object();
    ASSERT_EQ(Error.error, QJsonParseError::NoError) << Text;
    EXPECT_EQ(Field(App, "role"), "application");
    ASSERT_EQ(App["children"].toArray().size(), 1) << Text;

    const QJsonObject Frame = App["children"].toArray().at(0).toObject();
    EXPECT_EQ(Field(Frame, "role"), "frame");
    EXPECT_EQ(Field(Frame, "name"), MainTitle);
    const QJsonArray Children = Frame["children"].toArray();
    ASSERT_EQ(Children.size(), 6) << Text;

    const QJsonObject Chart = Children.at(0).toObject();
    EXPECT_EQ(Field(Chart, "role"), "chart") << Text;
    EXPECT_EQ(Field(Chart, "name"), "Ripeness");
    EXPECT_EQ(Field(Chart, "description"),
              "Stage 0: 8 fruit. Stage 1: 12 fruit. Stage 3: 17 fruit. Stage 4: 23 fruit.");
    EXPECT_TRUE(HasState(Chart, "showing"));
    EXPECT_FALSE(HasState(Chart, "focusable"));
    const kibu::Rect Dial = kibu::gauge::ComputeGeometry(Client.Width, Client.Height).Dial;
    EXPECT_EQ(Extents(Chart), (std::vector<int>{Client.X + Dial.Left, Client.Y + Dial.Top, Dial.Right - Dial.Left,
                                                 Dial.Bottom - Dial.Top}))
        << "the dial on the screen";

    // The boxes, named by their labels.
    std::vector<QJsonObject> Boxes;
    for (const auto& C : Children)
        if (Field(C.toObject(), "role") == "text")
            Boxes.push_back(C.toObject());
    ASSERT_EQ(Boxes.size(), 2u) << Text;
    EXPECT_EQ(Field(Boxes[0], "name"), "The number of Kibu fruit remaining is");
    EXPECT_EQ(Field(Boxes[0], "text"), "60");
    EXPECT_EQ(Field(Boxes[1], "name"), "The Kibu package has been open for days");
    EXPECT_EQ(Field(Boxes[1], "text"), "0");
    for (const QJsonObject& Box : Boxes) {
        EXPECT_TRUE(HasState(Box, "focusable"));
        EXPECT_TRUE(HasState(Box, "read only"));
    }

    X.Close(Main);
    EXPECT_EQ(Reader.Wait(30s), 0) << "the viewer's exit status\n" << Output();
    Orphans.EndStrays({X.ServerPid()}); // the bus launched for the display
}

INSTANTIATE_TEST_SUITE_P(Bus, ScreenReader,
                         testing::Values(BusCase{"named in the environment", BusCase::InEnvironment},
                                         BusCase{"the user session's", BusCase::UserSession},
                                         BusCase{"launched earlier for the display", BusCase::LaunchedForDisplay}),
                         CaseName());

// What a screen reader asks of a box's text as the user moves by character,
// word, sentence or line: each answered at once, and right.
struct TextAnswer {
    const char* Box;
    const char* Kind;
    int Offset;
    const char* Where;
    const char* Text;
    int Start, End;
};

const TextAnswer CharsAndWords[] = {
    {"66", "char", 0, "at", "6", 0, 1},        {"66", "char", 0, "before", "", 0, 0},
    {"66", "char", 0, "after", "6", 1, 2},     {"66", "char", 1, "at", "6", 1, 2},
    {"66", "char", 1, "before", "6", 0, 1},    {"66", "char", 1, "after", "", 1, 1},
    {"66", "char", 2, "at", "", 2, 2},         {"66", "char", 2, "before", "6", 1, 2},
    {"66", "char", 2, "after", "", 2, 2},      {"66", "word start", 0, "at", "66", 0, 2},
    {"66", "word start", 0, "before", "", 0, 0}, {"66", "word start", 0, "after", "", 0, 0},
    {"66", "word start", 1, "at", "66", 0, 2}, {"66", "word start", 1, "before", "", 1, 1},
    // At the end: the word that ends there (where Qt 6.4's own answer never comes).
    {"66", "word start", 2, "at", "66", 0, 2}, {"66", "word start", 2, "before", "", 2, 2},
    {"66", "word start", 2, "after", "", 2, 2}, {"0", "char", 0, "at", "0", 0, 1},
    {"0", "char", 0, "before", "", 0, 0},      {"0", "char", 0, "after", "", 0, 0},
    {"0", "char", 1, "at", "", 1, 1},          {"0", "char", 1, "before", "0", 0, 1},
    {"0", "word start", 0, "at", "0", 0, 1},   {"0", "word start", 1, "at", "0", 0, 1},
};

TEST(ScreenReaderText, EveryBoundaryAtEveryOffsetOfBothBoxesIsAnswered)
{
    X11Session X;
    TempDir Folder, Log;
    PrivateFolders User;
    PackageImage::Valid("2.00").Fields(66, "0000.00.00", {8, 12, 0, 17, 23}).WriteTo(Folder / "DIVODODA.DAT");
    Environment Env = AccessibleViewerEnvironment(X, User);
    const fs::path TreeFile = Log / "tree.json";
    Child Reader({"dbus-run-session", "--", "/usr/bin/python3", KIBU_ATSPI_TREE, "--boundaries", TreeFile.string(),
                  MainTitle, KIBU_VIEWER_EXE},
                 Env, Folder.Path(), Log / "output");
    const auto Output = [&] { return ReadFile(Log / "output"); };
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(TreeFile) || Reader.Wait(0ms).has_value(); }, 90s)) << Output();
    // No tree: a query went unanswered, the viewer hangs (the output names it).
    ASSERT_TRUE(fs::exists(TreeFile)) << Output();
    const xcb_window_t Main = X.WaitForWindow(MainTitle);
    ASSERT_NE(Main, 0u) << Output();
    X.Close(Main);
    EXPECT_EQ(Reader.Wait(30s), 0) << "the viewer's exit status\n" << Output();

    const std::string Text = ReadFile(TreeFile);
    const QJsonObject Frame =
        QJsonDocument::fromJson(QByteArray::fromStdString(Text)).object()["children"].toArray().at(0).toObject();
    std::map<std::string, QJsonArray> Answers; // by the box's text
    for (const auto& C : Frame["children"].toArray())
        if (Field(C.toObject(), "role") == "text")
            Answers[Field(C.toObject(), "text")] = C.toObject()["boundaries"].toArray();
    ASSERT_EQ(Answers.size(), 2u) << Text;

    // [kind, offset, where] -> [text, start, end], per box.
    std::map<std::string, std::map<std::string, std::tuple<std::string, int, int>>> Got;
    for (const auto& [Box, List] : Answers) {
        const int Length = static_cast<int>(Box.size());
        ASSERT_EQ(List.size(), 7 * (Length + 1) * 3 + Length) << Box << ": every kind, offset and direction";
        for (const auto& Row : List) {
            const QJsonArray A = Row.toArray();
            const std::string Kind = A.at(0).toString().toStdString(), Where = A.at(2).toString().toStdString();
            const int Offset = A.at(1).toInt();
            const auto Answer = std::tuple{A.at(3).toString().toStdString(), A.at(4).toInt(), A.at(5).toInt()};
            Got[Box][Kind + " " + std::to_string(Offset) + " " + Where] = Answer;
            // One run of attributes over the whole text: a screen reader that
            // was told of an empty run at each character spoke the last alone ("6").
            if (Kind == "attribute run") {
                EXPECT_EQ(Answer, (std::tuple{std::string(), 0, Length})) << Box << ": attributes at " << Offset;
            }
            // A number is one word, one sentence, one line.
            if (Kind.starts_with("sentence") || Kind.starts_with("line") || Kind == "word end") {
                const auto Whole = Where == "at" ? std::tuple{Box, 0, Length} : std::tuple{std::string(), Offset, Offset};
                EXPECT_EQ(Answer, Whole) << Box << ": " << Kind << " " << Where << " " << Offset;
            }
        }
    }
    for (const TextAnswer& Row : CharsAndWords) {
        const std::string Key = std::string(Row.Kind) + " " + std::to_string(Row.Offset) + " " + Row.Where;
        EXPECT_EQ(Got[Row.Box][Key], (std::tuple{std::string(Row.Text), Row.Start, Row.End})) << Row.Box << ": " << Key;
    }
}

} // namespace
