#include "DaysOpen.h"
#include "Errors.h"
#include "Forecast.h"
#include "ForecastChart.h"
#include "Stages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <optional>
#include <string>
#include <vector>

namespace kibu {

// Found by the test framework next to the type: failures print rows, not bytes.
void PrintTo(const ForecastRow& Row, std::ostream* Out)
{
    *Out << "day " << Row.Day << ":";
    for (const auto T : Row.Totals)
        *Out << " " << T;
}

} // namespace kibu

namespace {

using kibu::ForecastRow;
using kibu::StageArray;
namespace chart = kibu::chart;

TEST(Forecast, Version200RowsAreTheDaysTheTotalsChange)
{
    const std::vector<ForecastRow> Expected{
        {0, {1, 2, 4, 8, 16, 0, 0}},  {1, {1, 2, 0, 12, 16, 0, 0}}, {5, {1, 2, 0, 4, 24, 0, 0}},
        {6, {0, 1, 2, 0, 28, 0, 0}},  {7, {0, 1, 0, 2, 28, 0, 0}},  {12, {0, 0, 1, 0, 30, 0, 0}},
        {13, {0, 0, 0, 1, 30, 0, 0}}, {18, {0, 0, 0, 0, 31, 0, 0}}, {28, {0, 0, 0, 0, 15, 16, 0}},
        {29, {0, 0, 0, 0, 7, 24, 0}}, {30, {0, 0, 0, 0, 1, 6, 24}}, {31, {0, 0, 0, 0, 0, 1, 30}},
        {32, {0, 0, 0, 0, 0, 0, 31}},
    };
    EXPECT_EQ(kibu::Forecast(kibu::Version200, {1, 2, 4, 8, 16}), Expected);
}

TEST(Forecast, Version110ChangesOnceOnDay30)
{
    // The first four batches do not exist in a 1.10 package.
    EXPECT_EQ(kibu::Forecast(kibu::Version110, {7, 7, 7, 7, 42}),
              (std::vector<ForecastRow>{{0, {0, 0, 0, 0, 42, 0, 0}}, {30, {0, 0, 0, 0, 0, 0, 42}}}));
}

TEST(Forecast, TotalsThatNeverChangeGiveDayZeroAlone)
{
    EXPECT_EQ(kibu::Forecast(kibu::Version200, {0, 0, 0, 0, 0}), (std::vector<ForecastRow>{{0, {}}}));
    EXPECT_EQ(kibu::Forecast(0x0300, {1, 2, 4, 8, 16}), (std::vector<ForecastRow>{{0, {}}}));
}

TEST(Forecast, RowInForceIsTheLastRowStartedByThatDay)
{
    const auto Rows = kibu::Forecast(kibu::Version200, {1, 2, 4, 8, 16});
    for (auto [DaysOpen, Day] : {std::pair{0, 0}, {1, 1}, {4, 1}, {5, 5}, {11, 7}, {12, 12}, {27, 18}, {31, 31},
                                 {32, 32}, {999, 32}}) {
        const std::size_t Row = kibu::RowInForce(Rows, DaysOpen);
        ASSERT_LT(Row, Rows.size());
        EXPECT_EQ(Rows[Row].Day, Day) << "days open " << DaysOpen;
        EXPECT_EQ(Rows[Row].Totals, kibu::DistributeStages(kibu::Version200, DaysOpen, {1, 2, 4, 8, 16}));
    }
}

TEST(Forecast, AllInLastStageDayWaitsForEveryBatchHoldingFruit)
{
    struct Case {
        std::uint16_t Version;
        kibu::BatchArray Counts;
        std::int32_t Day;
    };
    for (const Case& C : {
             Case{kibu::Version200, {1, 2, 4, 8, 16}, 32},
             {kibu::Version200, {0, 2, 4, 8, 16}, 31}, // an empty first batch does not count
             {kibu::Version200, {0, 0, 0, 0, 5}, 30},
             {kibu::Version200, {0, 0, 0, 5, -5}, 30}, // totals cancel from day 5, the fruit is still unripe
             {kibu::Version200, {1, 0, 0, 0, 0}, 32},
             {kibu::Version200, {0, 0, 0, 0, 0}, 0},
             {kibu::Version110, {7, 7, 7, 7, 42}, 30},
             {kibu::Version110, {7, 7, 7, 7, 0}, 0},
         })
        EXPECT_EQ(kibu::AllInLastStageDay(C.Version, C.Counts), C.Day)
            << C.Counts[0] << " " << C.Counts[1] << " " << C.Counts[2] << " " << C.Counts[3] << " " << C.Counts[4];
}

TEST(ForecastDates, DayNumbersReadBackAsCalendarDates)
{
    for (const auto& [Day, Text] : {std::pair{kibu::EncodeDate(2026, 12, 16), "2026-12-16"},
                                    {kibu::EncodeDate(2026, 12, 6) + 32, "2027-01-07"},
                                    {kibu::EncodeDate(2028, 2, 28) + 1, "2028-02-29"},
                                    {kibu::EncodeDate(2100, 2, 28) + 1, "2100-03-01"},
                                    {kibu::EncodeDate(1, 1, 1), "0001-01-01"},
                                    {kibu::EncodeDate(9999, 12, 31) + 32, "10000-02-01"}})
        EXPECT_EQ(kibu::DateText(Day), Text);
}

TEST(ForecastDates, OpeningDayIsReadAsTheDaysOpenCountReadsIt)
{
    int Readings = 0;
    const kibu::LocalClock Clock = [&] {
        ++Readings;
        return kibu::LocalMoment{2026, 12, 16, 43'200'000};
    };
    EXPECT_EQ(kibu::OpeningDayNumber("0000.00.00", Clock), kibu::EncodeDate(2026, 12, 16));
    EXPECT_EQ(Readings, 1);
    EXPECT_EQ(kibu::OpeningDayNumber("2026.12.06", Clock), kibu::EncodeDate(2026, 12, 6));
    EXPECT_EQ(Readings, 1) << "a date needs no clock";
    for (const auto& [Text, Error] : {std::pair{"2026.1x.06", "'1x' is not a valid integer value"},
                                      {"1900.02.29", "Invalid argument to date encode"}}) {
        try {
            kibu::OpeningDayNumber(Text, Clock);
            ADD_FAILURE() << Text << ": no error";
        } catch (const kibu::ConvertError& E) {
            EXPECT_STREQ(E.what(), Error);
        }
    }
}

// Keeps the filled rectangles with their colours and the texts.
class ChartCanvas final : public kibu::Canvas {
public:
    struct Fill {
        kibu::Rect R;
        kibu::ColorValue Color;
    };
    std::vector<Fill> Fills;
    std::vector<std::string> Texts;
    kibu::ColorValue Brush = 0x123456;
    kibu::BrushStyle Style = kibu::BrushStyle::Clear;

    void SetPenColor(kibu::ColorValue) override {}
    void SetPenWidth(std::int32_t) override {}
    void SetBrushColor(kibu::ColorValue C) override { Brush = C; }
    void SetBrushStyle(kibu::BrushStyle S) override { Style = S; }
    void Pie(const kibu::Rect&, kibu::Point, kibu::Point) override { ADD_FAILURE() << "the chart draws no pies"; }
    void Ellipse(const kibu::Rect&) override { ADD_FAILURE() << "the chart draws no ellipses"; }
    void FillRect(const kibu::Rect& R) override
    {
        if (Style == kibu::BrushStyle::Solid)
            Fills.push_back({R, Brush});
    }
    void MoveTo(kibu::Point) override {}
    void LineTo(kibu::Point) override {}
    kibu::Size TextExtent(std::string_view Text) override
    {
        return {static_cast<std::int32_t>(Text.size()) * 6, 13};
    }
    void TextOut(kibu::Point, std::string_view Text) override { Texts.emplace_back(Text); }
    std::int32_t FontSize() override { return 8; }

    // The colour last filled over pixel (X, Y).
    std::optional<kibu::ColorValue> At(std::int32_t X, std::int32_t Y) const
    {
        std::optional<kibu::ColorValue> Color;
        for (const Fill& F : Fills)
            if (X >= F.R.Left && X < F.R.Right && Y >= F.R.Top && Y < F.R.Bottom)
                Color = F.Color;
        return Color;
    }
};

constexpr kibu::ColorValue Face = 0xF0F0F0;

TEST(ForecastChart, LayoutAtTheDefaultSize)
{
    const auto Rows = kibu::Forecast(kibu::Version200, {1, 2, 4, 8, 16});
    const chart::Layout L = chart::ComputeLayout(chart::DefaultWidth, chart::DefaultHeight, Rows);
    EXPECT_EQ(L.Plot, (kibu::Rect{52, 44, 548, 312}));
    EXPECT_EQ(L.DayCount, 36); // the last change on day 32, three more days
    EXPECT_EQ(L.Step, 10);
    EXPECT_EQ(L.AxisMax, 40);
    EXPECT_EQ(chart::ColumnLeft(L, 0), 52);
    EXPECT_EQ(chart::ColumnLeft(L, 18), 300);
    EXPECT_EQ(chart::ColumnLeft(L, 36), 548);
    EXPECT_EQ(chart::ValueY(L, 0), 312);
    EXPECT_EQ(chart::ValueY(L, 20), 178);
    EXPECT_EQ(chart::ValueY(L, 40), 44);
}

// Each day's bar stacks its stages from the last one up, the bands meeting exactly.
TEST(ForecastChart, BarsStackEachDaysTotals)
{
    const kibu::BatchArray Counts{1, 2, 4, 8, 16};
    const auto Rows = kibu::Forecast(kibu::Version200, Counts);
    ChartCanvas C;
    kibu::DrawForecastChart(C, chart::DefaultWidth, chart::DefaultHeight, Rows, std::nullopt, "2026-12-06", Face);
    const chart::Layout L = chart::ComputeLayout(chart::DefaultWidth, chart::DefaultHeight, Rows);
    for (const int Day : {0, 6, 17, 29, 30, 35}) {
        const StageArray Totals = kibu::DistributeStages(kibu::Version200, Day, Counts);
        const std::int32_t X = (chart::ColumnLeft(L, Day) + chart::ColumnLeft(L, Day + 1)) / 2;
        std::int64_t Below = 0;
        for (int Stage = kibu::StageCount - 1; Stage >= 0; --Stage) {
            const std::int32_t Total = Totals[static_cast<std::size_t>(Stage)];
            if (Total == 0)
                continue;
            for (const std::int32_t Y : {chart::ValueY(L, Below) - 1, chart::ValueY(L, Below + Total)})
                EXPECT_EQ(C.At(X, Y), kibu::gauge::StageColors[Stage]) << "day " << Day << " stage " << Stage;
            Below += Total;
        }
        EXPECT_EQ(C.At(X, chart::ValueY(L, Below) - 1), Face) << "above day " << Day;
    }
}

TEST(ForecastChart, ValueLabelsStayShortForAnyCount)
{
    struct Case {
        kibu::BatchArray Counts;
        std::vector<std::string> Labels;
    };
    for (const Case& T : {
             Case{{1, 2, 4, 8, 16}, {"0", "10", "20", "30", "40"}},
             {{8, 12, 6, 17, 23}, {"0", "20", "40", "60", "80"}},
             {{0, 0, 0, 0, 0}, {"0", "1"}},
             {{-5, 0, 0, 0, 0}, {"0", "1"}}, // negative counts have no bar
             {{12'345, 0, 0, 0, 0}, {"0", "5k", "10k", "15k"}},
             {{0, 0, 0, 0, 7'000'000}, {"0", "2M", "4M", "6M", "8M"}},
             {{INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX}, {"0", "5G", "10G", "15G"}},
         }) {
        ChartCanvas C;
        kibu::DrawForecastChart(C, chart::DefaultWidth, chart::DefaultHeight, kibu::Forecast(kibu::Version200, T.Counts),
                                std::nullopt, "2026-12-06", Face);
        ASSERT_GE(C.Texts.size(), T.Labels.size());
        EXPECT_EQ(std::vector(C.Texts.begin(), C.Texts.begin() + static_cast<std::ptrdiff_t>(T.Labels.size())),
                  T.Labels)
            << T.Counts[0];
    }
}

TEST(ForecastChart, TodayIsFramedOrNamedAtTheEdge)
{
    const auto Rows = kibu::Forecast(kibu::Version200, {1, 2, 4, 8, 16});
    const chart::Layout L = chart::ComputeLayout(chart::DefaultWidth, chart::DefaultHeight, Rows);
    const auto Draw = [&](std::optional<std::int32_t> Today) {
        ChartCanvas C;
        kibu::DrawForecastChart(C, chart::DefaultWidth, chart::DefaultHeight, Rows, Today, "2026-12-06", Face);
        return C;
    };
    const std::int32_t Mid = (L.Plot.Top + L.Plot.Bottom) / 2;
    const ChartCanvas Ten = Draw(10);
    EXPECT_EQ(Ten.At(chart::ColumnLeft(L, 10), Mid), chart::InkColor);
    EXPECT_EQ(Ten.At(chart::ColumnLeft(L, 11), Mid), chart::InkColor);
    EXPECT_EQ(Ten.At((chart::ColumnLeft(L, 10) + chart::ColumnLeft(L, 11)) / 2, Mid), kibu::gauge::StageColors[4])
        << "the bar shows inside the frame";
    EXPECT_EQ(Ten.At(chart::ColumnLeft(L, 9), Mid), Face);
    EXPECT_EQ(std::count(Ten.Texts.begin(), Ten.Texts.end(), "today"), 1);

    const ChartCanvas None = Draw(std::nullopt);
    EXPECT_EQ(None.At(chart::ColumnLeft(L, 10), Mid), Face);
    EXPECT_EQ(std::count(None.Texts.begin(), None.Texts.end(), "today"), 0);

    const ChartCanvas Late = Draw(120);
    EXPECT_EQ(Late.At(L.Plot.Right + 1, Mid), chart::InkColor);
    EXPECT_EQ(std::count(Late.Texts.begin(), Late.Texts.end(), "today: day 120 >"), 1);
}

// The bars keep inside the plot, and a size without room for one draws the background alone.
TEST(ForecastChart, ExtremeSizesAndCounts)
{
    const auto IsStageColor = [](kibu::ColorValue C) {
        return std::find(std::begin(kibu::gauge::StageColors), std::end(kibu::gauge::StageColors), C) !=
               std::end(kibu::gauge::StageColors);
    };
    for (auto [W, H] : {std::pair{0, 0}, {1, 1}, {-1, -1}, {150, 100}, {INT32_MAX, INT32_MAX},
                        {INT32_MIN, INT32_MIN}, {INT32_MAX, 400}, {16384, 16384}}) {
        for (const kibu::BatchArray& Counts : {kibu::BatchArray{INT32_MAX, INT32_MAX, 1, -1, INT32_MIN},
                                               kibu::BatchArray{INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX}}) {
            for (const std::optional<std::int32_t> Today : {std::optional<std::int32_t>(), {0}, {999}}) {
                const auto Rows = kibu::Forecast(kibu::Version200, Counts);
                const chart::Layout L = chart::ComputeLayout(W, H, Rows);
                ChartCanvas C;
                kibu::DrawForecastChart(C, W, H, Rows, Today, "2026-12-06", Face);
                ASSERT_FALSE(C.Fills.empty());
                EXPECT_EQ(C.Fills.front().R, (kibu::Rect{0, 0, W, H})) << "the background first";
                const bool Room = W > chart::MarginLeft + chart::MarginRight && H > chart::MarginTop + chart::MarginBottom;
                if (!Room) {
                    EXPECT_EQ(C.Fills.size(), 1u) << W << "x" << H;
                    EXPECT_TRUE(C.Texts.empty());
                    continue;
                }
                std::size_t Bands = 0;
                for (const auto& F : C.Fills) {
                    if (!IsStageColor(F.Color) || F.R.Left >= L.Plot.Right)
                        continue; // not a bar: the legend lies right of the plot
                    ++Bands;
                    EXPECT_TRUE(F.R.Left >= L.Plot.Left && F.R.Right <= L.Plot.Right && F.R.Top >= L.Plot.Top &&
                                F.R.Bottom <= L.Plot.Bottom && F.R.Top <= F.R.Bottom)
                        << W << "x" << H << ": " << F.R.Left << "," << F.R.Top << "," << F.R.Right << ","
                        << F.R.Bottom;
                }
                EXPECT_GT(Bands, 0u);
            }
        }
    }
}

} // namespace
