/*
 * Builds the text and JSON reports for a package, with or without its forecast, as strings for the
 * caller to write. The opening date arrives in code page 1252: the text reports convert it to
 * UTF-8 and then escape it for the terminal, while the JSON reports escape its bytes directly.
 * MakeForecastView works out the rows, today's row and the final day once, and both forecast
 * reports take their figures from that view. The package state must already hold its days open and
 * stage totals.
 */
#include "InfoOutput.h"

#include "Cp1252.h"
#include "StringTable.h"
#include "TextFormat.h"

#include <algorithm>
#include <cstdio>

namespace kibu::info {

namespace {

template <class Array>
std::string Join(const Array& Values, std::string_view Separator)
{
    // The separator goes between values only, so one value stands alone and an empty array gives
    // an empty string.
    std::string Out;
    for (std::size_t I = 0; I < Values.size(); ++I) {
        if (I > 0)
            Out += Separator;
        Out += std::to_string(Values[I]);
    }
    return Out;
}

void AppendHex(std::string& Out, const char* Format, unsigned Value)
{
    char Escape[8];
    std::snprintf(Escape, sizeof Escape, Format, Value);
    Out += Escape;
}

bool IsControl(char32_t Code)
{
    return Code < 0x20 || (Code >= 0x7F && Code < 0xA0);
}

// The length of the valid UTF-8 sequence at the start of Text, and its
// character in Code; 0 when the first byte starts none.
std::size_t DecodeUtf8(std::string_view Text, char32_t& Code)
{
    const auto Lead = static_cast<unsigned char>(Text.front());
    struct Form {
        unsigned char First, Last; // lead bytes
        std::size_t Length;
        char32_t Min, LeadMask;
    };
    // Lead bytes 0xC0, 0xC1 and 0xF5 up start only overlong or out-of-range sequences.
    static constexpr Form Forms[] = {
        {0x00, 0x7F, 1, 0, 0x7F}, {0xC2, 0xDF, 2, 0x80, 0x1F}, {0xE0, 0xEF, 3, 0x800, 0x0F}, {0xF0, 0xF4, 4, 0x10000, 0x07}};
    for (const Form& F : Forms) {
        if (Lead < F.First || Lead > F.Last)
            continue;
        if (Text.size() < F.Length)
            return 0;
        // The mask strips the length bits from the lead byte, and each later byte adds six bits.
        // For E2 82 AC: 0xE2 & 0x0F is 2, then 2 << 6 | 0x02 is 0x82, then 0x82 << 6 | 0x2C is
        // 0x20AC, the euro sign.
        Code = Lead & F.LeadMask;
        for (std::size_t I = 1; I < F.Length; ++I) {
            const auto Next = static_cast<unsigned char>(Text[I]);
            if ((Next & 0xC0) != 0x80)
                return 0;
            Code = Code << 6 | (Next & 0x3F);
        }
        const bool Surrogate = Code >= 0xD800 && Code < 0xE000;
        // The lead byte alone does not settle validity. E0 80 80 decodes to 0, below the minimum
        // of 0x800 for three bytes, and F4 90 80 80 to 0x110000, beyond the last code point; both
        // yield 0.
        return Code >= F.Min && Code <= 0x10FFFF && !Surrogate ? F.Length : 0;
    }
    return 0;
}

} // namespace

std::string EscapeForTerminal(std::string_view Utf8)
{
    std::string Out;
    while (!Utf8.empty()) {
        char32_t Code = 0;
        const std::size_t Length = DecodeUtf8(Utf8, Code);
        if (Length == 0) {
            AppendHex(Out, "\\x%02X", static_cast<unsigned char>(Utf8.front()));
            // Just one byte is dropped, so decoding starts afresh at the next one and a valid
            // character right after a broken sequence is kept.
            Utf8.remove_prefix(1);
            continue;
        }
        // Doubled so that a backslash in the text cannot be mistaken for the start of an escape
        // written here.
        if (Code == '\\')
            Out += "\\\\";
        else if (IsControl(Code))
            AppendHex(Out, "\\x%02X", static_cast<unsigned>(Code));
        else
            Out += Utf8.substr(0, Length);
        Utf8.remove_prefix(Length);
    }
    return Out;
}

std::string JsonString(std::string_view Cp1252)
{
    std::string Out = "\"";
    for (const char Byte : Cp1252) {
        const char32_t Code = Cp1252CodePoint(static_cast<unsigned char>(Byte));
        // Both characters are ASCII, where the byte and the code point are the same, so the byte
        // itself can follow the backslash.
        if (Code == '"' || Code == '\\') {
            Out += '\\';
            Out += Byte;
        } else if (Code >= 0x20 && Code < 0x7F) {
            Out += Byte;
        } else {
            // Every character of the code page lies in the Basic Multilingual Plane.
            AppendHex(Out, "\\u%04X", static_cast<unsigned>(Code));
        }
    }
    return Out + "\"";
}

std::string VersionText(std::uint16_t PackageVersion)
{
    // The minor part takes two digits, hence "2.00" and not "2.0".
    return FormatText("%d.%.2d", {VersionMajor(PackageVersion), VersionMinor(PackageVersion)});
}

std::string TextReport(const PackageState& State, std::string_view OpenedText)
{
    std::string Out;
    // Each label is padded to 13 columns so that the values line up.
    Out += "Version:     " + VersionText(State.PackageVersion) + "\n";
    Out += "Remaining:   " + std::to_string(State.FruitCount) + "\n";
    Out += "Opened:      " + EscapeForTerminal(Cp1252ToUtf8(OpenedText)) + "\n";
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
    // The given moment stands in for the clock, so the opening day is worked out against the same
    // Now as the comparison below.
    View.OpeningDay = OpeningDayNumber(OpenedText, [&] { return Now; });
    View.Rows = Forecast(State.PackageVersion, State.BatchCounts);
    // An opening date equal to today counts as open. With a later one TodayRow stays empty, and
    // the reports mark no row.
    if (View.OpeningDay <= EncodeDate(Now.Year, Now.Month, Now.Day))
        View.TodayRow = RowInForce(View.Rows, State.DaysOpen);
    View.AllInLastStageDay = AllInLastStageDay(State.PackageVersion, State.BatchCounts);
    return View;
}

// Works in two passes over the rows: the first finds the column widths and keeps the date texts,
// the second prints with them.
std::string ForecastTextReport(const PackageState& State, std::string_view OpenedText, const ForecastView& View)
{
    std::string Out;
    Out += "Version:     " + VersionText(State.PackageVersion) + "\n";
    Out += "Remaining:   " + std::to_string(State.FruitCount) + "\n";
    Out += "Opened:      " + EscapeForTerminal(Cp1252ToUtf8(OpenedText)) + "\n";
    Out += "Days open:   " + std::to_string(State.DaysOpen) +
           (View.TodayRow ? "" : " (the opening date is still ahead; no row is today)") + "\n";
    Out += "Batches:     " + Join(State.BatchCounts, " ") + "\n";
    Out += "All stage 6: day " + std::to_string(View.AllInLastStageDay) + ", " +
           DateText(View.OpeningDay + View.AllInLastStageDay) + "\n\n";

    // Columns as wide as their widest entry, numbers to the right.
    std::vector<std::string> Dates;
    // The starting widths are those of the headings "Date", "Day" and "S0", so a column is never
    // narrower than its heading.
    std::size_t DateWidth = 4, DayWidth = 3, TotalWidth = 2;
    for (const ForecastRow& Row : View.Rows) {
        Dates.push_back(DateText(View.OpeningDay + Row.Day));
        DateWidth = std::max(DateWidth, Dates.back().size());
        DayWidth = std::max(DayWidth, std::to_string(Row.Day).size());
        for (const std::int64_t Total : Row.Totals)
            TotalWidth = std::max(TotalWidth, std::to_string(Total).size());
    }
    const auto Right = [](const std::string& Text, std::size_t Width) {
        // The sizes are unsigned, so the comparison keeps a text wider than the column from
        // wrapping round to a huge count. "7" in a width of 3 gets two spaces before it.
        return std::string(Width > Text.size() ? Width - Text.size() : 0, ' ') + Text;
    };
    std::string Line = "Date" + std::string(DateWidth - 4, ' ') + "  " + Right("Day", DayWidth);
    for (int Stage = 0; Stage < StageCount; ++Stage)
        Line += "  " + Right("S" + std::to_string(Stage), TotalWidth);
    Out += Line + "\n";
    for (std::size_t I = 0; I < View.Rows.size(); ++I) {
        const ForecastRow& Row = View.Rows[I];
        Line = Dates[I] + std::string(DateWidth - Dates[I].size(), ' ') + "  " + Right(std::to_string(Row.Day), DayWidth);
        for (const std::int64_t Total : Row.Totals)
            Line += "  " + Right(std::to_string(Total), TotalWidth);
        // An empty TodayRow equals no index, so then no line gets the mark.
        Out += Line + (View.TodayRow == I ? "  < today" : "") + "\n";
    }
    return Out;
}

std::string ForecastJsonReport(const PackageState& State, std::string_view OpenedText, const ForecastView& View)
{
    std::string Rows;
    // Rows is empty only before the first object, so a comma precedes each later one and none
    // trails.
    for (const ForecastRow& Row : View.Rows)
        Rows += std::string(Rows.empty() ? "" : ",") + "{\"date\":" + JsonString(DateText(View.OpeningDay + Row.Day)) +
                ",\"day\":" + std::to_string(Row.Day) + ",\"stage_totals\":[" + Join(Row.Totals, ",") + "]}";
    // today_row is the zero-based index into the forecast array, or null when no row is in force.
    return "{\"version\":" + JsonString(VersionText(State.PackageVersion)) +
           ",\"remaining\":" + std::to_string(State.FruitCount) + ",\"opened\":" + JsonString(OpenedText) +
           ",\"days_open\":" + std::to_string(State.DaysOpen) + ",\"batch_counts\":[" +
           Join(State.BatchCounts, ",") + "],\"all_in_last_stage_day\":" + std::to_string(View.AllInLastStageDay) +
           ",\"today_row\":" + (View.TodayRow ? std::to_string(*View.TodayRow) : std::string("null")) +
           ",\"forecast\":[" + Rows + "]}\n";
}

} // namespace kibu::info
