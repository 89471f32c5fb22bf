#pragma once
// kibu-info's two output forms. No Qt: the text is built from the package state alone.

#include "DaysOpen.h"
#include "Forecast.h"
#include "PackageState.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kibu::info {

// UTF-8 text safe for any terminal: valid characters stay as they are; the
// controls (C0, DEL, C1) become \xHH of their code point, bytes that are no
// valid UTF-8 \xHH of the byte, a backslash \\.
std::string EscapeForTerminal(std::string_view Utf8);

// A JSON string literal of code page 1252 bytes, in ASCII: every other
// character becomes \uXXXX of its code point, so nothing raw reaches the terminal.
std::string JsonString(std::string_view Cp1252);

// "2.00" for 512.
std::string VersionText(std::uint16_t PackageVersion);

// State holds the loaded package with DaysOpen and StageTotals computed;
// OpenedText is the date field as read, in code page 1252.
std::string TextReport(const PackageState& State, std::string_view OpenedText);
std::string JsonReport(const PackageState& State, std::string_view OpenedText);

// The forecast of a loaded package, as --forecast prints and draws it.
struct ForecastView {
    std::int64_t OpeningDay = 0; // day number (EncodeDate) of day 0
    std::vector<ForecastRow> Rows;
    // The row in force on the package's DaysOpen; none while the opening date
    // is still ahead, since DaysOpen then counts the days until it.
    std::optional<std::size_t> TodayRow;
    std::int32_t AllInLastStageDay = 0;
};

// State with DaysOpen computed at the moment Now; throws ConvertError for a
// date field that does not convert, as ComputeDaysOpen does.
ForecastView MakeForecastView(const PackageState& State, std::string_view OpenedText, const LocalMoment& Now);

std::string ForecastTextReport(const PackageState& State, std::string_view OpenedText, const ForecastView& View);
std::string ForecastJsonReport(const PackageState& State, std::string_view OpenedText, const ForecastView& View);

} // namespace kibu::info
