// Gauge paints against the cost of filling the image, a full package load, and
// the viewer's first frame against a bare Qt window's.

#include "QtBackend.h"
#include "FirstFrame.h"
#include "Gauge.h"
#include "PackageFile.h"
#include "PackageWriter.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

using kibu::test::PackageImage;
using kibu::test::TempDir;

constexpr kibu::ColorValue Face = kibu::RGBValue(239, 239, 239);
const kibu::StageArray Totals{10, 20, 4, 30, 12, -4, 5};

void Sizes(benchmark::internal::Benchmark* B)
{
    B->Args({352, 326})->Args({1920, 1080})->Args({3840, 2160});
}

// The floor: what a paint costs before the gauge, filling the image.
void BM_FillImage(benchmark::State& State)
{
    QImage Image(static_cast<int>(State.range(0)), static_cast<int>(State.range(1)), QImage::Format_RGB32);
    for (auto _ : State) {
        Image.fill(QColor(239, 239, 239));
        benchmark::DoNotOptimize(Image.constBits());
    }
}
// Repeated, the repetitions of fill and paint mixed at random (see main), and
// the median taken: the ratio then holds while other work comes and goes.
constexpr int Repetitions = 9;
BENCHMARK(BM_FillImage)->Apply(Sizes)->Unit(benchmark::kMicrosecond)->Repetitions(Repetitions)->ReportAggregatesOnly(true);

void BM_GaugePaint(benchmark::State& State)
{
    const int W = static_cast<int>(State.range(0)), H = static_cast<int>(State.range(1));
    QImage Image(W, H, QImage::Format_RGB32);
    const QFont Font = QtFont(TFont{});
    TQtCanvas Canvas;
    for (auto _ : State) {
        Image.fill(QColor(239, 239, 239));
        QPainter Painter(&Image);
        Canvas.Begin(Painter, Font, Qt::black);
        kibu::DrawGauge(Canvas, W, H, Totals, Face);
        Canvas.End();
        benchmark::DoNotOptimize(Image.constBits());
    }
}
BENCHMARK(BM_GaugePaint)->Apply(Sizes)->Unit(benchmark::kMicrosecond)->Repetitions(Repetitions)->ReportAggregatesOnly(true);

// The viewer's three opens of a package: two tests and the read.
void BM_FullLoad(benchmark::State& State)
{
    TempDir Dir;
    const std::string File = (Dir / "DIVODODA.DAT").string();
    PackageImage::Valid("2.00").Fields(66, "0000.00.00", {1, 2, 3, 4, 5}).WriteTo(File);
    if (State.range(0) != 0)
        std::filesystem::resize_file(File, std::uintmax_t{10} << 30); // sparse: only 132 bytes are read
    for (auto _ : State) {
        kibu::PackageState Read;
        benchmark::DoNotOptimize(kibu::CheckPackageFile(File, Read.PackageVersion));
        benchmark::DoNotOptimize(kibu::CheckPackageFile(File, Read.PackageVersion));
        kibu::ReadPackageFields(File, Read);
        benchmark::DoNotOptimize(Read.BatchCounts);
    }
}
BENCHMARK(BM_FullLoad)->Arg(0)->Arg(1)->ArgName("sparse10GB")->Unit(benchmark::kMicrosecond);

void BM_FirstFrameBareWindow(benchmark::State& State)
{
    for (auto _ : State)
        kibu::bench::BareFirstFrame();
}
BENCHMARK(BM_FirstFrameBareWindow)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// What one line of text in the window's font adds to a bare window.
void BM_FirstFrameBareWindowWithLabel(benchmark::State& State)
{
    for (auto _ : State)
        kibu::bench::BareFirstFrame(true);
}
BENCHMARK(BM_FirstFrameBareWindowWithLabel)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

void BM_FirstFrameViewer(benchmark::State& State)
{
    TempDir Dir;
    PackageImage::Valid("2.00").Fields(66, "0000.00.00", {8, 12, 6, 17, 23}).WriteTo(Dir / "DIVODODA.DAT");
    const auto Old = std::filesystem::current_path();
    std::filesystem::current_path(Dir.Path());
    for (auto _ : State)
        kibu::bench::ViewerFirstFrame();
    std::filesystem::current_path(Old);
}
BENCHMARK(BM_FirstFrameViewer)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// Prints the usual table and keeps each benchmark's time for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(OO_Tabular) {}
    std::map<std::string, double> Times; // real time per iteration, in the benchmark's unit

    void ReportRuns(const std::vector<Run>& Runs) override
    {
        ConsoleReporter::ReportRuns(Runs);
        for (const Run& R : Runs) {
            if (R.run_type == Run::RT_Aggregate && R.aggregate_name == "median")
                Times[R.run_name.function_name + "/" + R.run_name.args] = R.GetAdjustedRealTime();
            else if (R.run_type == Run::RT_Iteration)
                Times[R.benchmark_name()] = R.GetAdjustedRealTime();
        }
    }
};

// Peak resident memory of one window probe process, in KiB; 0 if it failed.
long ProbePeakMemory(const std::filesystem::path& Probe, const char* Mode, const std::filesystem::path& Folder)
{
    const std::string Command = "cd '" + Folder.string() + "' && '" + Probe.string() + "' " + Mode;
    FILE* Pipe = ::popen(Command.c_str(), "r");
    if (Pipe == nullptr)
        return 0;
    long Kib = 0;
    if (std::fscanf(Pipe, "%ld", &Kib) != 1)
        Kib = 0;
    ::pclose(Pipe);
    return Kib;
}

long MedianPeakMemory(const std::filesystem::path& Probe, const char* Mode, const std::filesystem::path& Folder)
{
    std::vector<long> Samples;
    for (int I = 0; I < 5; ++I)
        Samples.push_back(ProbePeakMemory(Probe, Mode, Folder));
    std::sort(Samples.begin(), Samples.end());
    return Samples[Samples.size() / 2];
}

void PrintRatios(const RatioReporter& Reporter, const std::filesystem::path& Self)
{
    const auto Ratio = [&](const std::string& Of, const std::string& To) {
        const auto A = Reporter.Times.find(Of), B = Reporter.Times.find(To);
        return A != Reporter.Times.end() && B != Reporter.Times.end() && B->second > 0 ? A->second / B->second : 0.0;
    };
    std::printf("\n%-44s %8s %8s\n", "Ratio to its floor", "measured", "target");
    for (const char* Size : {"352/326", "1920/1080", "3840/2160"})
        std::printf("%-44s %7.2fx %8s\n", (std::string("gauge paint / image fill, ") + Size).c_str(),
                    Ratio(std::string("BM_GaugePaint/") + Size, std::string("BM_FillImage/") + Size),
                    std::string(Size) == "3840/2160" ? "3x" : "");
    std::printf("%-44s %7.2fx %8s\n", "full load, 10 GB sparse / 132 bytes",
                Ratio("BM_FullLoad/sparse10GB:1", "BM_FullLoad/sparse10GB:0"), "");
    // In one running process; the launch, as a user waits for it, is measured from outside (bench/launch-bench).
    std::printf("%-44s %7.2fx %8s\n", "in-process first frame, viewer / bare window",
                Ratio("BM_FirstFrameViewer/min_time:2.000", "BM_FirstFrameBareWindow/min_time:2.000"), "");
    std::printf("%-44s %7.2fx %8s\n", "in-process first frame, one label / bare",
                Ratio("BM_FirstFrameBareWindowWithLabel/min_time:2.000", "BM_FirstFrameBareWindow/min_time:2.000"), "");

    TempDir Dir;
    PackageImage::Valid("2.00").Fields(66, "0000.00.00", {8, 12, 6, 17, 23}).WriteTo(Dir / "DIVODODA.DAT");
    const std::filesystem::path Probe = Self.parent_path() / "kibu_window_probe";
    const long Viewer = MedianPeakMemory(Probe, "viewer", Dir.Path());
    const long Bare = MedianPeakMemory(Probe, "bare", Dir.Path());
    const long Text = MedianPeakMemory(Probe, "label", Dir.Path());
    std::printf("%-44s %7.2fx %8s   (%ld KiB / %ld KiB)\n", "offscreen peak memory, viewer / bare window",
                Bare > 0 ? static_cast<double>(Viewer) / Bare : 0.0, "", Viewer, Bare);
    std::printf("%-44s %7.2fx %8s   (%ld KiB)\n", "offscreen peak memory, one label / bare",
                Bare > 0 ? static_cast<double>(Text) / Bare : 0.0, "", Text);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Application.Initialize();
    Application.SetTitle("Zubba Kibu package");
    std::vector<char*> Args(argv, argv + argc);
    char Interleave[] = "--benchmark_enable_random_interleaving=true";
    Args.insert(Args.begin() + 1, Interleave);
    int Count = static_cast<int>(Args.size());
    Args.push_back(nullptr);
    benchmark::Initialize(&Count, Args.data());
    RatioReporter Reporter;
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    benchmark::Shutdown();
    PrintRatios(Reporter, std::filesystem::canonical("/proc/self/exe"));
    Application.Finalize();
    return 0;
}
