// The gauge as Qt really draws it: colours where the stage totals put them.

#include "Application.h"
#include "Gauge.h"
#include "GaugeSampling.h"
#include "PackageState.h"
#include "QtBackend.h"
#include "RizaVerurMain.h"
#include "WindowTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

namespace {

using namespace kibu::test;
namespace gauge = kibu::gauge;

constexpr kibu::ColorValue Face = kibu::RGBValue(239, 239, 239);
const kibu::StageArray Totals{10, 20, 0, 30, 0, -4, 5}; // spans 5-40, 40-110, 110-215, 215-232.5 degrees

void ExpectGaugeColours(const QImage& Image, int Width, int Height)
{
    const gauge::Geometry G = gauge::ComputeGeometry(Width, Height);
    const double Ring = (G.Radius + G.HubRadius) / 2.0;
    const struct {
        double Degrees;
        int Stage;
    } Sectors[] = {{22.5, 0}, {75, 1}, {162.5, 3}, {223.75, 6}};
    for (const auto& S : Sectors)
        EXPECT_EQ(GaugePixel(Image, Width, Height, S.Degrees, Ring), Rgb(gauge::StageColors[S.Stage]))
            << "stage " << S.Stage << " at " << S.Degrees << " degrees";
    EXPECT_EQ(GaugePixel(Image, Width, Height, 300, Ring), Rgb(Face)) << "past the last sector";
    EXPECT_EQ(GaugePixel(Image, Width, Height, 0, Ring), Rgb(Face)) << "notch";
    EXPECT_EQ(GaugePixel(Image, Width, Height, 0, G.Radius), Rgb(Face)) << "notch over the rim";
    EXPECT_EQ(GaugePixel(Image, Width, Height, 1.5, G.Radius - 0.5), Rgb(Face)) << "notch over the rim";
    EXPECT_EQ(GaugePixel(Image, Width, Height, 0, 0), Rgb(Face)) << "hub";
    // The notch is wholly the face: no fringe of the rim or a sector shows in it.
    int Stained = 0;
    // (Clear of the end lines, which close in towards the hub.)
    for (double Degrees = -2; Degrees <= 2; Degrees += 0.25)
        for (double Radius = G.Radius / 2.0; Radius <= G.Radius + 1.5; Radius += 0.5)
            Stained += GaugePixel(Image, Width, Height, Degrees, Radius) != Rgb(Face);
    EXPECT_EQ(Stained, 0) << "pixels in the notch not in the face colour";
    for (double Degrees : {30.0, 90.0, 180.0, 270.0})
        EXPECT_EQ(GaugePixel(Image, Width, Height, Degrees, G.Radius), 0u) << "rim at " << Degrees;
}

class GaugeRender : public testing::TestWithParam<int> {};

TEST_P(GaugeRender, SectorsNotchAndRim)
{
    const int Scale = GetParam();
    for (const QSize Size : {QSize(352, 326), QSize(800, 326), QSize(500, 700)}) {
        QImage Image(Size * Scale, QImage::Format_RGB32);
        Image.setDevicePixelRatio(Scale);
        Image.fill(Rgb(Face));
        QPainter Painter(&Image);
        TQtCanvas Canvas;
        Canvas.Begin(Painter, QtFont(TFont{}), Qt::black);
        kibu::DrawGauge(Canvas, Size.width(), Size.height(), Totals, Face);
        EXPECT_EQ(Canvas.FontSize(), 8);
        Canvas.End();
        Painter.end();
        SCOPED_TRACE(std::to_string(Size.width()) + "x" + std::to_string(Size.height()) + " at " +
                     std::to_string(Scale) + "x");
        ExpectGaugeColours(Image, Size.width(), Size.height());
    }
}

INSTANTIATE_TEST_SUITE_P(Scales, GaugeRender, testing::Values(1, 2));

QImage PaintGauge(TQtCanvas& Canvas, QSize Size, qreal Scale)
{
    QImage Image((QSizeF(Size) * Scale).toSize(), QImage::Format_RGB32);
    Image.setDevicePixelRatio(Scale);
    Image.fill(Rgb(Face));
    QPainter Painter(&Image);
    Canvas.Begin(Painter, QtFont(TFont{}), Qt::black);
    kibu::DrawGauge(Canvas, Size.width(), Size.height(), Totals, Face);
    Canvas.End();
    return Image;
}

// The window's canvas keeps its texts laid out from paint to paint: after
// paints at other sizes and scales it draws exactly what a new one draws.
TEST(GaugeRender, ReusedCanvasPaintsAsANewOne)
{
    TQtCanvas Reused;
    const std::pair<QSize, qreal> Paints[] = {
        {QSize(352, 326), 1}, {QSize(800, 600), 2}, {QSize(352, 326), 1.5}, {QSize(1920, 1080), 1}, {QSize(352, 326), 1}};
    for (const auto& [Size, Scale] : Paints) {
        SCOPED_TRACE(std::to_string(Size.width()) + "x" + std::to_string(Size.height()) + " at " +
                     std::to_string(Scale) + "x");
        TQtCanvas Fresh;
        const QImage Expected = PaintGauge(Fresh, Size, Scale);
        const QImage Painted = PaintGauge(Reused, Size, Scale);
        EXPECT_TRUE(Painted == Expected);
        ExpectGaugeColours(Painted, Size.width(), Size.height());
    }
}

// Each stage in its own colour, read back from the picture against the
// colours written out, not the table the drawing takes them from.
TEST(GaugeRender, EveryStageInItsOwnColour)
{
    const QSize Size(352, 326);
    QImage Image(Size, QImage::Format_RGB32);
    Image.fill(Rgb(Face));
    QPainter Painter(&Image);
    TQtCanvas Canvas;
    Canvas.Begin(Painter, QtFont(TFont{}), Qt::black);
    kibu::DrawGauge(Canvas, Size.width(), Size.height(), {10, 10, 10, 10, 10, 10, 10}, Face);
    Canvas.End();
    Painter.end();
    const gauge::Geometry G = gauge::ComputeGeometry(Size.width(), Size.height());
    const double Ring = (G.Radius + G.HubRadius) / 2.0;
    // 0xRRGGBB; ten steps are 35 degrees, from 5 degrees on.
    const std::uint32_t Expected[kibu::StageCount] = {0x20BF70, 0xEFE04F, 0xDF9FB0, 0xFF8F30,
                                                      0xF01F00, 0xFF409F, 0x4F1020};
    for (int Stage = 0; Stage < kibu::StageCount; ++Stage)
        EXPECT_EQ(GaugePixel(Image, Size.width(), Size.height(), 22.5 + 35 * Stage, Ring), Expected[Stage])
            << "stage " << Stage;
}

// The window paints the gauge of the loaded package at its own size, and
// again at the new size after a resize.
TEST(GaugeRender, WindowPaintsTheLoadedPackage)
{
    TempDir Dir;
    PackageImage::Valid("2.00").Fields(60, "0000.00.00", {10, 20, 0, 30, 5}).WriteTo(Dir / "DIVODODA.DAT");
    CurrentDir Here(Dir.Path());
    ScriptedDialogs Dialogs;
    kibu::Package = {};
    Application.CreateForm(frmMain);
    Application.ShowMainForm();
    // Day 0: batch k in stage k, so the totals are the batch counts.
    ASSERT_EQ(kibu::Package.StageTotals, (kibu::StageArray{10, 20, 0, 30, 5, 0, 0}));
    const kibu::ColorValue FormColor = ColorToRGB(frmMain->Color());
    QWidget* Window = QtWidget(*frmMain);
    const int Scale = qEnvironmentVariableIsSet("QT_SCALE_FACTOR") ? qEnvironmentVariableIntValue("QT_SCALE_FACTOR") : 1;
    EXPECT_EQ(Window->devicePixelRatio(), Scale);

    for (const QSize Size : {QSize(352, 326), QSize(640, 480)}) {
        Window->resize(Size);
        QApplication::processEvents();
        const QImage Shot = Window->grab().toImage();
        EXPECT_EQ(Shot.size(), Size * Window->devicePixelRatio());
        const gauge::Geometry G = gauge::ComputeGeometry(Size.width(), Size.height());
        const double Ring = (G.Radius + G.HubRadius) / 2.0;
        EXPECT_EQ(GaugePixel(Shot, Size.width(), Size.height(), 22.5, Ring), Rgb(gauge::StageColors[0]));
        EXPECT_EQ(GaugePixel(Shot, Size.width(), Size.height(), 75, Ring), Rgb(gauge::StageColors[1]));
        EXPECT_EQ(GaugePixel(Shot, Size.width(), Size.height(), 162.5, Ring), Rgb(gauge::StageColors[3]));
        EXPECT_EQ(GaugePixel(Shot, Size.width(), Size.height(), 223.75, Ring), Rgb(gauge::StageColors[4]));
        EXPECT_EQ(GaugePixel(Shot, Size.width(), Size.height(), 300, Ring), Rgb(FormColor));
        EXPECT_EQ(GaugePixel(Shot, Size.width(), Size.height(), 0, G.Radius), Rgb(FormColor));
        EXPECT_EQ(GaugePixel(Shot, Size.width(), Size.height(), 90, G.Radius), 0u);
    }
    Application.DestroyMainForm();
    kibu::Package = {};
}

} // namespace
