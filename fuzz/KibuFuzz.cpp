// One harness for every reader of outside input and every writer of output;
// the first byte picks the target:
//   0 package file (test and field reading)   1 integer conversions
//   2 date text and days open                  3 stage distribution
//   4 gauge geometry and drawing               5 terminal and JSON escaping
//   6 kibu-info's reports, forecast and chart  7 kibu-info's command line
//   8 the file writer, over a scratch folder laid out by the input
// Nothing may crash, hang, leak or reach undefined behaviour, and each
// target checks the promises of what it drives.

#include "CommandLine.h"
#include "Cp1252.h"
#include "DaysOpen.h"
#include "Errors.h"
#include "FileWrite.h"
#include "Forecast.h"
#include "ForecastChart.h"
#include "FuzzSupport.h"
#include "Gauge.h"
#include "InfoOutput.h"
#include "IntConv.h"
#include "PackageFile.h"
#include "Stages.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace {

using kibu::fuzz::Input;
using kibu::fuzz::IsCleanUtf8;
using kibu::fuzz::IsUtf8;
using kibu::fuzz::JsonReader;
using kibu::fuzz::NullCanvas;
namespace fs = std::filesystem;

// A broken promise: libFuzzer keeps the input that showed it.
void Require(bool Kept)
{
    if (!Kept)
        __builtin_trap();
}

void FuzzPackageFile(std::string_view Bytes)
{
    // An anonymous file, opened again by its /proc name: nothing is left behind.
    static const int Fd = ::memfd_create("kibu-fuzz", 0);
    static const std::string Path = "/proc/self/fd/" + std::to_string(Fd);
    if (Fd < 0 || ::ftruncate(Fd, 0) != 0)
        return;
    if (::pwrite(Fd, Bytes.data(), Bytes.size(), 0) != static_cast<ssize_t>(Bytes.size()))
        return;
    kibu::PackageState State;
    if (!kibu::CheckPackageFile(Path, State.PackageVersion))
        return;
    try {
        kibu::ReadPackageFields(Path, State);
    } catch (const kibu::StreamError&) {
    }
}

void FuzzIntegers(std::string_view Text)
{
    const std::int32_t Default = kibu::StrToIntDef(Text, -7);
    try {
        Require(kibu::StrToInt(Text) == Default); // the two conversions must agree
    } catch (const kibu::ConvertError& Error) {
        Require(!kibu::ParseInteger(Text));
        Require(IsUtf8(Error.what())); // messages are UTF-8, whatever the bytes
    }
}

void FuzzDays(Input& In)
{
    kibu::LocalMoment First{In.Take<std::int16_t>(), In.Take<std::int8_t>(), In.Take<std::int8_t>(),
                            In.Take<std::int32_t>()};
    kibu::LocalMoment Second{In.Take<std::int16_t>(), In.Take<std::int8_t>(), In.Take<std::int8_t>(),
                             In.Take<std::int32_t>()};
    int Readings = 0;
    const kibu::LocalClock Clock = [&] { return Readings++ == 0 ? First : Second; };
    try {
        const std::int32_t Days = kibu::ComputeDaysOpen(In.Rest(), Clock);
        Require(Days >= 0 && Days <= kibu::MaxDaysOpen);
    } catch (const kibu::ConvertError&) {
    }
}

void FuzzStages(Input& In)
{
    const auto Version = In.Take<std::uint16_t>();
    const auto Days = In.Take<std::int32_t>();
    kibu::BatchArray Counts{};
    for (auto& Count : Counts)
        Count = In.Take<std::int32_t>();
    const kibu::StageArray Totals = kibu::DistributeStages(Version, Days, Counts);
    // Each batch is in exactly one stage: the totals add up to the counts in use.
    std::uint32_t Sum = 0, Expected = 0;
    for (const auto T : Totals)
        Sum += static_cast<std::uint32_t>(T);
    if (Version == kibu::Version200)
        for (const auto C : Counts)
            Expected += static_cast<std::uint32_t>(C);
    else if (Version == kibu::Version110)
        Expected = static_cast<std::uint32_t>(Counts[4]);
    Require(Sum == Expected);
}

void FuzzGauge(Input& In)
{
    const auto Width = In.Take<std::int32_t>();
    const auto Height = In.Take<std::int32_t>();
    NullCanvas Canvas{In.Take<std::int32_t>(), In.Take<std::int32_t>(), In.Take<std::int32_t>()};
    kibu::StageArray Totals{};
    for (auto& Total : Totals)
        Total = In.Take<std::int32_t>();
    kibu::DrawGauge(Canvas, Width, Height, Totals, In.Take<kibu::ColorValue>());
}

// The rest as package text (code page 1252) and as program text (UTF-8).
void FuzzEscaping(std::string_view Bytes)
{
    // For the terminal: always clean, and valid text without controls or backslashes passes as it is.
    const std::string Shown = kibu::info::EscapeForTerminal(Bytes);
    Require(IsCleanUtf8(Shown));
    if (IsCleanUtf8(Bytes) && Bytes.find('\\') == std::string_view::npos)
        Require(Shown == Bytes);
    Require(IsCleanUtf8(kibu::info::EscapeForTerminal(kibu::Cp1252ToUtf8(Bytes))));

    // For JSON: printable ASCII only, and read back it is the text the bytes stand for.
    const std::string Literal = kibu::info::JsonString(Bytes);
    for (const char C : Literal)
        Require(C >= 0x20 && C < 0x7F);
    std::string Decoded;
    Require(JsonReader(Literal).OnlyString(Decoded));
    Require(Decoded == kibu::Cp1252ToUtf8(Bytes));
}

// A moment a clock or --at gives: a day of years 1 to 9999 (some days of it
// no date, as the 31st of February), a time of day.
kibu::LocalMoment TakeMoment(Input& In)
{
    kibu::LocalMoment Moment;
    Moment.Year = 1 + In.Take<std::uint16_t>() % 9999;
    Moment.Month = 1 + In.Take<std::uint8_t>() % 12;
    Moment.Day = 1 + In.Take<std::uint8_t>() % 31;
    Moment.MillisecondOfDay = static_cast<std::int32_t>(In.Take<std::uint32_t>() % 86'400'000);
    return Moment;
}

// Text for the terminal: clean UTF-8, lines ended, the last one too.
bool IsTerminalText(std::string_view Text)
{
    return IsCleanUtf8(Text, "\n") && Text.ends_with('\n');
}

bool IsJsonLine(std::string_view Text)
{
    if (!Text.ends_with('\n'))
        return false;
    Text.remove_suffix(1);
    for (const char C : Text)
        if (C < 0x20 || C >= 0x7F)
            return false;
    return JsonReader(Text).Document();
}

std::size_t CountOf(std::string_view Text, std::string_view Piece)
{
    std::size_t Count = 0;
    for (std::size_t At = Text.find(Piece); At != std::string_view::npos; At = Text.find(Piece, At + 1))
        ++Count;
    return Count;
}

// kibu-info's way from a loaded package to its reports and its chart, on
// fields from the input: any version, counts and date bytes.
void FuzzReports(Input& In)
{
    kibu::PackageState State;
    const auto Choice = In.Take<std::uint8_t>();
    const auto Version = In.Take<std::uint16_t>();
    State.PackageVersion = Choice % 3 == 0 ? kibu::Version200 : Choice % 3 == 1 ? kibu::Version110 : Version;
    State.FruitCount = In.Take<std::int32_t>();
    for (auto& Count : State.BatchCounts)
        Count = In.Take<std::int32_t>();
    const kibu::LocalMoment Now = TakeMoment(In);
    const auto ChartWidth = In.Take<std::int32_t>();
    const auto ChartHeight = In.Take<std::int32_t>();
    // Text as wide and high as a large font makes it, not more: the chart adds
    // such extents to its coordinates.
    NullCanvas Canvas{In.Take<std::uint16_t>(), In.Take<std::uint16_t>(), 0};
    State.OpenDateText = std::string(In.TakeText(kibu::layout::OpenDateLength));

    const kibu::LocalClock Clock = [&] { return Now; };
    try {
        State.DaysOpen = kibu::ComputeDaysOpen(State.OpenDateText, Clock);
    } catch (const kibu::ConvertError&) {
        return; // kibu-info stops here with the message
    }
    State.StageTotals = kibu::DistributeStages(State.PackageVersion, State.DaysOpen, State.BatchCounts);

    // The gauge in words, as the viewer gives it to screen readers.
    const std::string Words = kibu::DescribeStages(State.StageTotals);
    Require(IsCleanUtf8(Words) && (Words == "No fruit") == (State.StageTotals == kibu::StageArray{}));

    const std::string Text = kibu::info::TextReport(State, State.OpenDateText);
    Require(IsTerminalText(Text) && CountOf(Text, "\n") == 6);
    Require(IsJsonLine(kibu::info::JsonReport(State, State.OpenDateText)));

    // The date converted once, so it converts again at the same moment.
    kibu::info::ForecastView View;
    try {
        View = kibu::info::MakeForecastView(State, State.OpenDateText, Now);
    } catch (const kibu::ConvertError&) {
        Require(false);
    }
    const auto& Rows = View.Rows;
    Require(!Rows.empty() && Rows.front().Day == 0);
    for (std::size_t I = 0; I < Rows.size(); ++I) {
        Require(Rows[I].Totals == kibu::DistributeStages(State.PackageVersion, Rows[I].Day, State.BatchCounts));
        if (I > 0)
            Require(Rows[I].Day > Rows[I - 1].Day && Rows[I].Day <= kibu::MaxDaysOpen &&
                    Rows[I].Totals != Rows[I - 1].Totals);
    }
    const bool Started = View.OpeningDay <= kibu::EncodeDate(Now.Year, Now.Month, Now.Day);
    Require(View.TodayRow.has_value() == Started);
    if (View.TodayRow) {
        const std::size_t Today = *View.TodayRow;
        Require(Today < Rows.size() && Rows[Today].Day <= State.DaysOpen &&
                (Today + 1 == Rows.size() || Rows[Today + 1].Day > State.DaysOpen));
    }
    Require(View.AllInLastStageDay >= 0 && View.AllInLastStageDay <= kibu::MaxDaysOpen);

    // The table: a line for each row under eight of heading, and one of them today's.
    const std::string Table = kibu::info::ForecastTextReport(State, State.OpenDateText, View);
    Require(IsTerminalText(Table) && CountOf(Table, "\n") == 8 + Rows.size());
    Require(CountOf(Table, "  < today\n") == (View.TodayRow ? 1u : 0u));
    Require(IsJsonLine(kibu::info::ForecastJsonReport(State, State.OpenDateText, View)));

    const std::optional<std::int32_t> Today = View.TodayRow ? std::optional(State.DaysOpen) : std::nullopt;
    kibu::DrawForecastChart(Canvas, ChartWidth, ChartHeight, Rows, Today, kibu::DateText(View.OpeningDay), 0);
    Require(Canvas.Brush == kibu::BrushStyle::Solid);
}

std::string TwoDigits(int Value)
{
    char Text[8];
    std::snprintf(Text, sizeof Text, "%02d", Value);
    return Text;
}

// A value as each option reads it: what is taken reads back the same.
void CheckOptionValue(std::string_view Text)
{
    try {
        const kibu::LocalMoment Moment = kibu::info::ParseMoment(Text);
        const int Seconds = Moment.MillisecondOfDay / 1000;
        Require(Moment.MillisecondOfDay % 1000 == 0 && Seconds < 86'400);
        const std::string Time = "T" + TwoDigits(Seconds / 3600) + ":" + TwoDigits(Seconds / 60 % 60);
        const std::string Again = kibu::DateText(kibu::EncodeDate(Moment.Year, Moment.Month, Moment.Day)) +
                                  (Text.size() > 10 ? Time : "") + (Text.size() > 16 ? ":" + TwoDigits(Seconds % 60) : "");
        Require(Again == Text);
    } catch (const kibu::info::UsageError&) {
    }
    try {
        const kibu::Size Area = kibu::info::ParseSize(Text);
        Require(Area.Width >= 1 && Area.Height >= 1 && Area.Width <= kibu::info::MaxRenderSide &&
                Area.Height <= kibu::info::MaxRenderSide);
        Require(Text.find_first_not_of("0123456789x") == std::string_view::npos && CountOf(Text, "x") == 1);
        Require(kibu::info::ParseSize(std::to_string(Area.Width) + "x" + std::to_string(Area.Height)) == Area);
    } catch (const kibu::info::UsageError&) {
    }
    try {
        const int Scale = kibu::info::ParseScale(Text);
        Require(Scale >= 1 && Scale <= kibu::info::MaxScale);
        std::string_view Digits = Text.substr(Text.find_first_not_of(" \t\n\v\f\r+"));
        Digits = Digits.substr(Digits.find_first_not_of('0'));
        Digits = Digits.substr(0, Digits.find_first_not_of("0123456789"));
        Require(Digits == std::to_string(Scale));
    } catch (const kibu::info::UsageError&) {
    }
}

// Arguments split at zero bytes, after the program's name.
void FuzzCommandLine(std::string_view Bytes)
{
    std::vector<std::string> Arguments{"kibu-info"};
    for (std::size_t Start = 0;;) {
        const std::size_t End = Bytes.find('\0', Start);
        Arguments.emplace_back(Bytes.substr(Start, End - Start));
        if (End == std::string_view::npos)
            break;
        Start = End + 1;
    }
    for (std::size_t I = 1; I < Arguments.size(); ++I)
        CheckOptionValue(Arguments[I]);

    try {
        // What was read is read the same from its plainest spelling.
        const kibu::info::CommandLine Line = kibu::info::ParseCommandLine(Arguments);
        std::vector<std::string> Plain{"kibu-info"};
        for (std::size_t Id = 0; Id < kibu::info::OptionCount; ++Id) {
            const auto& Option = kibu::info::Options[Id];
            if (!Line.Values[Id])
                continue;
            const bool Switch = Option.ValueName.empty();
            Require(!Switch || Line.Values[Id]->empty());
            Plain.push_back("--" + std::string(Option.Long) + (Switch ? std::string() : "=" + *Line.Values[Id]));
        }
        Plain.push_back("--");
        Plain.insert(Plain.end(), Line.Files.begin(), Line.Files.end());
        Require(kibu::info::ParseCommandLine(Plain) == Line);
    } catch (const kibu::info::UsageError& Error) {
        Require(*Error.what() != '\0');
    }

    try {
        const kibu::info::Request Asked = kibu::info::ReadRequest(Arguments);
        if (Asked.Help) {
            const std::string Help = kibu::info::HelpText();
            Require(IsTerminalText(Help));
            for (std::size_t Start = 0; Start < Help.size(); Start = Help.find('\n', Start) + 1)
                Require(Help.find('\n', Start) - Start <= 79);
        } else if (!Asked.Version) {
            Require(Asked.Scale >= 1 && Asked.Scale <= kibu::info::MaxScale);
            Require(Asked.Area.Width >= 1 && Asked.Area.Height >= 1 &&
                    Asked.Area.Width <= kibu::info::MaxRenderSide && Asked.Area.Height <= kibu::info::MaxRenderSide);
            Require(!Asked.RenderFile || !Asked.RenderFile->empty());
            // A day that exists: EncodeDate's ConvertError would end the run.
            if (Asked.Moment)
                kibu::EncodeDate(Asked.Moment->Year, Asked.Moment->Month, Asked.Moment->Day);
        }
    } catch (const kibu::info::UsageError& Error) {
        Require(IsCleanUtf8(kibu::info::EscapeForTerminal(Error.what())));
    }
}

// One folder per process (-fork runs several), emptied for each input and
// removed at the end; in TMPDIR, which tools/fuzz points at a folder of its own.
class ScratchFolder {
public:
    ScratchFolder()
    {
        Path_ = fs::temp_directory_path() / ("kibu-fuzz-write." + std::to_string(::getpid()));
        fs::remove_all(Path_);
        fs::create_directories(Path_);
        Path_ = fs::canonical(Path_);
    }
    ~ScratchFolder()
    {
        std::error_code Ignored;
        fs::remove_all(Path_, Ignored);
    }
    const fs::path& Path() const { return Path_; }
    void Empty() const
    {
        for (const auto& Entry : fs::directory_iterator(Path_))
            fs::remove_all(Entry.path());
    }

private:
    fs::path Path_;
};

std::string ReadFile(const fs::path& Path)
{
    std::ifstream In(Path, std::ios::binary);
    return {std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
}

// Everything in the folder, links not followed: each name's kind and its
// bytes, or where it points.
std::map<fs::path, std::string> Snapshot(const fs::path& Folder)
{
    std::map<fs::path, std::string> Entries;
    for (const auto& Entry : fs::recursive_directory_iterator(Folder)) {
        const fs::path Name = Entry.path().lexically_relative(Folder);
        if (Entry.is_symlink())
            Entries[Name] = "link " + fs::read_symlink(Entry.path()).string();
        else if (Entry.is_directory())
            Entries[Name] = "folder";
        else
            Entries[Name] = "file " + std::to_string(static_cast<int>(Entry.status().permissions())) + " " +
                            ReadFile(Entry.path());
    }
    return Entries;
}

// Where a name in Root leads, worked out from the layout before the write:
// each link followed, the last one too, as open() goes to create a file.
// Nothing where a name leaves Root or the links go round.
std::optional<fs::path> LeadsTo(const fs::path& Root, const fs::path& Name)
{
    std::vector<fs::path> Left(Name.begin(), Name.end()); // the components still to walk, last first
    std::reverse(Left.begin(), Left.end());
    fs::path Here;
    for (int Links = 0; !Left.empty();) {
        const fs::path Component = Left.back();
        Left.pop_back();
        if (Component.empty() || Component == ".")
            continue;
        if (Component == "..")
            return std::nullopt;
        if (!fs::is_symlink(fs::symlink_status(Root / Here / Component))) {
            Here /= Component;
            continue;
        }
        if (++Links > 40)
            return std::nullopt;
        fs::path To = fs::read_symlink(Root / Here / Component);
        if (To.is_absolute()) {
            const fs::path Inside = To.lexically_relative(Root);
            if (Inside.empty() || *Inside.begin() == "..")
                return std::nullopt;
            To = Inside;
            Here.clear();
        }
        for (auto Next = To.end(); Next != To.begin();)
            Left.push_back(*--Next);
    }
    return Here;
}

// The writer's promise: the name reads back as the bytes, or FileWriteError
// and all is as it was; no other file changed, no temp file left, either way.
void FuzzFileWrite(Input& In)
{
    static const ScratchFolder Scratch;
    const fs::path& Root = Scratch.Path();
    Scratch.Empty();

    // Three names laid out, each nothing, a file, a folder, or a link to a
    // name here; no ".." anywhere, so nothing leads out of the folder.
    const char* const Names[] = {"a", "b", "c"};
    const std::string LinkTargets[] = {"a", "b", "c", "missing", "a/inner", "no/such", ".", (Root / "b").string()};
    const fs::perms Modes[] = {fs::perms(0644), fs::perms(0600), fs::perms(0444)};
    for (const char* Name : Names) {
        const auto Kind = In.Take<std::uint8_t>();
        const auto Detail = In.Take<std::uint8_t>();
        const fs::path Path = Root / Name;
        switch (Kind % 6) {
        case 0:
            break;
        case 1: {
            std::ofstream(Path, std::ios::binary) << "old " << Name << std::string(Detail % 16, '.');
            fs::permissions(Path, Modes[Detail / 16 % 3]);
            break;
        }
        case 2:
            fs::create_directory(Path);
            break;
        case 3:
            fs::create_directory(Path);
            std::ofstream(Path / "inner", std::ios::binary) << "inner";
            break;
        case 4:
            fs::create_symlink(LinkTargets[Detail % std::size(LinkTargets)], Path);
            break;
        case 5:
            fs::create_symlink(Name, Path); // a loop
            break;
        }
    }
    const char* const Targets[] = {"a", "b", "c", "new", "a/inner", "a/", "no/such", ".", "./b", ""};
    const std::string_view Target = Targets[In.Take<std::uint8_t>() % std::size(Targets)];
    // The empty name stays empty: the writer must refuse it, not take the folder.
    const fs::path Path = Target.empty() ? fs::path() : Root / Target;
    const std::string_view Bytes = In.Rest();

    std::map<fs::path, std::string> Before = Snapshot(Root);
    const std::optional<fs::path> Expected = Target.empty() ? std::nullopt : LeadsTo(Root, Target);
    bool Written = true;
    try {
        kibu::WriteWholeFile(Path.string(), Bytes);
    } catch (const kibu::FileWriteError& Error) {
        Written = false;
        Require(*Error.what() != '\0');
    }
    std::map<fs::path, std::string> After = Snapshot(Root);
    // The same file by any way there: where the links lead is the same.
    for (const char* Name : Names) {
        std::error_code One, Other;
        const fs::path Here = fs::canonical(Path, One), There = fs::canonical(Root / Name, Other);
        Require(kibu::SameFile(Path.string(), (Root / Name).string()) == (!One && !Other && Here == There));
    }
    if (Written) {
        // Through links, it is the file they lead to that is new.
        Require(Expected && !Expected->empty() && ReadFile(Path) == Bytes);
        Require(After[*Expected].starts_with("file ") && ReadFile(Root / *Expected) == Bytes);
        Before.erase(*Expected);
        After.erase(*Expected);
    }
    Require(After == Before);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    if (Size == 0)
        return 0;
    Input In(Data + 1, Size - 1);
    switch (Data[0] % 9) {
    case 0:
        FuzzPackageFile(In.Rest());
        break;
    case 1:
        FuzzIntegers(In.Rest());
        break;
    case 2:
        FuzzDays(In);
        break;
    case 3:
        FuzzStages(In);
        break;
    case 4:
        FuzzGauge(In);
        break;
    case 5:
        FuzzEscaping(In.Rest());
        break;
    case 6:
        FuzzReports(In);
        break;
    case 7:
        FuzzCommandLine(In.Rest());
        break;
    case 8:
        FuzzFileWrite(In);
        break;
    }
    return 0;
}
