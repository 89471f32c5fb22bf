// The two counters and the stage totals as the window fills them on show.

#include "Application.h"
#include "RizaVerurMain.h"
#include "WindowTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace kibu::test;

// Writes a package file with a chosen fruit count and opening date into a temporary folder, shows
// the main window there and checks its boxes against the global Package state. ShowWith replaces
// the form's clock before showing it, because showing loads the package and fills the counters.
// Package outlives a form, so it is reset around each test and also between rounds that show a new
// window.
class CountersTest : public testing::Test {
protected:
    void SetUp() override { Package = {}; }
    void TearDown() override
    {
        Application.DestroyMainForm();
        Package = {};
    }

    // Shows a window on a 2.00 package holding Count and Date, at a fixed moment.
    void ShowWith(std::int32_t Count, std::string_view Date)
    {
        PackageImage::Valid("2.00").Fields(Count, Date, {1, 2, 4, 8, 16}).WriteTo(Dir / "DIVODODA.DAT");
        CurrentDir Here(Dir.Path());
        Application.CreateForm(frmMain);
        // 15:00 on 16 December 2026 is ten days after 2026.12.06; the hour does not add to the
        // count.
        frmMain->Clock = [this] {
            ++ClockReadings;
            return kibu::LocalMoment{2026, 12, 16, 15 * 3'600'000};
        };
        Application.ShowMainForm();
    }

    TempDir Dir;
    ScriptedDialogs Dialogs;
    int ClockReadings = 0;
};

TEST_F(CountersTest, ShowsCountAndDaysAndSpreadsTheStages)
{
    ShowWith(31, "2026.12.06");
    EXPECT_TRUE(Dialogs.Shown.empty());
    EXPECT_EQ(frmMain->edKibuSum->Text(), "31");
    EXPECT_EQ(frmMain->edDayCount->Text(), "10");
    EXPECT_EQ(Package.DaysOpen, 10);
    EXPECT_EQ(Package.OpenDateText, "") << "emptied once used";
    // The batches are distinct powers of two, so a total tells which ones it holds: 28 is 4 + 8 +
    // 16.
    EXPECT_EQ(Package.StageTotals, (kibu::StageArray{0, 1, 0, 2, 28, 0, 0}));
    EXPECT_EQ(ClockReadings, 1);

    // A second refresh without a new load reads no clock and gives the same.
    Package.StageTotals = {};
    // The date text is empty by now, so the 10 must come from the first refresh, while the cleared
    // totals must be worked out again.
    frmMain->RefreshCounters();
    EXPECT_EQ(ClockReadings, 1);
    EXPECT_EQ(frmMain->edDayCount->Text(), "10");
    EXPECT_EQ(Package.StageTotals, (kibu::StageArray{0, 1, 0, 2, 28, 0, 0}));
}

TEST_F(CountersTest, NumbersAreShownWhole)
{
    for (const auto& [Count, Shown] : {std::pair{4321, "4321"}, {-7, "-7"}, {INT32_MIN, "-2147483648"}}) {
        ShowWith(Count, "0000.00.00");
        EXPECT_EQ(frmMain->edKibuSum->Text(), Shown);
        EXPECT_EQ(frmMain->edDayCount->Text(), "0");
        Application.DestroyMainForm();
        Package = {};
    }
}

TEST_F(CountersTest, BadDateStopsAfterTheCount)
{
    struct Row {
        const char* Date;
        const char* Message;
    };
    // 1900 is no leap year, as it divides by 100 but not by 400. Byte 0x9D has no character in
    // code page 1252 and comes out as U+009D.
    for (const Row& R : {Row{"2026.1x.06", "Zubba Kibu package: '1x' is not a valid integer value."},
                         Row{"1900.02.29", "Zubba Kibu package: Invalid argument to date encode."},
                         // Package bytes are code page 1252, the box text UTF-8.
                         Row{"2005.03.\xE9\xE9", "Zubba Kibu package: '\u00E9\u00E9' is not a valid integer value."},
                         Row{"2005.03.\x80\x9D", "Zubba Kibu package: '\u20AC\u009D' is not a valid integer value."}}) {
        Dialogs.Shown.clear();
        ShowWith(31, R.Date);
        EXPECT_EQ(Dialogs.Shown, std::vector<std::string>{R.Message});
        EXPECT_TRUE(frmMain->PackageLoaded);
        EXPECT_EQ(frmMain->Caption(), "Zubba Kibu package V2.00");
        EXPECT_EQ(frmMain->edKibuSum->Text(), "31") << "done before the error";
        EXPECT_EQ(frmMain->edDayCount->Text(), "");
        EXPECT_EQ(Package.DaysOpen, 0);
        // The date is emptied only once it has been converted, so a bad one stays, in its raw
        // package bytes.
        EXPECT_EQ(Package.OpenDateText, R.Date);
        EXPECT_EQ(Package.StageTotals, kibu::StageArray{});
        EXPECT_FALSE(Application.Terminated());
        EXPECT_TRUE(frmMain->Visible());
        Application.DestroyMainForm();
        Package = {};
    }
}

TEST_F(CountersTest, NothingHappensWithoutAPackage)
{
    Application.CreateForm(frmMain);
    // The state is filled by hand but this form has loaded nothing, so the refresh must neither
    // show nor use it up.
    Package.OpenDateText = "2026.12.06";
    Package.BatchCounts = {1, 2, 3, 4, 5};
    Package.PackageVersion = kibu::Version200;
    frmMain->RefreshCounters();
    EXPECT_EQ(frmMain->edKibuSum->Text(), "");
    EXPECT_EQ(frmMain->edDayCount->Text(), "");
    EXPECT_EQ(Package.OpenDateText, "2026.12.06");
    EXPECT_EQ(Package.StageTotals, kibu::StageArray{});
}

} // namespace
