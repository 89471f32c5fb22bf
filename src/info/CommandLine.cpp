#include "CommandLine.h"

#include "Errors.h"
#include "ForecastChart.h"
#include "StringTable.h"
#include "WindowDesign.h"

#include <algorithm>
#include <charconv>

namespace kibu::info {

namespace {

constexpr Size GaugeSize{DesignClientWidth, DesignClientHeight};
constexpr Size ChartSize{chart::DefaultWidth, chart::DefaultHeight};
constexpr std::string_view FileArgument = "FILE";
constexpr std::string_view FileDescription = "package file (default DIVODODA.DAT)";

// A name after "--", or one character after "-"; either form finds either name.
std::optional<OptionId> FindOption(std::string_view Name)
{
    for (std::size_t I = 0; I < Options.size(); ++I)
        if (Name == Options[I].Long || (Options[I].Short != 0 && Name == std::string_view(&Options[I].Short, 1)))
            return static_cast<OptionId>(I);
    return std::nullopt;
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

} // namespace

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

std::string HelpText()
{
    std::vector<std::string> Names;
    for (const OptionEntry& O : Options) {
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

LocalMoment ParseMoment(std::string_view Text)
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
        EncodeDate(Year, Month, Day);
    } catch (const ConvertError&) {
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

int ParseScale(std::string_view Text)
{
    // Spaces around it and a sign are allowed, as they always were.
    const std::size_t First = Text.find_first_not_of(" \t\n\v\f\r");
    const std::size_t Last = Text.find_last_not_of(" \t\n\v\f\r");
    Text = First == std::string_view::npos ? std::string_view() : Text.substr(First, Last - First + 1);
    const bool Negative = Text.starts_with('-');
    if (Negative || Text.starts_with('+'))
        Text.remove_prefix(1);
    const std::optional<int> Scale = ParseDigits(Text);
    if (!Scale || Negative || *Scale < 1 || *Scale > MaxScale)
        throw UsageError("--scale takes a whole number from 1 to 8");
    return *Scale;
}

Request ReadRequest(const std::vector<std::string>& Arguments)
{
    const CommandLine Line = ParseCommandLine(Arguments);
    Request Asked;
    if (Line.IsSet(HelpOption)) {
        Asked.Help = true;
        return Asked;
    }
    if (Line.IsSet(VersionOption)) {
        Asked.Version = true;
        return Asked;
    }
    if (Line.Files.size() > 1)
        throw UsageError("one FILE at most");
    const bool Rendering = Line.IsSet(RenderOption);
    if (!Rendering && (Line.IsSet(SizeOption) || Line.IsSet(ScaleOption)))
        throw UsageError("--size and --scale go with --render");
    if (Rendering && Line.Value(RenderOption).empty())
        throw UsageError("--render takes a file name");
    if (Rendering)
        Asked.RenderFile = Line.Value(RenderOption);
    if (Line.IsSet(AtOption))
        Asked.Moment = ParseMoment(Line.Value(AtOption));
    Asked.Json = Line.IsSet(JsonOption);
    Asked.Forecast = Line.IsSet(ForecastOption);
    Asked.Area = Line.IsSet(SizeOption) ? ParseSize(Line.Value(SizeOption)) : (Asked.Forecast ? ChartSize : GaugeSize);
    Asked.Scale = Line.IsSet(ScaleOption) ? ParseScale(Line.Value(ScaleOption)) : 1;
    Asked.FileName = Line.Files.empty() ? std::string(strings::DefaultPackageFileName) : Line.Files.front();
    return Asked;
}

} // namespace kibu::info
