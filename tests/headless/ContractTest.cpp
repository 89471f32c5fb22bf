// Rules of the backend contract that only a backend can break, broken here on
// purpose: the window suite's own checks must catch each.

#include "Backend.h"
#include "GaugeSamples.h"
#include "HeadlessBackend.h"
#include "WindowFixture.h"

#include <gtest/gtest.h>

namespace {

using namespace kibu::test;

// The headless picture, as the gauge's samples read it.
struct HeadlessPicture {
    const THeadlessImage& Image;
    int width() const { return Image.Width(); }
    int height() const { return Image.Height(); }
    std::uint32_t pixel(int X, int Y) const { return Image.Pixel(X, Y); }
    double devicePixelRatio() const { return 1; }
};

class ContractTest : public WindowFixture {
protected:
    ContractTest() : WindowFixture(PackageImage::Valid("2.00").Fields(60, "0000.00.00", {10, 20, 0, 30, 5})) {}

    // The form painted on a face of its own, in the order given.
    std::vector<std::string> PaintedWrongly(bool FillFirst)
    {
        THeadlessImage Face(352, 326);
        THeadlessCanvas Canvas;
        Canvas.Begin(Face, Form->Font(), 0);
        const auto Fill = [&] {
            Canvas.SetBrushStyle(kibu::BrushStyle::Solid);
            Canvas.SetBrushColor(ColorToRGB(Form->Color()));
            Canvas.FillRect({0, 0, 352, 326});
        };
        if (FillFirst)
            Fill();
        backend::FormEvents::Paint(*Form, Canvas);
        if (!FillFirst)
            Fill();
        return GaugeMismatches(HeadlessPicture{Face}, 352, 326, SamplePackage, Rgb(ColorToRGB(Form->Color())));
    }
};

// The face is filled before the form paints: a backend that fills after it
// wipes the gauge out, and the samples the window suite reads say so.
TEST_F(ContractTest, FillingTheFaceAfterThePaintIsCaught)
{
    ShowAndActivate();
    EXPECT_EQ(PaintedWrongly(true), std::vector<std::string>{}) << "the rule kept";
    EXPECT_NE(PaintedWrongly(false), std::vector<std::string>{}) << "the rule broken";
}

} // namespace
