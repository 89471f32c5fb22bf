// What the browser tests take from the shared test support, run under node:
// package files made byte by byte (PackageWriter), and the gauge's sample
// points with their colours (GaugeSamples.h) for the size the page has.
//
//   web_fixtures package FILE VERSION SIZE COUNT DATE [BATCH...]
//       a package of VERSION ("2.00") with COUNT, DATE and the batch counts,
//       cut or padded to SIZE bytes
//   web_fixtures samples WIDTH HEIGHT SCALE FACE GAUGE
//       one line per sample point that GAUGE (sample-package, one-stage-4, empty)
//       fixes: device x, y, the colour expected as 0xRRGGBB, and the sample's name
//   web_fixtures notch WIDTH HEIGHT SCALE
//       the device pixels of the notch, clear of its sides, from halfway out
//       to just past the rim: all of them the face

#include "GaugeSamples.h"
#include "PackageWriter.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

namespace {

using namespace kibu::test;

int Usage()
{
    std::fprintf(stderr, "usage: web_fixtures package FILE VERSION SIZE COUNT DATE [BATCH...]\n"
                         "       web_fixtures samples WIDTH HEIGHT SCALE FACE sample-package|one-stage-4|empty\n"
                         "       web_fixtures notch WIDTH HEIGHT SCALE\n");
    return 2;
}

int WritePackage(int Argc, char** Argv)
{
    if (Argc < 7)
        return Usage();
    std::vector<std::int32_t> Batches;
    for (int I = 7; I < Argc; ++I)
        Batches.push_back(static_cast<std::int32_t>(std::stol(Argv[I])));
    const auto Size = static_cast<std::size_t>(std::stoul(Argv[4]));
    PackageImage::Valid(Argv[3])
        .Fields(static_cast<std::int32_t>(std::stol(Argv[5])), Argv[6], Batches)
        .Resize(Size)
        .WriteTo(Argv[2]);
    return 0;
}

int PrintSamples(int Argc, char** Argv)
{
    if (Argc != 7)
        return Usage();
    const int Width = std::stoi(Argv[2]), Height = std::stoi(Argv[3]);
    const double Scale = std::stod(Argv[4]);
    const auto Face = static_cast<std::uint32_t>(std::stoul(Argv[5], nullptr, 16));
    const std::string Gauge = Argv[6];
    // The drawn sectors the samples name, or none where a gauge fixes no colour there.
    const GaugeTotals OneStage4{{0, 0, 0, 0, 10, 0, 0}, {4, -1, -1, -1}};
    const GaugeTotals Empty{{}, {-1, -1, -1, -1}};
    const GaugeTotals* Drawn = Gauge == "sample-package" ? &SamplePackage
                               : Gauge == "one-stage-4"  ? &OneStage4
                               : Gauge == "empty"        ? &Empty
                                                         : nullptr;
    if (Drawn == nullptr)
        return Usage();
    const bool DesignSize = Width == kibu::DesignClientWidth && Height == kibu::DesignClientHeight;
    for (const GaugeSample& Sample : GaugeSamples) {
        if (Sample.DesignSizeOnly && !DesignSize)
            continue;
        const bool OnASector = Sample.Shows != SampleShows::Face && Sample.Shows != SampleShows::Rim;
        std::uint32_t Expected = Face;
        if (!OnASector || Drawn->SectorStages[static_cast<int>(Sample.Shows)] >= 0)
            Expected = SampleColour(Sample, *Drawn, Face);
        else if (Drawn != &Empty)
            continue;
        const PixelAt At = GaugePoint(Width, Height, Sample.Degrees, SampleDistance(Sample, Width, Height), Scale);
        std::printf("%d %d %06x %s\n", At.X, At.Y, Expected, Sample.What);
    }
    return 0;
}

int PrintNotch(int Argc, char** Argv)
{
    if (Argc != 5)
        return Usage();
    const int Width = std::stoi(Argv[2]), Height = std::stoi(Argv[3]);
    const double Scale = std::stod(Argv[4]);
    const kibu::gauge::Geometry G = kibu::gauge::ComputeGeometry(Width, Height);
    for (double Degrees = -2; Degrees <= 2; Degrees += 0.25)
        for (double Radius = G.Radius / 2.0; Radius <= G.Radius + 1.5; Radius += 0.5) {
            const PixelAt At = GaugePoint(Width, Height, Degrees, Radius, Scale);
            std::printf("%d %d\n", At.X, At.Y);
        }
    return 0;
}

} // namespace

int main(int Argc, char** Argv)
{
    try {
        const std::string Command = Argc > 1 ? Argv[1] : "";
        if (Command == "package")
            return WritePackage(Argc, Argv);
        if (Command == "samples")
            return PrintSamples(Argc, Argv);
        if (Command == "notch")
            return PrintNotch(Argc, Argv);
        return Usage();
    } catch (const std::exception& Error) {
        std::fprintf(stderr, "web_fixtures: %s\n", Error.what());
        return 1;
    }
}
