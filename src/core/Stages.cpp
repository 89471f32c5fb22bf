#include "Stages.h"

#include "PackageState.h"
#include "StringTable.h"
#include "TextFormat.h"

#include <limits>

namespace kibu {

namespace {

constexpr std::int32_t Never = std::numeric_limits<std::int32_t>::max();

// The first day each stage begins, per batch; each batch's timetable of its own.
using Timetable = std::array<std::int32_t, StageCount>;

constexpr std::array<Timetable, 5> Version200Timetables{{
    {0, 6, 12, 13, 18, 31, 32},
    {Never, 0, 6, 7, 12, 30, 31},
    {Never, Never, 0, 1, 6, 30, 31},
    {Never, Never, Never, 0, 5, 29, 30},
    {Never, Never, Never, Never, 0, 28, 30},
}};

constexpr Timetable Version110Timetable{Never, Never, Never, Never, 0, Never, 30};

int StageOn(const Timetable& Table, std::int32_t Day)
{
    int Stage = -1;
    for (int S = 0; S < StageCount; ++S) {
        if (Table[static_cast<std::size_t>(S)] == Never)
            continue;
        if (Stage < 0 || Table[static_cast<std::size_t>(S)] <= Day)
            Stage = S;
    }
    return Stage;
}

} // namespace

int StageOf(std::uint16_t PackageVersion, int Batch, std::int32_t DaysOpen)
{
    if (PackageVersion == Version200 && Batch >= 0 && Batch < 5)
        return StageOn(Version200Timetables[static_cast<std::size_t>(Batch)], DaysOpen);
    if (PackageVersion == Version110 && Batch == 4)
        return StageOn(Version110Timetable, DaysOpen);
    return -1;
}

StageArray DistributeStages(std::uint16_t PackageVersion, std::int32_t DaysOpen, const BatchArray& BatchCounts)
{
    StageArray Totals{};
    for (int Batch = 0; Batch < 5; ++Batch) {
        const int Stage = StageOf(PackageVersion, Batch, DaysOpen);
        if (Stage >= 0)
            Totals[static_cast<std::size_t>(Stage)] += BatchCounts[static_cast<std::size_t>(Batch)];
    }
    return Totals;
}

std::string DescribeStages(const StageArray& Totals)
{
    std::string Text;
    for (int Stage = 0; Stage < StageCount; ++Stage) {
        const std::int64_t Total = Totals[static_cast<std::size_t>(Stage)];
        if (Total == 0)
            continue;
        if (!Text.empty())
            Text += ' ';
        Text += FormatText(Total > 0 ? strings::StageFruitFormat : strings::StageNegativeFormat, {Stage, Total});
    }
    return Text.empty() ? std::string(strings::NoFruitText) : Text;
}

} // namespace kibu
