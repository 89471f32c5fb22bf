#pragma once
// The ripeness forecast: the stage totals from the opening day on, one row for
// each day on which one of them changes, computed with DistributeStages itself.

#include "PackageState.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace kibu {

struct ForecastRow {
    std::int32_t Day = 0; // days open
    StageArray Totals{};
    bool operator==(const ForecastRow&) const = default;
};

// Day 0 first, then every day up to MaxDaysOpen whose totals differ from the
// day before; the last row is the state the package then keeps.
std::vector<ForecastRow> Forecast(std::uint16_t PackageVersion, const BatchArray& BatchCounts);

// The row in force on DaysOpen: the last one whose day is at most DaysOpen.
// Rows must be a Forecast result (never empty, day 0 first).
std::size_t RowInForce(const std::vector<ForecastRow>& Rows, std::int32_t DaysOpen);

// The first day on which every batch that holds fruit (a non-zero count) is in
// the last stage; day 0 when no batch holds any. Looked at batch by batch, so
// counts of opposite sign that cancel in a total do not end it early.
std::int32_t AllInLastStageDay(std::uint16_t PackageVersion, const BatchArray& BatchCounts);

} // namespace kibu
