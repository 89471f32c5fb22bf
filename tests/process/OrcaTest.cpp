// The real viewer as a blind user hears it: through Orca, GNOME's screen
// reader, on an X server, a window manager and a D-Bus session of its own
// (tests/process/orca_speech.py), from what Orca's debug log says it spoke.

#include "PackageWriter.h"
#include "ProcessSupport.h"
#include "X11Session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#ifndef KIBU_VIEWER_EXE
#error KIBU_VIEWER_EXE names the program under test
#endif

namespace {

using namespace kibu::test;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

const std::string MainTitle = "Zubba Kibu package V2.00";

// A real screen reader, as a blind user hears the viewer: Orca, from the
// window's appearance, then Tab to each box and back, then End and
// Ctrl+Left in the count (a word query at the end of the text).
TEST(Orca, SaysTheWindowTheStagesAndEachNumberWholeWithItsUnit)
{
    OrphanCatcher Orphans;
    X11Session X;
    TempDir Folder, Log;
    PrivateFolders User;
    PackageImage::Valid("2.00").Fields(66, "0000.00.00", {8, 12, 0, 17, 23}).WriteTo(Folder / "DIVODODA.DAT");
    Environment Env;
    User.Apply(Env).Set("DISPLAY", X.Display()).Set("QT_QPA_PLATFORM", "xcb").Set("GSETTINGS_BACKEND", "memory");
#ifdef __SANITIZE_ADDRESS__
    Env.Set("LSAN_OPTIONS", "suppressions=" KIBU_LSAN_SUPPRESSIONS);
#endif
    const fs::path Said = Log / "said.txt";
    Child Reader({"dbus-run-session", "--", "/usr/bin/python3", KIBU_ORCA_SPEECH, Said.string(), Log.Path().string(),
                  "|remaining is read only text", "Tab|open for days", "Tab|remaining is", "End|unselected",
                  "ctrl+Left|66", "--", KIBU_VIEWER_EXE},
                 Env, Folder.Path(), Log / "output");
    const std::optional<int> Exit = Reader.Wait(270s);
    const std::string Transcript = ReadFile(Said);
    EXPECT_EQ(Exit, 0) << ReadFile(Log / "output") << "\nOrca said:\n" << Transcript;

    // What Orca said after each key: [0] as the window appeared.
    std::vector<std::vector<std::string>> After(1);
    std::istringstream Lines(Transcript);
    for (std::string Line; std::getline(Lines, Line);) {
        if (Line.starts_with("> "))
            After.emplace_back();
        else
            After.back().push_back(Line);
    }
    ASSERT_EQ(After.size(), 5u) << Transcript;
    const auto Says = [&](std::size_t Step, const std::string& Text) {
        const std::vector<std::string>& Heard = After[Step];
        return std::find(Heard.begin(), Heard.end(), Text) != Heard.end();
    };
    EXPECT_TRUE(Says(0, MainTitle + " frame.")) << Transcript;
    EXPECT_TRUE(Says(0, "Ripeness: Stage 0: 8 fruit. Stage 1: 12 fruit. Stage 3: 17 fruit. Stage 4: 23 fruit."))
        << Transcript;
    EXPECT_TRUE(Says(0, "The number of Kibu fruit remaining is read only text.")) << Transcript;
    EXPECT_TRUE(Says(0, "66 selected.")) << Transcript;
    EXPECT_TRUE(Says(1, "The Kibu package has been open for days read only text.")) << Transcript;
    EXPECT_TRUE(Says(1, "0 selected.")) << Transcript;
    EXPECT_TRUE(Says(2, "66 selected.")) << Transcript;
    EXPECT_TRUE(Says(4, "66")) << Transcript << "the word at the caret";
    // Never a piece of the count.
    for (const auto& Heard : After)
        for (const std::string& Line : Heard)
            EXPECT_TRUE(Line != "6" && !Line.starts_with("6 ")) << Line << "\n" << Transcript;
    Orphans.EndStrays({X.ServerPid()});
}

} // namespace
