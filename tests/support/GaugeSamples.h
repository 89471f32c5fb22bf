#pragma once
// The gauge read back from a picture: one table of sample points, checked on
// every picture of the gauge the tests make (the canvases, the windows, the
// images kibu-info writes, the Windows viewer on screen).

#include "Gauge.h"
#include "PackageState.h"
#include "WindowDesign.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace kibu::test {

// A colour value (0x00BBGGRR) as 0xRRGGBB.
constexpr std::uint32_t Rgb(ColorValue C)
{
    return (C & 0xFF) << 16 | (C & 0xFF00) | (C >> 16 & 0xFF);
}

// Stage totals whose drawn sectors span 5-40, 40-110, 110-215 and 215-232.5
// degrees, and the stage each of the four sectors belongs to.
struct GaugeTotals {
    StageArray Totals;
    int SectorStages[4];
};

// The worked example: a zero and a negative total between the sectors.
inline constexpr GaugeTotals WorkedExample{{10, 20, 0, 30, 0, -4, 5}, {0, 1, 3, 6}};
// A package holding these batches: on its first day each batch is in the stage of its number.
inline constexpr BatchArray SampleBatches{10, 20, 0, 30, 5};
inline constexpr GaugeTotals SamplePackage{{10, 20, 0, 30, 5, 0, 0}, {0, 1, 3, 4}};

// Where a sample lies from the centre: halfway between hub and rim, on the
// rim's line, half a pixel inside it, halfway along a major tick, or halfway
// out in the hub (clear of the centre, where the wedges' antialiased tips meet).
enum class SampleRadius { Ring, Rim, InsideRim, MajorTick, InsideHub };
// What it shows: the n-th drawn sector (0-3), the form's face, or the scale's colour.
enum class SampleShows { Sector0, Sector1, Sector2, Sector3, Face, Rim };

struct GaugeSample {
    const char* What;
    double Degrees; // clockwise from straight up
    SampleRadius Radius;
    SampleShows Shows;
    // Read only in a gauge of the design size, where the worked example puts
    // it on a whole pixel; elsewhere it may fall on an antialiased edge.
    bool DesignSizeOnly = false;
};

inline constexpr GaugeSample GaugeSamples[] = {
    {"first sector", 22.5, SampleRadius::Ring, SampleShows::Sector0},
    {"second sector", 75, SampleRadius::Ring, SampleShows::Sector1},
    {"third sector", 162.5, SampleRadius::Ring, SampleShows::Sector2},
    {"fourth sector", 223.75, SampleRadius::Ring, SampleShows::Sector3},
    {"past the last sector", 300, SampleRadius::Ring, SampleShows::Face},
    {"notch", 0, SampleRadius::Ring, SampleShows::Face},
    {"notch over the rim", 0, SampleRadius::Rim, SampleShows::Face},
    {"notch's side inside the rim", 1.5, SampleRadius::InsideRim, SampleShows::Face},
    {"hub", 180, SampleRadius::InsideHub, SampleShows::Face},
    {"rim at 30 degrees", 30, SampleRadius::Rim, SampleShows::Rim},
    {"rim at 90 degrees", 90, SampleRadius::Rim, SampleShows::Rim},
    {"rim at 180 degrees", 180, SampleRadius::Rim, SampleShows::Rim},
    {"rim at 270 degrees", 270, SampleRadius::Rim, SampleShows::Rim},
    {"tick 0", 5, SampleRadius::MajorTick, SampleShows::Rim, true},
    {"tick 50", 180, SampleRadius::MajorTick, SampleShows::Rim, true},
};

// The sample's distance from the centre in a gauge drawn for a Width x Height client.
inline double SampleDistance(const GaugeSample& Sample, int Width, int Height)
{
    const gauge::Geometry G = gauge::ComputeGeometry(Width, Height);
    switch (Sample.Radius) {
    case SampleRadius::Ring: return (G.Radius + G.HubRadius) / 2.0;
    case SampleRadius::Rim: return G.Radius;
    case SampleRadius::InsideRim: return G.Radius - 0.5;
    case SampleRadius::MajorTick: return G.Radius + (gauge::MajorTickLength + 1) / 2.0;
    case SampleRadius::InsideHub: return G.HubRadius / 2.0;
    default: return 0;
    }
}

// 0xRRGGBB the sample should show.
inline std::uint32_t SampleColour(const GaugeSample& Sample, const GaugeTotals& Drawn, std::uint32_t FaceRgb,
                                  std::uint32_t ScaleRgb = Rgb(gauge::RimColor))
{
    switch (Sample.Shows) {
    case SampleShows::Face: return FaceRgb;
    case SampleShows::Rim: return ScaleRgb;
    default: return Rgb(gauge::StageColors[Drawn.SectorStages[static_cast<int>(Sample.Shows)]]);
    }
}

// The device pixel at Degrees clockwise from straight up and Radius logical
// pixels out from the centre of a gauge drawn for a Width x Height client.
struct PixelAt {
    int X, Y;
};
inline PixelAt GaugePoint(int Width, int Height, double Degrees, double Radius, double Scale = 1)
{
    const gauge::Geometry G = gauge::ComputeGeometry(Width, Height);
    const double A = Degrees * std::numbers::pi / 180;
    return {static_cast<int>((G.Centre.X + 0.5 + Radius * std::sin(A)) * Scale),
            static_cast<int>((G.Centre.Y + 0.5 - Radius * std::cos(A)) * Scale)};
}

// The colour there as 0xRRGGBB. Image is a QImage or a PngImage: pixel(X, Y)
// and devicePixelRatio().
template <class Image>
std::uint32_t GaugePixel(const Image& Picture, int Width, int Height, double Degrees, double Radius)
{
    const PixelAt P = GaugePoint(Width, Height, Degrees, Radius, Picture.devicePixelRatio());
    return Picture.pixel(P.X, P.Y) & 0xFFFFFF;
}

// The samples of the table that a picture of the gauge gets wrong, in words;
// none when it is right.
template <class Image>
std::vector<std::string> GaugeMismatches(const Image& Picture, int Width, int Height, const GaugeTotals& Drawn,
                                         std::uint32_t FaceRgb, std::uint32_t ScaleRgb = Rgb(gauge::RimColor))
{
    std::vector<std::string> Wrong;
    const bool DesignSize = Width == DesignClientWidth && Height == DesignClientHeight;
    for (const GaugeSample& Sample : GaugeSamples) {
        if (Sample.DesignSizeOnly && !DesignSize)
            continue;
        const std::uint32_t Shown =
            GaugePixel(Picture, Width, Height, Sample.Degrees, SampleDistance(Sample, Width, Height));
        const std::uint32_t Expected = SampleColour(Sample, Drawn, FaceRgb, ScaleRgb);
        if (Shown == Expected)
            continue;
        std::ostringstream Line;
        Line << Sample.What << " in a " << Width << "x" << Height << " gauge: " << std::hex << Shown << ", not "
             << Expected;
        Wrong.push_back(Line.str());
    }
    return Wrong;
}

// WCAG's contrast ratio of two 0xRRGGBB colours, 1 to 21.
inline double ContrastRatio(std::uint32_t A, std::uint32_t B)
{
    const auto Luminance = [](std::uint32_t C) {
        const auto Linear = [](std::uint32_t Channel) {
            const double V = Channel / 255.0;
            return V <= 0.04045 ? V / 12.92 : std::pow((V + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * Linear(C >> 16 & 0xFF) + 0.7152 * Linear(C >> 8 & 0xFF) + 0.0722 * Linear(C & 0xFF);
    };
    const double La = Luminance(A), Lb = Luminance(B);
    return (std::max(La, Lb) + 0.05) / (std::min(La, Lb) + 0.05);
}

// The parts of the scale in a picture of a Width x Height gauge whose contrast
// against the face falls below WCAG's 3:1 for graphics, in words: each sample
// of the scale, and the strongest pixel of the label "50" below the centre.
template <class Image>
std::vector<std::string> FaintScaleParts(const Image& Picture, int Width, int Height, std::uint32_t FaceRgb,
                                         int FontSize)
{
    std::vector<std::string> Faint;
    const auto Check = [&](const std::string& What, std::uint32_t Shown) {
        const double Ratio = ContrastRatio(Shown, FaceRgb);
        if (Ratio >= 3)
            return;
        std::ostringstream Line;
        Line << What << ": " << std::hex << Shown << " on " << FaceRgb << std::dec << " at " << Ratio << ":1";
        Faint.push_back(Line.str());
    };
    const bool DesignSize = Width == DesignClientWidth && Height == DesignClientHeight;
    for (const GaugeSample& Sample : GaugeSamples)
        if (Sample.Shows == SampleShows::Rim && (DesignSize || !Sample.DesignSizeOnly))
            Check(Sample.What, GaugePixel(Picture, Width, Height, Sample.Degrees, SampleDistance(Sample, Width, Height)));
    // The label's centre lies this far out (see DrawGauge); its strokes are
    // within a few pixels of it.
    const gauge::Geometry G = gauge::ComputeGeometry(Width, Height);
    const double LabelRadius = G.Radius + gauge::MajorTickLength + 1 + FontSize + gauge::RimWidth / 2;
    const PixelAt Centre = GaugePoint(Width, Height, 180, LabelRadius, Picture.devicePixelRatio());
    std::uint32_t Strongest = FaceRgb;
    const int Reach = static_cast<int>(5 * Picture.devicePixelRatio());
    for (int Y = Centre.Y - Reach; Y <= Centre.Y + Reach; ++Y)
        for (int X = Centre.X - Reach; X <= Centre.X + Reach; ++X) {
            const std::uint32_t Pixel = Picture.pixel(X, Y) & 0xFFFFFF;
            if (ContrastRatio(Pixel, FaceRgb) > ContrastRatio(Strongest, FaceRgb))
                Strongest = Pixel;
        }
    Check("label 50", Strongest);
    return Faint;
}

} // namespace kibu::test
