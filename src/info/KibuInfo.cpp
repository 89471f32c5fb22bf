// kibu-info: a package's state or its ripeness forecast on the command line,
// and its gauge or forecast chart as a PNG, from the same code as the viewer.

#include "DaysOpen.h"
#include "Errors.h"
#include "ForecastChart.h"
#include "Gauge.h"
#include "ImageRender.h"
#include "InfoOutput.h"
#include "PackageFile.h"
#include "Stages.h"
#include "StringTable.h"
#include "TextFormat.h"
#include "Version.h"

#include <QCommandLineParser>
#include <QFile>
#include <QRegularExpression>
#include <QSize>

#include <cstdio>
#include <functional>
#include <optional>
#include <stdexcept>

namespace {

constexpr int ExitFailure = 1;
constexpr int ExitUsage = 2;
constexpr const char* Usage =
    "usage: kibu-info [--json] [--at DATE[THH:MM[:SS]]] [--forecast] [--render FILE.png [--size WxH] [--scale N]] "
    "[FILE]";
// The viewer's face: a fixed light background for rendered pictures.
constexpr kibu::ColorValue RenderBackground = kibu::RGBValue(240, 240, 240);
constexpr int MaxRenderSide = 16384;
const QSize GaugeSize(352, 326);
const QSize ChartSize(kibu::chart::DefaultWidth, kibu::chart::DefaultHeight);

struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// "2026-12-16", "2026-12-16T08:30" or "2026-12-16T08:30:15", local time.
kibu::LocalMoment ParseMoment(const QString& Text)
{
    static const QRegularExpression Form(
        QStringLiteral(R"(^(\d{4})-(\d{2})-(\d{2})(?:T(\d{2}):(\d{2})(?::(\d{2}))?)?$)"));
    const QRegularExpressionMatch M = Form.match(Text);
    if (!M.hasMatch())
        throw UsageError("--at takes DATE[THH:MM[:SS]], as in 2026-12-16T08:30");
    kibu::LocalMoment Moment{M.captured(1).toInt(), M.captured(2).toInt(), M.captured(3).toInt(), 0};
    const int Hour = M.captured(4).toInt(), Minute = M.captured(5).toInt(), Second = M.captured(6).toInt();
    if (Hour > 23 || Minute > 59 || Second > 59)
        throw UsageError("--at: no such time of day");
    try {
        kibu::EncodeDate(Moment.Year, Moment.Month, Moment.Day);
    } catch (const kibu::ConvertError&) {
        throw UsageError("--at: no such date");
    }
    Moment.MillisecondOfDay = ((Hour * 60 + Minute) * 60 + Second) * 1000;
    return Moment;
}

QSize ParseSize(const QString& Text)
{
    static const QRegularExpression Form(QStringLiteral(R"(^(\d{1,5})x(\d{1,5})$)"));
    const QRegularExpressionMatch M = Form.match(Text);
    const QSize Size = M.hasMatch() ? QSize(M.captured(1).toInt(), M.captured(2).toInt()) : QSize();
    if (Size.width() < 1 || Size.height() < 1 || Size.width() > MaxRenderSide || Size.height() > MaxRenderSide)
        throw UsageError("--size takes WIDTHxHEIGHT, each 1 to 16384");
    return Size;
}

int ParseScale(const QString& Text)
{
    bool Ok = false;
    const int Scale = Text.toInt(&Ok);
    if (!Ok || Scale < 1 || Scale > 8)
        throw UsageError("--scale takes a whole number from 1 to 8");
    return Scale;
}

std::string Local8(const QString& Text)
{
    return QFile::encodeName(Text).toStdString();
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
void RenderImage(QSize Size, int Scale, const QString& FileName, const std::function<void(kibu::Canvas&)>& Draw)
{
    RenderPng(Size.width(), Size.height(), Scale, RenderBackground, Draw, FileName.toStdString());
}

int Run(const QStringList& Arguments)
{
    QCommandLineParser Parser;
    Parser.setApplicationDescription(QStringLiteral("Shows the state of a Kibu fruit package file."));
    Parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("package file (default DIVODODA.DAT)"),
                                 QStringLiteral("[FILE]"));
    const QCommandLineOption Json(QStringLiteral("json"), QStringLiteral("Print one JSON object."));
    const QCommandLineOption At(QStringLiteral("at"), QStringLiteral("Count the days open at this local moment."),
                                QStringLiteral("DATE[THH:MM[:SS]]"));
    const QCommandLineOption Forecast(
        QStringLiteral("forecast"),
        QStringLiteral("Print the stage totals from the opening day on, a row for each day they change; "
                       "with --render, draw them as a chart."));
    const QCommandLineOption Render(QStringLiteral("render"),
                                    QStringLiteral("Draw the gauge (the chart with --forecast) into a PNG file."),
                                    QStringLiteral("FILE.png"));
    const QCommandLineOption SizeOption(
        QStringLiteral("size"), QStringLiteral("Size to draw for (352x326 for the gauge, 640x360 for the chart)."),
        QStringLiteral("WxH"));
    const QCommandLineOption ScaleOption(QStringLiteral("scale"), QStringLiteral("Device pixels per pixel (1)."),
                                         QStringLiteral("N"), QStringLiteral("1"));
    Parser.addOptions({Json, At, Forecast, Render, SizeOption, ScaleOption});
    const QCommandLineOption Help = Parser.addHelpOption();
    const QCommandLineOption VersionOption = Parser.addVersionOption();

    if (!Parser.parse(Arguments))
        throw UsageError(Parser.errorText().toStdString());
    if (Parser.isSet(Help)) {
        QStringList Lines = Parser.helpText().split(QLatin1Char('\n'));
        Lines.removeIf([](const QString& Line) { return Line.contains(QLatin1String("--help-all")); });
        std::fputs(qPrintable(Lines.join(QLatin1Char('\n')).replace(QLatin1String("<executable_name>"),
                                                                       QLatin1String("kibu-info"))),
                   stdout);
        return 0;
    }
    if (Parser.isSet(VersionOption)) {
        std::printf("kibu-info %s\n", ProgramVersion);
        return 0;
    }
    const QStringList Files = Parser.positionalArguments();
    if (Files.size() > 1)
        throw UsageError("one FILE at most");
    if (!Parser.isSet(Render) && (Parser.isSet(SizeOption) || Parser.isSet(ScaleOption)))
        throw UsageError("--size and --scale go with --render");
    const std::optional<kibu::LocalMoment> Moment =
        Parser.isSet(At) ? std::optional(ParseMoment(Parser.value(At))) : std::nullopt;
    const bool Forecasting = Parser.isSet(Forecast);
    const QSize Size = Parser.isSet(SizeOption) ? ParseSize(Parser.value(SizeOption))
                                                : (Forecasting ? ChartSize : GaugeSize);
    const int Scale = ParseScale(Parser.value(ScaleOption));

    const std::string FileName = Files.isEmpty() ? std::string(kibu::strings::DefaultPackageFileName)
                                                 : Local8(Files.constFirst());
    kibu::PackageState State = LoadPackage(FileName);
    // One reading: the days open and the forecast's today agree even across midnight.
    const kibu::LocalMoment Now = Moment ? *Moment : kibu::SystemLocalNow();
    State.DaysOpen = kibu::ComputeDaysOpen(State.OpenDateText, [&] { return Now; });
    State.StageTotals = kibu::DistributeStages(State.PackageVersion, State.DaysOpen, State.BatchCounts);

    std::string Report;
    if (Forecasting) {
        const kibu::info::ForecastView View = kibu::info::MakeForecastView(State, State.OpenDateText, Now);
        if (Parser.isSet(Render)) {
            const std::optional<std::int32_t> Today =
                View.TodayRow ? std::optional(State.DaysOpen) : std::nullopt;
            RenderImage(Size, Scale, Parser.value(Render), [&](kibu::Canvas& Canvas) {
                kibu::DrawForecastChart(Canvas, Size.width(), Size.height(), View.Rows, Today,
                                        kibu::DateText(View.OpeningDay), RenderBackground);
            });
        }
        Report = Parser.isSet(Json) ? kibu::info::ForecastJsonReport(State, State.OpenDateText, View)
                                    : kibu::info::ForecastTextReport(State, State.OpenDateText, View);
    } else {
        if (Parser.isSet(Render))
            RenderImage(Size, Scale, Parser.value(Render), [&](kibu::Canvas& Canvas) {
                kibu::DrawGauge(Canvas, Size.width(), Size.height(), State.StageTotals, RenderBackground);
            });
        Report = Parser.isSet(Json) ? kibu::info::JsonReport(State, State.OpenDateText)
                                    : kibu::info::TextReport(State, State.OpenDateText);
    }
    std::fputs(Report.c_str(), stdout);
    return 0;
}

} // namespace

// Qt's own warnings (a missing runtime folder, say) are not the user's business here.
void QuietMessages(QtMsgType Type, const QMessageLogContext&, const QString& Message)
{
    if (Type == QtCriticalMsg || Type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", qPrintable(Message));
}

int main(int argc, char** argv)
{
    qInstallMessageHandler(QuietMessages);
    QCoreApplication::setApplicationName(QStringLiteral("kibu-info"));
    QStringList Arguments;
    for (int I = 0; I < argc; ++I)
        Arguments << QString::fromLocal8Bit(argv[I]);
    try {
        return Run(Arguments);
    } catch (const UsageError& Error) {
        std::fprintf(stderr, "kibu-info: %s\n%s\n", kibu::info::EscapeForTerminal(Error.what()).c_str(), Usage);
        return ExitUsage;
    } catch (const std::exception& Error) {
        std::fprintf(stderr, "%s\n", kibu::info::EscapeForTerminal(Error.what()).c_str());
        return ExitFailure;
    }
}
