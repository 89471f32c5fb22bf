/*
 * Samples the stage totals day by day and keeps only the changes, in ascending day order, which
 * the row lookup relies on.
 */
#include "Forecast.h"

#include "DaysOpen.h"
#include "Stages.h"

namespace kibu {

std::vector<ForecastRow> Forecast(std::uint16_t PackageVersion, const BatchArray& BatchCounts)
{
    std::vector<ForecastRow> Rows{{0, DistributeStages(PackageVersion, 0, BatchCounts)}};
    for (std::int32_t Day = 1; Day <= MaxDaysOpen; ++Day) {
        const StageArray Totals = DistributeStages(PackageVersion, Day, BatchCounts);
        if (Totals != Rows.back().Totals)
            Rows.push_back({Day, Totals});
    }
    return Rows;
}

std::size_t RowInForce(const std::vector<ForecastRow>& Rows, std::int32_t DaysOpen)
{
    std::size_t Row = 0;
    // With rows for days 0, 4 and 9, DaysOpen 6 stops at index 1; a negative DaysOpen gives index
    // 0.
    while (Row + 1 < Rows.size() && Rows[Row + 1].Day <= DaysOpen)
        ++Row;
    return Row;
}

std::int32_t AllInLastStageDay(std::uint16_t PackageVersion, const BatchArray& BatchCounts)
{
    // Day only grows: a batch once in the last stage stays there.
    std::int32_t Day = 0;
    for (int Batch = 0; Batch < static_cast<int>(BatchCounts.size()); ++Batch) {
        if (BatchCounts[static_cast<std::size_t>(Batch)] == 0 || StageOf(PackageVersion, Batch, 0) < 0)
            continue;
        // Day carries over between batches, so the slowest decides: last stages reached on days 3,
        // 7 and 5 leave it at 7.
        while (Day < MaxDaysOpen && StageOf(PackageVersion, Batch, Day) != StageCount - 1)
            ++Day;
    }
    return Day;
}

} // namespace kibu
