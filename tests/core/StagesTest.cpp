#include "PackageState.h"
#include "Stages.h"
#include "StageDescriptions.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

using kibu::DistributeStages;
using kibu::StageArray;

// Batch counts 1, 2, 4, 8, 16: each total shows which batches it holds.
struct DayRange {
    int First, Last;
    StageArray Totals;
};

const DayRange Version200Table[] = {
    {0, 0, {1, 2, 4, 8, 16, 0, 0}},    {1, 4, {1, 2, 0, 12, 16, 0, 0}},  {5, 5, {1, 2, 0, 4, 24, 0, 0}},
    {6, 6, {0, 1, 2, 0, 28, 0, 0}},    {7, 11, {0, 1, 0, 2, 28, 0, 0}},  {12, 12, {0, 0, 1, 0, 30, 0, 0}},
    {13, 17, {0, 0, 0, 1, 30, 0, 0}},  {18, 27, {0, 0, 0, 0, 31, 0, 0}}, {28, 28, {0, 0, 0, 0, 15, 16, 0}},
    {29, 29, {0, 0, 0, 0, 7, 24, 0}},  {30, 30, {0, 0, 0, 0, 1, 6, 24}},  {31, 31, {0, 0, 0, 0, 0, 1, 30}},
    {32, 999, {0, 0, 0, 0, 0, 0, 31}},
};

StageArray Expected200(int Day)
{
    for (const DayRange& Row : Version200Table)
        if (Day >= Row.First && Day <= Row.Last)
            return Row.Totals;
    ADD_FAILURE() << "no row for day " << Day;
    return {};
}

TEST(DistributeStages, Version200FollowsEachBatchTimetable)
{
    std::vector<int> Days;
    for (int Day = 0; Day <= 40; ++Day)
        Days.push_back(Day);
    Days.push_back(999);
    for (int Day : Days)
        EXPECT_EQ(DistributeStages(kibu::Version200, Day, {1, 2, 4, 8, 16}), Expected200(Day)) << "day " << Day;
}

TEST(DistributeStages, Version110MovesTheWholeCountFromStage4To6OnDay30)
{
    for (int Day : {0, 28, 29, 30, 31, 999}) {
        StageArray Expected{};
        Expected[Day < 30 ? 4 : 6] = 42;
        // Only the last batch exists in a 1.10 package; the others are ignored.
        EXPECT_EQ(DistributeStages(kibu::Version110, Day, {7, 7, 7, 7, 42}), Expected) << "day " << Day;
    }
}

TEST(DistributeStages, SumsAreExactAndUnknownVersionsGiveZeros)
{
    constexpr std::int64_t Max = INT_MAX, Min = INT_MIN;
    EXPECT_EQ(DistributeStages(kibu::Version200, 0, {-5, 0, 0, 0, 0}), (StageArray{-5, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(DistributeStages(kibu::Version200, 40, {INT_MAX, 1, 0, 0, 0}), (StageArray{0, 0, 0, 0, 0, 0, Max + 1}));
    EXPECT_EQ(DistributeStages(kibu::Version200, 40, {INT_MIN, -1, 0, 0, 0}), (StageArray{0, 0, 0, 0, 0, 0, Min - 1}));
    EXPECT_EQ(DistributeStages(kibu::Version200, 40, {INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX}),
              (StageArray{0, 0, 0, 0, 0, 0, 5 * Max}));
    EXPECT_EQ(DistributeStages(kibu::Version200, 40, {INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MIN}),
              (StageArray{0, 0, 0, 0, 0, 0, 5 * Min}));
    EXPECT_EQ(DistributeStages(kibu::Version200, 30, {5, -5, 9, 0, 0}), (StageArray{0, 0, 0, 0, 5, 4, 0}));
    for (std::uint16_t Version : {0, 256, 0x0201, 773, 0xFFFF})
        EXPECT_EQ(DistributeStages(Version, 0, {1, 2, 4, 8, 16}), StageArray{}) << "version " << Version;
}

} // namespace

// The totals of each package in the table, in words.
TEST(DescribeStages, ReadsTheStagesThatHoldFruit)
{
    for (const kibu::test::StageDescription& Row : kibu::test::StageDescriptions)
        EXPECT_EQ(kibu::DescribeStages(DistributeStages(Row.Version, Row.DaysOpen, Row.Batches)), Row.Text)
            << Row.Name;
}
