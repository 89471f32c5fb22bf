#pragma once
// kibu-info's two output forms. No Qt: the text is built from the package state alone.

#include "PackageState.h"

#include <string>
#include <string_view>

namespace kibu::info {

// Bytes outside printable ASCII as \xHH, a backslash as \\: safe for any terminal.
std::string EscapeForTerminal(std::string_view Bytes);

// A JSON string literal; every byte outside printable ASCII becomes \u00HH,
// so the bytes can be told back and nothing raw reaches the terminal.
std::string JsonString(std::string_view Bytes);

// "2.00" for 512.
std::string VersionText(std::uint16_t PackageVersion);

// State holds the loaded package with DaysOpen and StageTotals computed;
// OpenedText is the date field as read.
std::string TextReport(const PackageState& State, std::string_view OpenedText);
std::string JsonReport(const PackageState& State, std::string_view OpenedText);

} // namespace kibu::info
