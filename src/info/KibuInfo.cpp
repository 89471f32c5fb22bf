// kibu-info: a package's state or its ripeness forecast on the command line,
// and its gauge or forecast chart as a PNG, from the same code as the viewer.

#include "CommandLine.h"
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

#include <functional>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

using kibu::info::Request;
using kibu::info::UsageError;

constexpr int ExitFailure = 1;
constexpr int ExitUsage = 2;
// The viewer's face: a fixed light background for rendered pictures.
constexpr kibu::ColorValue RenderBackground = kibu::RGBValue(240, 240, 240);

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
void RenderImage(kibu::Size Area, int Scale, const std::string& FileName, const std::function<void(kibu::Canvas&)>& Draw)
{
    RenderPng(Area.Width, Area.Height, Scale, RenderBackground, Draw, FileName);
}

int Run(const std::vector<std::string>& Arguments)
{
    const Request Asked = kibu::info::ReadRequest(Arguments);
    if (Asked.Help) {
        kibu::info::WriteOut(kibu::info::HelpText());
        return 0;
    }
    if (Asked.Version) {
        kibu::info::WriteOut(std::string("kibu-info ") + ProgramVersion + "\n");
        return 0;
    }
    const std::string& FileName = Asked.FileName;
    kibu::PackageState State = LoadPackage(FileName);
    if (Asked.RenderFile && kibu::SameFile(*Asked.RenderFile, FileName))
        throw std::runtime_error("Cannot write image \"" + *Asked.RenderFile + "\": that is the package file \"" +
                                 FileName + "\"");
    // One reading: the days open and the forecast's today agree even across midnight.
    const kibu::LocalMoment Now = Asked.Moment ? *Asked.Moment : kibu::SystemLocalNow();
    State.DaysOpen = kibu::ComputeDaysOpen(State.OpenDateText, [&] { return Now; });
    State.StageTotals = kibu::DistributeStages(State.PackageVersion, State.DaysOpen, State.BatchCounts);

    std::string Report;
    if (Asked.Forecast) {
        const kibu::info::ForecastView View = kibu::info::MakeForecastView(State, State.OpenDateText, Now);
        if (Asked.RenderFile) {
            const std::optional<std::int32_t> Today =
                View.TodayRow ? std::optional(State.DaysOpen) : std::nullopt;
            RenderImage(Asked.Area, Asked.Scale, *Asked.RenderFile, [&](kibu::Canvas& Canvas) {
                kibu::DrawForecastChart(Canvas, Asked.Area.Width, Asked.Area.Height, View.Rows, Today,
                                        kibu::DateText(View.OpeningDay), RenderBackground);
            });
        }
        Report = Asked.Json ? kibu::info::ForecastJsonReport(State, State.OpenDateText, View)
                            : kibu::info::ForecastTextReport(State, State.OpenDateText, View);
    } else {
        if (Asked.RenderFile)
            RenderImage(Asked.Area, Asked.Scale, *Asked.RenderFile, [&](kibu::Canvas& Canvas) {
                kibu::DrawGauge(Canvas, Asked.Area.Width, Asked.Area.Height, State.StageTotals, RenderBackground);
            });
        Report = Asked.Json ? kibu::info::JsonReport(State, State.OpenDateText)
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
                                               kibu::info::Usage + "\n");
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
