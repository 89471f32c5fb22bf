#include "InfoOutput.h"

#include "StringTable.h"
#include "TextFormat.h"

#include <algorithm>
#include <cstdio>

namespace kibu::info {

namespace {

bool Printable(unsigned char C)
{
    return C >= 0x20 && C < 0x7F;
}

template <class Array>
std::string Join(const Array& Values, std::string_view Separator)
{
    std::string Out;
    for (std::size_t I = 0; I < Values.size(); ++I) {
        if (I > 0)
            Out += Separator;
        Out += std::to_string(Values[I]);
    }
    return Out;
}

} // namespace

std::string EscapeForTerminal(std::string_view Bytes)
{
    std::string Out;
    for (const char Ch : Bytes) {
        const auto C = static_cast<unsigned char>(Ch);
        if (C == '\\') {
            Out += "\\\\";
        } else if (Printable(C)) {
            Out += Ch;
        } else {
            char Hex[5];
            std::snprintf(Hex, sizeof Hex, "\\x%02X", C);
            Out += Hex;
        }
    }
    return Out;
}

std::string JsonString(std::string_view Bytes)
{
    std::string Out = "\"";
    for (const char Ch : Bytes) {
        const auto C = static_cast<unsigned char>(Ch);
        if (C == '"' || C == '\\') {
            Out += '\\';
            Out += Ch;
        } else if (Printable(C)) {
            Out += Ch;
        } else {
            char Escape[7];
            std::snprintf(Escape, sizeof Escape, "\\u%04X", C);
            Out += Escape;
        }
    }
    return Out + "\"";
}

std::string VersionText(std::uint16_t PackageVersion)
{
    return FormatText("%d.%.2d", {VersionMajor(PackageVersion), VersionMinor(PackageVersion)});
}

std::string TextReport(const PackageState& State, std::string_view OpenedText)
{
    std::string Out;
    Out += "Version:     " + VersionText(State.PackageVersion) + "\n";
    Out += "Remaining:   " + std::to_string(State.FruitCount) + "\n";
    Out += "Opened:      " + EscapeForTerminal(OpenedText) + "\n";
    Out += "Days open:   " + std::to_string(State.DaysOpen) + "\n";
    Out += "Batches:     " + Join(State.BatchCounts, " ") + "\n";
    Out += "Stages 0-6:  " + Join(State.StageTotals, " ") + "\n";
    return Out;
}

std::string JsonReport(const PackageState& State, std::string_view OpenedText)
{
    return "{\"version\":" + JsonString(VersionText(State.PackageVersion)) +
           ",\"remaining\":" + std::to_string(State.FruitCount) + ",\"opened\":" + JsonString(OpenedText) +
           ",\"days_open\":" + std::to_string(State.DaysOpen) + ",\"batch_counts\":[" +
           Join(State.BatchCounts, ",") + "],\"stage_totals\":[" + Join(State.StageTotals, ",") + "]}\n";
}

ForecastView MakeForecastView(const PackageState& State, std::string_view OpenedText, const LocalMoment& Now)
{
    ForecastView View;
    View.OpeningDay = OpeningDayNumber(OpenedText, [&] { return Now; });
    View.Rows = Forecast(State.PackageVersion, State.BatchCounts);
    if (View.OpeningDay <= EncodeDate(Now.Year, Now.Month, Now.Day))
        View.TodayRow = RowInForce(View.Rows, State.DaysOpen);
    View.AllInLastStageDay = AllInLastStageDay(State.PackageVersion, State.BatchCounts);
    return View;
}

std::string ForecastTextReport(const PackageState& State, std::string_view OpenedText, const ForecastView& View)
{
    std::string Out;
    Out += "Version:     " + VersionText(State.PackageVersion) + "\n";
    Out += "Remaining:   " + std::to_string(State.FruitCount) + "\n";
    Out += "Opened:      " + EscapeForTerminal(OpenedText) + "\n";
    Out += "Days open:   " + std::to_string(State.DaysOpen) +
           (View.TodayRow ? "" : " (the opening date is still ahead; no row is today)") + "\n";
    Out += "Batches:     " + Join(State.BatchCounts, " ") + "\n";
    Out += "All stage 6: day " + std::to_string(View.AllInLastStageDay) + ", " +
           DateText(View.OpeningDay + View.AllInLastStageDay) + "\n\n";

    // Columns as wide as their widest entry, numbers to the right.
    std::vector<std::string> Dates;
    std::size_t DateWidth = 4, DayWidth = 3, TotalWidth = 2;
    for (const ForecastRow& Row : View.Rows) {
        Dates.push_back(DateText(View.OpeningDay + Row.Day));
        DateWidth = std::max(DateWidth, Dates.back().size());
        DayWidth = std::max(DayWidth, std::to_string(Row.Day).size());
        for (const std::int32_t Total : Row.Totals)
            TotalWidth = std::max(TotalWidth, std::to_string(Total).size());
    }
    const auto Right = [](const std::string& Text, std::size_t Width) {
        return std::string(Width > Text.size() ? Width - Text.size() : 0, ' ') + Text;
    };
    std::string Line = "Date" + std::string(DateWidth - 4, ' ') + "  " + Right("Day", DayWidth);
    for (int Stage = 0; Stage < StageCount; ++Stage)
        Line += "  " + Right("S" + std::to_string(Stage), TotalWidth);
    Out += Line + "\n";
    for (std::size_t I = 0; I < View.Rows.size(); ++I) {
        const ForecastRow& Row = View.Rows[I];
        Line = Dates[I] + std::string(DateWidth - Dates[I].size(), ' ') + "  " + Right(std::to_string(Row.Day), DayWidth);
        for (const std::int32_t Total : Row.Totals)
            Line += "  " + Right(std::to_string(Total), TotalWidth);
        Out += Line + (View.TodayRow == I ? "  < today" : "") + "\n";
    }
    return Out;
}

std::string ForecastJsonReport(const PackageState& State, std::string_view OpenedText, const ForecastView& View)
{
    std::string Rows;
    for (const ForecastRow& Row : View.Rows)
        Rows += std::string(Rows.empty() ? "" : ",") + "{\"date\":" + JsonString(DateText(View.OpeningDay + Row.Day)) +
                ",\"day\":" + std::to_string(Row.Day) + ",\"stage_totals\":[" + Join(Row.Totals, ",") + "]}";
    return "{\"version\":" + JsonString(VersionText(State.PackageVersion)) +
           ",\"remaining\":" + std::to_string(State.FruitCount) + ",\"opened\":" + JsonString(OpenedText) +
           ",\"days_open\":" + std::to_string(State.DaysOpen) + ",\"batch_counts\":[" +
           Join(State.BatchCounts, ",") + "],\"all_in_last_stage_day\":" + std::to_string(View.AllInLastStageDay) +
           ",\"today_row\":" + (View.TodayRow ? std::to_string(*View.TodayRow) : std::string("null")) +
           ",\"forecast\":[" + Rows + "]}\n";
}

} // namespace kibu::info
