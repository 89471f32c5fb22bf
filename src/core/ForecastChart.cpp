#include "ForecastChart.h"

#include <algorithm>
#include <string>

namespace kibu {

namespace {

constexpr std::int32_t TickLength = 4;
constexpr std::int32_t LabelGap = 3;
constexpr std::int32_t Swatch = 12;
constexpr std::int32_t TodayFrame = 2;
constexpr std::int32_t MaxValueLabels = 5; // intervals on the value axis, at most

std::int32_t Clamp32(std::int64_t Value)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(Value, INT32_MIN, INT32_MAX));
}

// The fruit a day's bar stands for: its positive totals.
std::int64_t BarHeight(const StageArray& Totals)
{
    std::int64_t Sum = 0;
    for (const std::int64_t T : Totals)
        Sum += std::max<std::int64_t>(T, 0);
    return Sum;
}

// 1, 2 or 5 times a power of ten: the smallest that labels 0..Max in at most MaxValueLabels steps.
std::int64_t NiceStep(std::int64_t Max)
{
    for (std::int64_t Power = 1;; Power *= 10)
        for (const std::int64_t Factor : {1, 2, 5})
            if (Factor * Power * MaxValueLabels >= Max)
                return Factor * Power;
}

struct Unit {
    std::int64_t Size;
    const char* Suffix;
};

// Value labels stay short at any count: below 10000 in full, beyond in thousands,
// millions or billions, the largest unit the step is a whole multiple of.
Unit AxisUnit(const chart::Layout& L)
{
    if (L.AxisMax >= 10'000)
        for (const Unit U : {Unit{1'000'000'000, "G"}, Unit{1'000'000, "M"}, Unit{1'000, "k"}})
            if (L.Step % U.Size == 0)
                return U;
    return {1, ""};
}

std::string ValueLabel(std::int64_t Value, Unit U)
{
    return Value == 0 ? std::string("0") : std::to_string(Value / U.Size) + U.Suffix;
}

void Fill(Canvas& Target, ColorValue Color, const Rect& R)
{
    Target.SetBrushColor(Color);
    Target.FillRect(R);
}

void Text(Canvas& Target, Point At, std::string_view Label)
{
    Target.SetBrushStyle(BrushStyle::Clear);
    Target.TextOut(At, Label);
    Target.SetBrushStyle(BrushStyle::Solid);
}

std::int32_t ColumnCentre(const chart::Layout& L, std::int64_t Day)
{
    return Clamp32((std::int64_t{chart::ColumnLeft(L, Day)} + chart::ColumnLeft(L, Day + 1)) / 2);
}

// A label centred on X, kept inside 0..Width.
Point CentredAt(std::int32_t X, std::int32_t Top, Size Extent, std::int32_t Width)
{
    const std::int64_t Left = std::clamp<std::int64_t>(std::int64_t{X} - Extent.Width / 2, 0,
                                                       std::max<std::int64_t>(0, std::int64_t{Width} - Extent.Width));
    return {Clamp32(Left), Top};
}

// Day labels on every day, or every 2nd, 5th, 10th... day where they would crowd.
std::int64_t DayLabelEvery(const chart::Layout& L, std::int32_t LabelWidth)
{
    const std::int64_t PlotWidth = std::int64_t{L.Plot.Right} - L.Plot.Left;
    for (std::int64_t Power = 1;; Power *= 10)
        for (const std::int64_t Factor : {1, 2, 5})
            if (Factor * Power * PlotWidth >= (std::int64_t{LabelWidth} + 6) * L.DayCount || Factor * Power >= L.DayCount)
                return Factor * Power;
}

} // namespace

namespace chart {

Layout ComputeLayout(std::int32_t Width, std::int32_t Height, const std::vector<ForecastRow>& Rows)
{
    // Beyond any image, and small enough that value times height fits in 64 bits.
    constexpr std::int64_t MaxSide = 1 << 24;
    Layout L;
    L.Plot = {MarginLeft, MarginTop, Clamp32(std::min<std::int64_t>(Width, MaxSide) - MarginRight),
              Clamp32(std::min<std::int64_t>(Height, MaxSide) - MarginBottom)};
    L.DayCount = (Rows.empty() ? 0 : Rows.back().Day) + 1 + DaysAfterLastChange;
    std::int64_t Max = 1;
    for (const ForecastRow& Row : Rows)
        Max = std::max(Max, BarHeight(Row.Totals));
    L.Step = NiceStep(Max);
    L.AxisMax = (Max + L.Step - 1) / L.Step * L.Step;
    return L;
}

std::int32_t ColumnLeft(const Layout& L, std::int64_t Day)
{
    const std::int64_t Width = std::int64_t{L.Plot.Right} - L.Plot.Left;
    return Clamp32(L.Plot.Left + Day * Width / L.DayCount);
}

std::int32_t ValueY(const Layout& L, std::int64_t Value)
{
    const std::int64_t Height = std::int64_t{L.Plot.Bottom} - L.Plot.Top;
    return Clamp32(L.Plot.Bottom - Value * Height / L.AxisMax);
}

} // namespace chart

void DrawForecastChart(Canvas& Target, std::int32_t Width, std::int32_t Height, const std::vector<ForecastRow>& Rows,
                       std::optional<std::int32_t> Today, std::string_view DayZeroDate, ColorValue Background)
{
    using namespace chart;
    Target.SetBrushStyle(BrushStyle::Solid);
    Fill(Target, Background, {0, 0, Width, Height});
    const Layout L = ComputeLayout(Width, Height, Rows);
    const Rect& P = L.Plot;
    if (Rows.empty() || P.Right <= P.Left || P.Bottom <= P.Top)
        return;

    // Bars: the last stage at the bottom, so the ripe part rises day by day;
    // a pixel between bars where the columns are wide enough to spare one.
    const std::int32_t Gap = (std::int64_t{P.Right} - P.Left) / L.DayCount >= 4 ? 1 : 0;
    for (std::int32_t Day = 0; Day < L.DayCount; ++Day) {
        const StageArray& Totals = Rows[RowInForce(Rows, Day)].Totals;
        const std::int32_t Left = ColumnLeft(L, Day) + Gap, Right = ColumnLeft(L, Day + 1) - Gap;
        std::int64_t Below = 0;
        for (int Stage = StageCount - 1; Stage >= 0; --Stage) {
            const std::int64_t Total = Totals[static_cast<std::size_t>(Stage)];
            if (Total <= 0)
                continue;
            Fill(Target, gauge::StageColors[Stage], {Left, ValueY(L, Below + Total), Right, ValueY(L, Below)});
            Below += Total;
        }
    }

    // Axes and value labels.
    Fill(Target, InkColor, {P.Left - 1, P.Top, P.Left, P.Bottom + 1});
    Fill(Target, InkColor, {P.Left - 1, P.Bottom, P.Right, P.Bottom + 1});
    const Unit ValueUnit = AxisUnit(L);
    for (std::int64_t Value = 0; Value <= L.AxisMax; Value += L.Step) {
        const std::int32_t Y = ValueY(L, Value);
        Fill(Target, InkColor, {P.Left - 1 - TickLength, Y, P.Left - 1, Y + 1});
        const std::string Label = ValueLabel(Value, ValueUnit);
        const Size Extent = Target.TextExtent(Label);
        Text(Target, {P.Left - 1 - TickLength - LabelGap - Extent.Width, Y - Extent.Height / 2}, Label);
    }

    const std::int64_t Every = DayLabelEvery(L, Target.TextExtent(std::to_string(L.DayCount - 1)).Width);
    std::int32_t LabelBottom = P.Bottom + 1;
    for (std::int32_t Day = 0; Day < L.DayCount; Day = Clamp32(Day + Every)) {
        const std::int32_t X = ColumnCentre(L, Day);
        Fill(Target, InkColor, {X, P.Bottom + 1, X + 1, P.Bottom + 1 + TickLength});
        const std::string Label = std::to_string(Day);
        const Size Extent = Target.TextExtent(Label);
        const std::int32_t Top = P.Bottom + 1 + TickLength + LabelGap;
        Text(Target, CentredAt(X, Top, Extent, Width), Label);
        LabelBottom = std::max(LabelBottom, Top + Extent.Height);
    }
    const std::string Caption = "days open (day 0 is " + std::string(DayZeroDate) + ")";
    const Size CaptionSize = Target.TextExtent(Caption);
    Text(Target, CentredAt((P.Left + P.Right) / 2, LabelBottom + LabelGap, CaptionSize, Width), Caption);

    const std::string Title = "Fruit in each ripeness stage, by day";
    Text(Target, {P.Left, LabelGap * 2}, Title);

    // Today: a frame around its column, in the gaps between bars where there are
    // gaps, so that its colours stay in view.
    if (Today) {
        const bool Beyond = *Today >= L.DayCount;
        const std::int32_t Left = Beyond ? P.Right + 1 : ColumnLeft(L, *Today) - 1;
        const std::int32_t Right = Beyond ? P.Right + 3 : ColumnLeft(L, *Today + 1) + 1;
        const std::int32_t Top = P.Top - 2 - TodayFrame;
        Fill(Target, InkColor, {Left, Top, Left + TodayFrame, P.Bottom});
        Fill(Target, InkColor, {Right - TodayFrame, Top, Right, P.Bottom});
        Fill(Target, InkColor, {Left, Top, Right, Top + TodayFrame});
        const std::string Label = Beyond ? "today: day " + std::to_string(*Today) + " >" : std::string("today");
        const Size Extent = Target.TextExtent(Label);
        const Point At = Beyond ? Point{Right - Extent.Width, Top - 1 - Extent.Height}
                                : CentredAt((Left + Right) / 2, Top - 1 - Extent.Height, Extent, Width);
        Text(Target, At, Label);
    }

    // Legend, stage 0 at the top as in the bars.
    std::int32_t Y = P.Top;
    for (int Stage = 0; Stage < StageCount; ++Stage) {
        const std::string Label = "Stage " + std::to_string(Stage);
        const Size Extent = Target.TextExtent(Label);
        const std::int32_t X = P.Right + 16;
        Fill(Target, gauge::StageColors[Stage], {X, Y, X + Swatch, Y + Swatch});
        Text(Target, {X + Swatch + 6, Y + Swatch / 2 - Extent.Height / 2}, Label);
        Y += std::max(Extent.Height, Swatch) + 6;
    }
}

} // namespace kibu
