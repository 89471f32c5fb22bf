#pragma once
// The forecast as a picture: one stacked bar a day, the fruit of each stage in
// the gauge's colours, today marked, a legend of the stages. Drawn on the
// abstract canvas, so every platform's canvas draws the same picture.

#include "Forecast.h"
#include "Gauge.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace kibu {

namespace chart {

inline constexpr std::int32_t DefaultWidth = 640;
inline constexpr std::int32_t DefaultHeight = 360;
// Room around the bars for the title and today's label, the value labels, the
// day labels and the legend; fixed, so a picture's layout follows from its size.
inline constexpr std::int32_t MarginLeft = 52;
inline constexpr std::int32_t MarginTop = 44;
inline constexpr std::int32_t MarginRight = 92;
inline constexpr std::int32_t MarginBottom = 48;
// Days drawn past the last change, so the final state shows as a state.
inline constexpr std::int32_t DaysAfterLastChange = 3;
inline constexpr ColorValue InkColor = RGBValue(0, 0, 0);

struct Layout {
    Rect Plot;                 // the bars' area, the axes just outside it
    std::int32_t DayCount = 0; // columns for days 0 .. DayCount - 1
    std::int64_t Step = 1;     // between value labels
    std::int64_t AxisMax = 1;  // the value at the plot's top, a multiple of Step
};

// Plot is empty (Right <= Left or Bottom <= Top) when the size leaves no room;
// sides past 2^24 are laid out as 2^24.
Layout ComputeLayout(std::int32_t Width, std::int32_t Height, const std::vector<ForecastRow>& Rows);

// The left edge of day Day's column; ColumnLeft(L, L.DayCount) is the plot's right edge.
std::int32_t ColumnLeft(const Layout& L, std::int64_t Day);

// The row on which Value lies: the top edge of a band reaching up to Value.
std::int32_t ValueY(const Layout& L, std::int64_t Value);

} // namespace chart

// Draws the whole chart over Width x Height, background included. Only
// positive totals are drawn; a damaged package's negative counts have no bar.
// Today, when given, is the day open to mark; past the last column it is
// marked at the right edge with its number. DayZeroDate names day 0's date.
// Leaves the brush solid.
void DrawForecastChart(Canvas& Target, std::int32_t Width, std::int32_t Height, const std::vector<ForecastRow>& Rows,
                       std::optional<std::int32_t> Today, std::string_view DayZeroDate, ColorValue Background);

} // namespace kibu
