// kibu-info: a package's state or its ripeness forecast on the command line,
// and its gauge or forecast chart as a PNG, from the same code as the viewer.

#include "Console.h"
#include "DaysOpen.h"
#include "Errors.h"
#include "FileWrite.h"
#include "ForecastChart.h"
#include "Gauge.h"
#include "ImageRender.h"
#include "InfoOutput.h"
#include "PackageFile.h"
#include "Stages.h"
#include "StringTable.h"
#include "TextFormat.h"
#include "Version.h"
#include "WindowDesign.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <functional>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int ExitFailure = 1;
constexpr int ExitUsage = 2;
constexpr const char* Usage =
    "usage: kibu-info [--json] [--at DATE[THH:MM[:SS]]] [--forecast] [--render FILE.png [--size WxH] [--scale N]] "
    "[FILE]";
// The viewer's face: a fixed light background for rendered pictures.
constexpr kibu::ColorValue RenderBackground = kibu::RGBValue(240, 240, 240);
constexpr int MaxRenderSide = 16384;

struct Size {
    int Width = 0, Height = 0;
};
constexpr Size GaugeSize{kibu::DesignClientWidth, kibu::DesignClientHeight};
constexpr Size ChartSize{kibu::chart::DefaultWidth, kibu::chart::DefaultHeight};

struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

enum OptionId { Json, At, Forecast, Render, SizeOption, ScaleOption, Help, VersionOption, OptionCount };

struct OptionSpec {
    char Short; // 0: none
    std::string_view Long;
    std::string_view ValueName; // empty: a switch
    std::string_view Description;
};

// In OptionId's order, and the order --help lists them in.
constexpr std::array<OptionSpec, OptionCount> Options{{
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
constexpr std::string_view FileArgument = "FILE";
constexpr std::string_view FileDescription = "package file (default DIVODODA.DAT)";

struct CommandLine {
    std::array<std::optional<std::string>, OptionCount> Values; // the last one given
    std::vector<std::string> Files;

    bool IsSet(OptionId Id) const { return Values[Id].has_value(); }
    const std::string& Value(OptionId Id) const { return *Values[Id]; }
};

// A name after "--", or one character after "-"; either form finds either name.
std::optional<OptionId> FindOption(std::string_view Name)
{
    for (std::size_t I = 0; I < Options.size(); ++I)
        if (Name == Options[I].Long || (Options[I].Short != 0 && Name == std::string_view(&Options[I].Short, 1)))
            return static_cast<OptionId>(I);
    return std::nullopt;
}

// "--name", "--name=value", "--name value", "-hv" and "--" as the usual
// option parsers take them. A bad value is reported before unknown names.
CommandLine ParseCommandLine(const std::vector<std::string>& Arguments)
{
    CommandLine Line;
    std::vector<std::string> Unknown;
    std::string Error;
    bool OptionsEnded = false;
    for (std::size_t I = 1; I < Arguments.size(); ++I) {
        const std::string& Argument = Arguments[I];
        if (OptionsEnded || Argument.size() < 2 || Argument[0] != '-') {
            Line.Files.push_back(Argument);
        } else if (Argument == "--") {
            OptionsEnded = true;
        } else if (Argument.starts_with("--")) {
            const std::size_t Assign = Argument.find('=');
            const std::string Name = Argument.substr(2, Assign == std::string::npos ? std::string::npos : Assign - 2);
            const std::optional<OptionId> Id = FindOption(Name);
            if (!Id) {
                Unknown.push_back(Name);
            } else if (Options[*Id].ValueName.empty()) {
                if (Assign != std::string::npos)
                    Error = "Unexpected value after '" + Argument.substr(0, Assign) + "'.";
                else
                    Line.Values[*Id] = "";
            } else if (Assign != std::string::npos) {
                Line.Values[*Id] = Argument.substr(Assign + 1);
            } else if (I + 1 < Arguments.size()) {
                Line.Values[*Id] = Arguments[++I];
            } else {
                Error = "Missing value after '" + Argument + "'.";
            }
        } else {
            // Short options run together; a character is a whole UTF-8 sequence.
            for (std::size_t Pos = 1; Pos < Argument.size();) {
                std::size_t End = Pos + 1;
                while (End < Argument.size() && (static_cast<unsigned char>(Argument[End]) & 0xC0) == 0x80)
                    ++End;
                const std::string Name = Argument.substr(Pos, End - Pos);
                Pos = End;
                const std::optional<OptionId> Id = FindOption(Name);
                if (!Id) {
                    Unknown.push_back(Name);
                } else if (Options[*Id].ValueName.empty()) {
                    Line.Values[*Id] = "";
                } else {
                    if (Pos < Argument.size())
                        Line.Values[*Id] = Argument.substr(Argument[Pos] == '=' ? Pos + 1 : Pos);
                    else if (I + 1 < Arguments.size())
                        Line.Values[*Id] = Arguments[++I];
                    else
                        Error = "Missing value after '" + Argument + "'.";
                    break;
                }
            }
        }
    }
    if (!Error.empty())
        throw UsageError(Error);
    if (Unknown.size() == 1)
        throw UsageError("Unknown option '" + Unknown.front() + "'.");
    if (!Unknown.empty()) {
        std::string Names;
        for (const std::string& Name : Unknown)
            Names += (Names.empty() ? "" : ", ") + Name;
        throw UsageError("Unknown options: " + Names + ".");
    }
    return Line;
}

// Names in a column, descriptions wrapped beside it within 79 columns.
std::string HelpText()
{
    std::vector<std::string> Names;
    for (const OptionSpec& O : Options) {
        std::string Name = O.Short != 0 ? std::string{'-', O.Short} + ", " : "";
        Name += "--" + std::string(O.Long);
        if (!O.ValueName.empty())
            Name += " <" + std::string(O.ValueName) + ">";
        Names.push_back(Name);
    }
    std::size_t Column = FileArgument.size();
    for (const std::string& Name : Names)
        Column = std::max(Column, Name.size());
    Column += 1;
    const std::size_t Width = 79 - (2 + Column + 1);
    const auto Entry = [&](std::string_view Name, std::string_view Description) {
        std::string Out;
        std::string Line;
        const auto Flush = [&] {
            Out += "  " + std::string(Name) + std::string(Column - Name.size(), ' ') + " " + Line + "\n";
            Name = {};
            Line.clear();
        };
        while (!Description.empty()) {
            const std::size_t Space = Description.find(' ');
            const std::string_view Word = Description.substr(0, Space);
            Description.remove_prefix(Space == std::string_view::npos ? Description.size() : Space + 1);
            if (!Line.empty() && Line.size() + 1 + Word.size() > Width)
                Flush();
            Line += (Line.empty() ? "" : " ") + std::string(Word);
        }
        Flush();
        return Out;
    };
    std::string Text = "Usage: kibu-info [options] [FILE]\nShows the state of a Kibu fruit package file.\n\nOptions:\n";
    for (std::size_t I = 0; I < Options.size(); ++I)
        Text += Entry(Names[I], Options[I].Description);
    Text += "\nArguments:\n" + Entry(FileArgument, FileDescription);
    return Text;
}

// Whole numbers of ASCII digits only, so that the value reads the same everywhere.
std::optional<int> ParseDigits(std::string_view Text)
{
    int Value = 0;
    if (Text.empty() || Text.find_first_not_of("0123456789") != std::string_view::npos ||
        std::from_chars(Text.data(), Text.data() + Text.size(), Value).ec != std::errc())
        return std::nullopt;
    return Value;
}

// "2026-12-16", "2026-12-16T08:30" or "2026-12-16T08:30:15", local time.
kibu::LocalMoment ParseMoment(std::string_view Text)
{
    // Digits where the form has 9, the rest as it stands.
    constexpr std::string_view Form = "9999-99-99T99:99:99";
    const bool Fits = (Text.size() == 10 || Text.size() == 16 || Text.size() == 19) &&
                      std::equal(Text.begin(), Text.end(), Form.begin(), [](char C, char F) {
                          return F == '9' ? C >= '0' && C <= '9' : C == F;
                      });
    if (!Fits)
        throw UsageError("--at takes DATE[THH:MM[:SS]], as in 2026-12-16T08:30");
    const auto Field = [&](std::size_t At) { return At < Text.size() ? *ParseDigits(Text.substr(At, At == 0 ? 4 : 2)) : 0; };
    const int Year = Field(0), Month = Field(5), Day = Field(8), Hour = Field(11), Minute = Field(14), Second = Field(17);
    if (Hour > 23 || Minute > 59 || Second > 59)
        throw UsageError("--at: no such time of day");
    try {
        kibu::EncodeDate(Year, Month, Day);
    } catch (const kibu::ConvertError&) {
        throw UsageError("--at: no such date");
    }
    return {Year, Month, Day, ((Hour * 60 + Minute) * 60 + Second) * 1000};
}

Size ParseSize(std::string_view Text)
{
    // One to five digits each side, as the form WIDTHxHEIGHT has always been read.
    const std::size_t X = Text.find('x');
    const auto Side = [](std::string_view Digits) { return Digits.size() <= 5 ? ParseDigits(Digits) : std::nullopt; };
    const std::optional<int> Width = X != std::string_view::npos ? Side(Text.substr(0, X)) : std::nullopt;
    const std::optional<int> Height = X != std::string_view::npos ? Side(Text.substr(X + 1)) : std::nullopt;
    if (!Width || !Height || *Width < 1 || *Height < 1 || *Width > MaxRenderSide || *Height > MaxRenderSide)
        throw UsageError("--size takes WIDTHxHEIGHT, each 1 to 16384");
    return {*Width, *Height};
}

// Spaces around it and a sign are allowed, as they always were.
int ParseScale(std::string_view Text)
{
    const std::size_t First = Text.find_first_not_of(" \t\n\v\f\r");
    const std::size_t Last = Text.find_last_not_of(" \t\n\v\f\r");
    Text = First == std::string_view::npos ? std::string_view() : Text.substr(First, Last - First + 1);
    const bool Negative = Text.starts_with('-');
    if (Negative || Text.starts_with('+'))
        Text.remove_prefix(1);
    const std::optional<int> Scale = ParseDigits(Text);
    if (!Scale || Negative || *Scale < 1 || *Scale > 8)
        throw UsageError("--scale takes a whole number from 1 to 8");
    return *Scale;
}

// Reads the package as the viewer does: the file test, the version, the fields.
kibu::PackageState LoadPackage(const std::string& FileName)
{
    kibu::PackageState State;
    if (!kibu::CheckPackageFile(FileName, State.PackageVersion))
        throw std::runtime_error(kibu::FormatText(kibu::strings::InvalidFileMessage, {FileName}));
    if (!kibu::IsKnownVersion(State.PackageVersion))
        throw std::runtime_error(kibu::FormatText(
            kibu::strings::WrongVersionMessage,
            {FileName, kibu::VersionMajor(State.PackageVersion), kibu::VersionMinor(State.PackageVersion)}));
    kibu::ReadPackageFields(FileName, State);
    return State;
}

// The one path from a drawing on the canvas to a PNG, for the gauge and the chart.
void RenderImage(Size Area, int Scale, const std::string& FileName, const std::function<void(kibu::Canvas&)>& Draw)
{
    RenderPng(Area.Width, Area.Height, Scale, RenderBackground, Draw, FileName);
}

int Run(const std::vector<std::string>& Arguments)
{
    const CommandLine Line = ParseCommandLine(Arguments);
    if (Line.IsSet(Help)) {
        kibu::info::WriteOut(HelpText());
        return 0;
    }
    if (Line.IsSet(VersionOption)) {
        kibu::info::WriteOut(std::string("kibu-info ") + ProgramVersion + "\n");
        return 0;
    }
    if (Line.Files.size() > 1)
        throw UsageError("one FILE at most");
    const bool Rendering = Line.IsSet(Render);
    if (!Rendering && (Line.IsSet(SizeOption) || Line.IsSet(ScaleOption)))
        throw UsageError("--size and --scale go with --render");
    if (Rendering && Line.Value(Render).empty())
        throw UsageError("--render takes a file name");
    const std::optional<kibu::LocalMoment> Moment =
        Line.IsSet(At) ? std::optional(ParseMoment(Line.Value(At))) : std::nullopt;
    const bool Forecasting = Line.IsSet(Forecast);
    const Size Area = Line.IsSet(SizeOption) ? ParseSize(Line.Value(SizeOption)) : (Forecasting ? ChartSize : GaugeSize);
    const int Scale = Line.IsSet(ScaleOption) ? ParseScale(Line.Value(ScaleOption)) : 1;

    const std::string FileName =
        Line.Files.empty() ? std::string(kibu::strings::DefaultPackageFileName) : Line.Files.front();
    kibu::PackageState State = LoadPackage(FileName);
    if (Rendering && kibu::SameFile(Line.Value(Render), FileName))
        throw std::runtime_error("Cannot write image \"" + Line.Value(Render) + "\": that is the package file \"" +
                                 FileName + "\"");
    // One reading: the days open and the forecast's today agree even across midnight.
    const kibu::LocalMoment Now = Moment ? *Moment : kibu::SystemLocalNow();
    State.DaysOpen = kibu::ComputeDaysOpen(State.OpenDateText, [&] { return Now; });
    State.StageTotals = kibu::DistributeStages(State.PackageVersion, State.DaysOpen, State.BatchCounts);

    std::string Report;
    if (Forecasting) {
        const kibu::info::ForecastView View = kibu::info::MakeForecastView(State, State.OpenDateText, Now);
        if (Rendering) {
            const std::optional<std::int32_t> Today =
                View.TodayRow ? std::optional(State.DaysOpen) : std::nullopt;
            RenderImage(Area, Scale, Line.Value(Render), [&](kibu::Canvas& Canvas) {
                kibu::DrawForecastChart(Canvas, Area.Width, Area.Height, View.Rows, Today,
                                        kibu::DateText(View.OpeningDay), RenderBackground);
            });
        }
        Report = Line.IsSet(Json) ? kibu::info::ForecastJsonReport(State, State.OpenDateText, View)
                                  : kibu::info::ForecastTextReport(State, State.OpenDateText, View);
    } else {
        if (Rendering)
            RenderImage(Area, Scale, Line.Value(Render), [&](kibu::Canvas& Canvas) {
                kibu::DrawGauge(Canvas, Area.Width, Area.Height, State.StageTotals, RenderBackground);
            });
        Report = Line.IsSet(Json) ? kibu::info::JsonReport(State, State.OpenDateText)
                                  : kibu::info::TextReport(State, State.OpenDateText);
    }
    kibu::info::WriteOut(Report);
    return 0;
}

int Main(const std::vector<std::string>& Arguments)
{
    // An error text that does not arrive is output lost as well.
    try {
        return Run(Arguments);
    } catch (const std::bad_alloc&) {
        kibu::info::WriteErr("Not enough memory\n");
        return ExitFailure;
    } catch (const UsageError& Error) {
        const bool Told = kibu::info::WriteErr("kibu-info: " + kibu::info::EscapeForTerminal(Error.what()) + "\n" +
                                               Usage + "\n");
        return Told ? ExitUsage : ExitFailure;
    } catch (const std::exception& Error) {
        kibu::info::WriteErr(kibu::info::EscapeForTerminal(Error.what()) + "\n");
        return ExitFailure;
    }
}

} // namespace

#ifdef _WIN32
// Wide arguments: a file name in any script reaches the core intact, as UTF-8.
int wmain(int argc, wchar_t** argv)
{
    try {
        std::vector<std::string> Arguments;
        for (int I = 0; I < argc; ++I)
            Arguments.push_back(kibu::info::Utf8(argv[I]));
        return Main(Arguments);
    } catch (const std::bad_alloc&) {
        // Out of memory before the arguments were even held, or while telling another error.
        kibu::info::WriteErr("Not enough memory\n");
        return ExitFailure;
    }
}
#else
int main(int argc, char** argv)
{
    kibu::info::HoldStandardStreams();
    try {
        return Main(std::vector<std::string>(argv, argv + argc));
    } catch (const std::bad_alloc&) {
        // Out of memory before the arguments were even held, or while telling another error.
        kibu::info::WriteErr("Not enough memory\n");
        return ExitFailure;
    }
}
#endif
