// The load sequence on the real window, with scripted dialogs and files made here.

#include "Application.h"
#include "CaseName.h"
#include "FileStream.h"
#include "RizaVerurMain.h"
#include "WindowTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <stdexcept>

namespace {

using namespace kibu::test;
namespace fs = std::filesystem;

// Runs the window's load sequence on files made in a temporary folder and compares the dialogs,
// caption, flags and Package state with what is expected. Most of it is one table of cases: the
// scenario test writes a case's files, makes the folder current, queues the dialog answers and
// then shows the form, which starts the load. The single tests after it cover the fields read, the
// version kept by the file check, the end of the run after an error, and the error box's
// punctuation.
const std::string Design = "Zubba Kibu package";
const std::string Title = "Zubba Kibu package: ";
const std::string Invalid = "Error: Error! File \"DIVODODA.DAT\" does not exist or is invalid!";

// One row of the scenario table. Loaded and Ending are separate because a failed read leaves the
// window open without a package and without ending the run, so both can be false.
struct LoadCase {
    const char* Name;
    std::map<std::string, PackageImage> Files; // relative to a fresh current directory
    std::vector<std::optional<std::string>> Answers; // dialog answers, relative; nothing: cancel
    std::vector<std::string> Shown; // "$" stands for the folder's path
    std::string Caption;
    bool Loaded;
    bool Ending;
    bool RemoveAfterSecondTest = false;
};

// The resize comes last, so a small Size cuts off bytes of a file that is otherwise valid. The
// zero date gives a day count of 0 whatever the clock says.
PackageImage V200(std::size_t Size = 132)
{
    return PackageImage::Valid("2.00").Fields(66, "0000.00.00", {1, 2, 3, 4, 5}).Resize(Size);
}

std::vector<LoadCase> LoadCases()
{
    // The sizes sit on the limits: 82 bytes load for 1.10 and 81 do not, and 127 are too few for
    // 2.00. Such short files pass the file test and fail only on reading, whereas the 32 byte file
    // fails the test and brings up the dialog. An unusable choice asks again, starting from the
    // name just chosen, but a wrong version ends the load at once.
    return {
        {"valid 2.00 default file", {{"DIVODODA.DAT", V200()}}, {}, {}, "Zubba Kibu package V2.00", true, false},
        {"valid 1.10 default file of 82 bytes",
         {{"DIVODODA.DAT", PackageImage::Valid("1.10", 82).Fields(42, "0000.00.00")}},
         {}, {}, "Zubba Kibu package V1.10", true, false},
        {"no default, valid file chosen", {{"elsewhere/any.name", V200()}}, {"elsewhere/any.name"},
         {"dialog DIVODODA.DAT"}, "Zubba Kibu package V2.00", true, false},
        {"cancel at once", {}, {std::nullopt}, {"dialog DIVODODA.DAT", Invalid}, Design, false, true},
        {"invalid file chosen, then cancel", {{"bad.dat", PackageImage::Valid("2.00").Put(0, "X")}},
         {"bad.dat", std::nullopt}, {"dialog DIVODODA.DAT", "dialog $/bad.dat", Invalid}, Design, false, true},
        {"invalid default, valid file chosen second",
         {{"DIVODODA.DAT", PackageImage::Valid("2.00", 32)}, {"b/DIVODODA.DAT", V200()}},
         {"a-missing-file", "b/DIVODODA.DAT"},
         {"dialog DIVODODA.DAT", "dialog $/a-missing-file"}, "Zubba Kibu package V2.00", true, false},
        {"1.00 default file", {{"DIVODODA.DAT", PackageImage::Valid("1.00")}}, {},
         {"Error: Error! File \"DIVODODA.DAT\" has wrong version number: \"1.00\""}, Design, false, true},
        {"3.05 chosen", {{"new.dat", PackageImage::Valid("3.05")}}, {"new.dat"},
         {"dialog DIVODODA.DAT", "Error: Error! File \"DIVODODA.DAT\" has wrong version number: \"3.05\""},
         Design, false, true},
        {"127 byte 2.00 file", {{"DIVODODA.DAT", V200(127)}}, {}, {Title + "Stream read error."}, Design, false,
         false},
        {"81 byte 1.10 file", {{"DIVODODA.DAT", PackageImage::Valid("1.10", 81)}}, {},
         {Title + "Stream read error."}, Design, false, false},
        {"chosen file in a folder named in Greek and Chinese", {{"Φρούτα 水果/DIVODODA.DAT", V200()}},
         {"Φρούτα 水果/DIVODODA.DAT"}, {"dialog DIVODODA.DAT"}, "Zubba Kibu package V2.00", true, false},
        {"file removed between test and read", {{"DIVODODA.DAT", V200()}}, {},
         {Title + "Cannot open file \"$/DIVODODA.DAT\". " + MissingFileReason() + "."}, Design, false, false, true},
    };
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in LoadCase's namespace;
// without it a failure would print the raw bytes of the case.
void PrintTo(const LoadCase& C, std::ostream* Out) { *Out << C.Name; }

class LoadPackageTest : public testing::TestWithParam<LoadCase> {
protected:
    void SetUp() override { Package = {}; }
    void TearDown() override
    {
        Application.DestroyMainForm();
        Package = {};
    }
};

TEST_P(LoadPackageTest, Scenario)
{
    const LoadCase& C = GetParam();
    TempDir Dir;
    // Names are UTF-8, as the platform gives them.
    const auto InDir = [&](const std::string& Name) { return Dir.Path() / kibu::PathFromUtf8(Name); };
    for (const auto& [Name, Image] : C.Files) {
        fs::create_directories(InDir(Name).parent_path());
        Image.WriteTo(InDir(Name));
    }
    CurrentDir Here(Dir.Path());
    ScriptedDialogs Dialogs;
    // Answers become full paths, since the folder's name is known only at run time; an empty
    // answer stays empty and cancels the dialog.
    for (const auto& Answer : C.Answers)
        Dialogs.Answers.push_back(Answer ? std::optional(Utf8(InDir(*Answer))) : std::nullopt);

    Application.CreateForm(frmMain);
    int Tests = 0;
    if (C.RemoveAfterSecondTest) {
        // Wraps the real file test to delete the file just after its second run. The result is
        // taken before the deletion, so the load goes on to open a file that is gone. This relies
        // on the load testing the default file twice before reading it.
        frmMain->PackageCheck = [&Tests](const std::string& Name) {
            const bool Passed = CheckPackageFile(Name);
            if (++Tests == 2)
                fs::remove(Name);
            return Passed;
        };
    }
    Application.ShowMainForm();

    std::vector<std::string> Expected = C.Shown;
    // Puts the real folder in place of "$/", so "dialog $/bad.dat" ends in the full path of
    // bad.dat; lines without it, such as "dialog DIVODODA.DAT", stay as they are.
    for (std::string& Line : Expected)
        if (const auto Dollar = Line.find("$/"); Dollar != std::string::npos)
            Line.replace(Dollar, 2, Utf8(Dir.Path()) + Separator);
    EXPECT_EQ(Dialogs.Shown, Expected);
    EXPECT_EQ(frmMain->Caption(), C.Caption);
    EXPECT_EQ(frmMain->PackageLoaded, C.Loaded);
    EXPECT_EQ(Application.Terminated(), C.Ending);
    EXPECT_TRUE(frmMain->Visible()) << "the window opens in every case";
    if (!C.Loaded) {
        EXPECT_EQ(frmMain->edKibuSum->Text(), "");
        EXPECT_EQ(frmMain->edDayCount->Text(), "");
        EXPECT_EQ(Package.StageTotals, kibu::StageArray{});
    }
    for (const auto& [Name, Image] : C.Files) {
        // The case that removes its file during the load has nothing left to lock. For the others,
        // an exclusive lock shows that neither a loaded nor a rejected file is still held open.
        if (fs::exists(InDir(Name))) {
            EXPECT_TRUE(CanLockExclusively(InDir(Name))) << Name << " left open";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Files, LoadPackageTest, testing::ValuesIn(LoadCases()), CaseName());

TEST(LoadPackage, ReadsTheFieldsOfA200File)
{
    TempDir Dir;
    // 128 bytes is one more than the size that fails in the table. The negative values and
    // 0x7FFFFFFF show that the numbers are read as signed, with all 32 bits.
    PackageImage::Valid("2.00", 128).Fields(-1, "0000.00.00", {10, -20, 30, 40, 0x7FFFFFFF}).WriteTo(Dir / "DIVODODA.DAT");
    CurrentDir Here(Dir.Path());
    ScriptedDialogs Dialogs;
    Package = {};
    Application.CreateForm(frmMain);
    frmMain->LoadPackage();
    // The major version times 256 plus the minor: 2 * 256 + 0 is 512, and 1.10 gives 1 * 256 + 10,
    // or 266.
    EXPECT_EQ(Package.PackageVersion, 512);
    EXPECT_EQ(Package.FruitCount, -1);
    EXPECT_EQ(Package.OpenDateText, "0000.00.00");
    EXPECT_EQ(Package.BatchCounts, (kibu::BatchArray{10, -20, 30, 40, 0x7FFFFFFF}));
    EXPECT_TRUE(Dialogs.Shown.empty());
    Application.DestroyMainForm();
    Package = {};
}

// The window unit's file test keeps the version it read in the package state.
TEST(CheckPackageFile, SetsThePackageVersion)
{
    TempDir Dir;
    PackageImage::Valid("1.10").WriteTo(Dir / "a");
    Package = {};
    EXPECT_TRUE(CheckPackageFile(Utf8(Dir / "a")));
    EXPECT_EQ(Package.PackageVersion, 266);
    EXPECT_FALSE(CheckPackageFile(Utf8(Dir / "missing")));
    // A file that cannot be read leaves the earlier version in place, so the version alone does
    // not tell that the last test passed.
    EXPECT_EQ(Package.PackageVersion, 266);
    Package = {};
}

// The termination request is posted: the loop that starts after it ends at once.
TEST(LoadPackage, ErrorEndsTheRunWhenTheLoopStarts)
{
    TempDir Dir;
    CurrentDir Here(Dir.Path());
    ScriptedDialogs Dialogs;
    Dialogs.Answers.push_back(std::nullopt);
    Application.CreateForm(frmMain);
    Application.Run(); // a hang here is the failure; the test's timeout ends it
    EXPECT_EQ(Application.MainForm(), nullptr) << "the window is destroyed when the loop ends";
    // The two entries are the file dialog and the error box that follows its cancelling.
    EXPECT_EQ(Dialogs.Shown.size(), 2);
    Application.DestroyMainForm();
}

// The standard error box adds a full stop only after a last character that
// sorts after the full stop (by its byte: a letter beyond ASCII's ends in one).
TEST(ErrorBox, FullStopOnlyAfterACharacterSortingAfterIt)
{
    // The full stop is 0x2E: "/" (0x2F) and "9" (0x39) sort after it, while "-" (0x2D), "!" (0x21)
    // and the blank (0x20) do not. The last byte of "é", 0xA9, counts as 169, which holds only if
    // bytes are compared as unsigned. An empty message has no last character and gets no full
    // stop.
    const struct {
        const char* Message;
        const char* Shown;
    } Cases[] = {
        {"Stream read error", "Stream read error."},
        {"ends in a digit 9", "ends in a digit 9."},
        {"ends in a slash /", "ends in a slash /."},
        {"ends in a full stop.", "ends in a full stop."},
        {"ends in a hyphen -", "ends in a hyphen -"},
        {"ends in a bang!", "ends in a bang!"},
        {"ends in a blank ", "ends in a blank "},
        {"", ""},
        {"caf\xC3\xA9", "caf\xC3\xA9."},
    };
    ScriptedDialogs Dialogs;
    for (const auto& Case : Cases) {
        Dialogs.Shown.clear();
        // Call catches what the function throws and shows it in the box, so the exception does not
        // reach the test.
        Application.Call([&] { throw std::runtime_error(Case.Message); });
        EXPECT_EQ(Dialogs.Shown, std::vector<std::string>{Title + Case.Shown}) << '"' << Case.Message << '"';
    }
}

} // namespace
