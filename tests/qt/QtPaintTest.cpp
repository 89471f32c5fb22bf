// The gauge as the Qt window paints it: the window's canvas keeps its texts
// laid out from paint to paint, and the window paints the loaded package at
// its own size, also at 200% (window_gauge_at_2x runs these with QT_SCALE_FACTOR=2).

#include "GaugeSamples.h"
#include "QtWindowFixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

namespace {

using namespace kibu::test;

constexpr kibu::ColorValue Face = kibu::RGBValue(239, 239, 239);

QImage PaintGauge(TQtCanvas& Canvas, QSize Size, qreal Scale)
{
    QImage Image((QSizeF(Size) * Scale).toSize(), QImage::Format_RGB32);
    Image.setDevicePixelRatio(Scale);
    Image.fill(Rgb(Face));
    QPainter Painter(&Image);
    Canvas.Begin(Painter, QtFont(TFont{}), Qt::black);
    kibu::DrawGauge(Canvas, Size.width(), Size.height(), WorkedExample.Totals, Face);
    Canvas.End();
    return Image;
}

// After paints at other sizes and scales the canvas draws exactly what a new one draws.
TEST(QtCanvas, ReusedCanvasPaintsAsANewOne)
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
        EXPECT_EQ(GaugeMismatches(Painted, Size.width(), Size.height(), WorkedExample, Rgb(Face)), std::vector<std::string>{});
    }
}

class QtWindowPaint : public QtWindowFixture {
protected:
    QtWindowPaint() : QtWindowFixture(PackageImage::Valid("2.00").Fields(60, "0000.00.00", {10, 20, 0, 30, 5})) {}
};

// The window paints the gauge of the loaded package at its own size, and again
// at the new size after a resize.
TEST_F(QtWindowPaint, WindowPaintsTheLoadedPackage)
{
    Application.ShowMainForm();
    ASSERT_EQ(Package.StageTotals, SamplePackage.Totals);
    const std::uint32_t FormColor = Rgb(ColorToRGB(Form->Color()));
    const int Scale = qEnvironmentVariableIsSet("QT_SCALE_FACTOR") ? qEnvironmentVariableIntValue("QT_SCALE_FACTOR") : 1;
    EXPECT_EQ(Window->devicePixelRatio(), Scale);
    for (const QSize Size : {QSize(352, 326), QSize(640, 480)}) {
        Window->resize(Size);
        QApplication::processEvents();
        const QImage Shot = Window->grab().toImage();
        EXPECT_EQ(Shot.size(), Size * Window->devicePixelRatio());
        EXPECT_EQ(GaugeMismatches(Shot, Size.width(), Size.height(), SamplePackage, FormColor), std::vector<std::string>{});
    }
}

} // namespace
