// The gauge as the drawing backend really draws it, on the picture kibu-info
// writes and the window's own canvas: the colours where the totals put them.

#include "Gauge.h"
#include "GaugeSamples.h"
#include "PngImage.h"
#include "RenderBackend.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace kibu::test;
namespace gauge = kibu::gauge;

constexpr kibu::ColorValue Face = kibu::RGBValue(239, 239, 239);

// The gauge drawn for a Width x Height client at Scale, read back from its PNG.
PngImage DrawGauge(int Width, int Height, int Scale, const kibu::StageArray& Totals)
{
    const auto Picture = render::MakePicture(Width, Height, Scale, Face, TFont{});
    kibu::DrawGauge(Picture->Canvas(), Width, Height, Totals, Face);
    PngImage Image = PngImage::FromBytes(Picture->EncodePng());
    Image.setDevicePixelRatio(Scale);
    return Image;
}

class GaugeRender : public testing::TestWithParam<int> {};

TEST_P(GaugeRender, SectorsNotchAndRim)
{
    const int Scale = GetParam();
    for (const auto& [W, H] : {std::pair{352, 326}, {800, 326}, {500, 700}}) {
        const PngImage Image = DrawGauge(W, H, Scale, WorkedExample.Totals);
        ASSERT_EQ(Image.width(), W * Scale);
        ASSERT_EQ(Image.height(), H * Scale);
        SCOPED_TRACE("at " + std::to_string(Scale) + "x");
        EXPECT_EQ(GaugeMismatches(Image, W, H, WorkedExample, Rgb(Face)), std::vector<std::string>{});
    }
}

// The notch is wholly the face: no fringe of the rim or a sector shows in it
// (clear of the end lines, which close in towards the hub).
TEST_P(GaugeRender, NotchIsWhollyTheFace)
{
    const int Scale = GetParam();
    for (const auto& [W, H] : {std::pair{352, 326}, {800, 326}, {500, 700}}) {
        const PngImage Image = DrawGauge(W, H, Scale, WorkedExample.Totals);
        const gauge::Geometry G = gauge::ComputeGeometry(W, H);
        int Stained = 0;
        for (double Degrees = -2; Degrees <= 2; Degrees += 0.25)
            for (double Radius = G.Radius / 2.0; Radius <= G.Radius + 1.5; Radius += 0.5)
                Stained += GaugePixel(Image, W, H, Degrees, Radius) != Rgb(Face);
        EXPECT_EQ(Stained, 0) << "pixels in the notch not in the face colour, " << W << "x" << H << " at " << Scale
                              << "x";
    }
}

INSTANTIATE_TEST_SUITE_P(Scales, GaugeRender, testing::Values(1, 2));

// The canvas's font is the window's: 8 points.
TEST(GaugeRender, CanvasFontIsTheWindows)
{
    const auto Picture = render::MakePicture(352, 326, 1, Face, TFont{});
    EXPECT_EQ(Picture->Canvas().FontSize(), 8);
}

// Each stage in its own colour, read back from the picture against the
// colours written out, not the table the drawing takes them from.
TEST(GaugeRender, EveryStageInItsOwnColour)
{
    const PngImage Image = DrawGauge(352, 326, 1, {10, 10, 10, 10, 10, 10, 10});
    const gauge::Geometry G = gauge::ComputeGeometry(352, 326);
    const double Ring = (G.Radius + G.HubRadius) / 2.0;
    // 0xRRGGBB; ten steps are 35 degrees, from 5 degrees on.
    const std::uint32_t Expected[kibu::StageCount] = {0x20BF70, 0xEFE04F, 0xDF9FB0, 0xFF8F30,
                                                      0xF01F00, 0xFF409F, 0x4F1020};
    for (int Stage = 0; Stage < kibu::StageCount; ++Stage)
        EXPECT_EQ(GaugePixel(Image, 352, 326, 22.5 + 35 * Stage, Ring), Expected[Stage]) << "stage " << Stage;
}

} // namespace
