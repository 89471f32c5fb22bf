#pragma once
// kibu-info's command line: its options, their values, and --help's text.
// Apart from the program so that the fuzz harness reaches it too.

#include "DaysOpen.h"
#include "PixelGeometry.h"

#include <array>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kibu::info {

// A command line kibu-info does not run; the text says why, and the usage line follows it.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

inline constexpr const char* Usage =
    "usage: kibu-info [--json] [--at DATE[THH:MM[:SS]]] [--forecast] [--render FILE.png [--size WxH] [--scale N]] "
    "[FILE]";
inline constexpr int MaxRenderSide = 16384;
inline constexpr int MaxScale = 8;

enum OptionId : std::size_t {
    JsonOption,
    AtOption,
    ForecastOption,
    RenderOption,
    SizeOption,
    ScaleOption,
    HelpOption,
    VersionOption,
    OptionCount
};

struct OptionEntry {
    char Short; // 0: none
    std::string_view Long;
    std::string_view ValueName; // empty: a switch
    std::string_view Description;
};

// In OptionId's order, and the order --help lists them in.
inline constexpr std::array<OptionEntry, OptionCount> Options{{
    {0, "json", "", "Print one JSON object."},
    {0, "at", "DATE[THH:MM[:SS]]", "Count the days open at this local moment."},
    {0, "forecast", "",
     "Print the stage totals from the opening day on, a row for each day they change; with --render, draw them "
     "as a chart."},
    {0, "render", "FILE.png", "Draw the gauge (the chart with --forecast) into a PNG file."},
    {0, "size", "WxH", "Size to draw for (352x326 for the gauge, 640x360 for the chart)."},
    {0, "scale", "N", "Device pixels per pixel (1)."},
    {'h', "help", "", "Displays help on commandline options."},
    {'v', "version", "", "Displays version information."},
}};

struct CommandLine {
    std::array<std::optional<std::string>, OptionCount> Values; // the last one given; "" for a switch
    std::vector<std::string> Files;

    bool IsSet(OptionId Id) const { return Values[Id].has_value(); }
    const std::string& Value(OptionId Id) const { return *Values[Id]; }
    bool operator==(const CommandLine&) const = default;
};

// Arguments[0] is the program's name. "--name", "--name=value", "--name
// value", "-hv" and "--" as the usual option parsers take them; throws
// UsageError, for a bad value before unknown names.
CommandLine ParseCommandLine(const std::vector<std::string>& Arguments);

// The options and the argument, descriptions wrapped within 79 columns.
std::string HelpText();

// "2026-12-16", "2026-12-16T08:30" or "2026-12-16T08:30:15", local time.
LocalMoment ParseMoment(std::string_view Text);
// "WIDTHxHEIGHT", each 1 to MaxRenderSide.
Size ParseSize(std::string_view Text);
// A whole number from 1 to MaxScale.
int ParseScale(std::string_view Text);

// What a command line asks kibu-info to do, every value read; a report
// unless Help or Version is set.
struct Request {
    bool Help = false, Version = false;
    bool Json = false, Forecast = false;
    std::optional<LocalMoment> Moment;     // none: the system's clock
    std::optional<std::string> RenderFile; // never empty
    Size Area;                             // to draw, the gauge's or the chart's by default
    int Scale = 1;
    std::string FileName; // the package
};

// The command line's faults in the order kibu-info has always told them, the
// first one thrown as UsageError.
Request ReadRequest(const std::vector<std::string>& Arguments);

} // namespace kibu::info
