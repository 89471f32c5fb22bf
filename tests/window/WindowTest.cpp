// The main window as every backend must give it: its layout and settings, the
// boxes, the focus and selections, and the gauge as assistive technology
// reads it. Written against the platform's classes and the backend's driver.

#include "Backend.h"
#include "Gauge.h"
#include "GaugeSamples.h"
#include "StageDescriptions.h"
#include "WindowFixture.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace kibu::test;

class WindowTest : public WindowFixture {
protected:
    WindowTest() : WindowFixture(PackageImage::Valid("2.00").Fields(1234, "0000.00.00", {10, 20, 0, 30, 5})) {}

    // The dial on the screen.
    TRect DialOnScreen()
    {
        const TRect Dial = kibu::gauge::ComputeGeometry(Form->ClientWidth(), Form->ClientHeight()).Dial;
        const TPoint TopLeft = Driver().ClientToScreen(*Form, {Dial.Left, Dial.Top});
        return Bounds(TopLeft.X, TopLeft.Y, Dial.Width(), Dial.Height());
    }
};

// A form that counts its handlers' calls, and resizes itself while it is built.
class HandlerCount final : public TForm {
public:
    HandlerCount()
    {
        SetClientSize(300, 200);
        Box = new TEdit(this);
        SetClientSize(320, 220);
    }
    TEdit* Box;
    int Resizes = 0, Paints = 0, Creations = 0;

protected:
    void FormCreate() override { ++Creations; }
    void FormResize() override
    {
        ++Resizes;
        Box->SetSelLength(0); // what a half-built window would not survive
    }
    void FormPaint() override { ++Paints; }
};

// No handler runs on a half-built window: the events of its building reach
// the handlers only once it has been created.
TEST(FormEvents, HandlersWaitForTheFormsCreation)
{
    HandlerCount Form;
    EXPECT_EQ(Form.Resizes, 0);
    EXPECT_EQ(Form.Paints, 0);
    Form.Create();
    EXPECT_EQ(Form.Creations, 1);
    Form.Show();
    Driver().Resize(Form, 340, 240);
    EXPECT_GE(Form.Resizes, 1) << "and then they do";
}

// The form is drawn on only while the window system paints it.
TEST(FormEvents, TheCanvasIsLentOnlyForAPaint)
{
    HandlerCount Form;
    EXPECT_THROW(Form.Canvas(), std::logic_error);
}

TEST_F(WindowTest, StartsAsDesigned)
{
    EXPECT_EQ(Form->Caption(), "Zubba Kibu package");
    EXPECT_EQ(Form->ClientWidth(), 352);
    EXPECT_EQ(Form->ClientHeight(), 326);
    EXPECT_EQ(Form->Constraints(), (TSizeConstraints{360, 280, 0, 0}));
    EXPECT_EQ(Form->BorderIcons(), biSystemMenu | biMaximize) << "no minimise box, no help button";
    EXPECT_EQ(Form->Position(), poDesktopCenter);
    EXPECT_EQ(Form->Font(), (TFont{"MS Sans Serif", -11, clWindowText}));
    EXPECT_EQ(Form->Font().Size(), 8);
    EXPECT_EQ(Form->Color(), clBtnFace);
    EXPECT_FALSE(Form->Visible()) << "hidden until the show handler has run";
    EXPECT_FALSE(Form->PackageLoaded);
    EXPECT_TRUE(Form->DoubleBuffered());
    EXPECT_TRUE(Form->KeyPreview());
    EXPECT_EQ(Form->OpenDialog1.Filter, "DIVODODA.DAT|DIVODODA.DAT|All files (*.*)|*.*");
    EXPECT_EQ(Form->OpenDialog1.FilterIndex, 1);
    EXPECT_EQ(Form->OpenDialog1.Options,
              ofHideReadOnly | ofPathMustExist | ofFileMustExist | ofEnableSizing | ofDontAddToRecent);
}

TEST_F(WindowTest, LabelsNameTheirBoxes)
{
    EXPECT_EQ(Form->lblKibuSum->Caption(), "The number of Kibu fruit remaining is");
    EXPECT_EQ(Form->lblDayCount->Caption(), "The Kibu package has been open for");
    EXPECT_EQ(Form->Label1->Caption(), "days");
    EXPECT_EQ(Form->lblKibuSum->FocusControl(), Form->edKibuSum);
    EXPECT_EQ(Form->lblDayCount->FocusControl(), Form->edDayCount);
    for (TLabel* Label : {Form->lblKibuSum, Form->lblDayCount}) {
        EXPECT_EQ(Label->Alignment(), taRightJustify) << Label->Caption();
        EXPECT_TRUE(Label->WordWrap()) << Label->Caption();
        EXPECT_FALSE(Label->AutoSize()) << Label->Caption();
    }
    EXPECT_TRUE(Form->Label1->AutoSize());
    EXPECT_GT(Form->Label1->Bounds().Width(), 0) << "sized to its text";
}

// Left-anchored controls keep their left, right-anchored ones their right
// distance, all their bottom distance; none changes size.
TEST_F(WindowTest, BottomRowFollowsItsAnchors)
{
    ShowAndActivate();
    struct Row {
        TControl* Control;
        TRect Design;
        bool Right;
    };
    const TRect Days = Form->Label1->Bounds();
    const Row Rows[] = {
        {Form->lblKibuSum, Bounds(8, 296, 102, 26), false},
        {Form->edKibuSum, Bounds(120, 300, 33, 21), false},
        {Form->lblDayCount, Bounds(158, 296, 107, 26), true},
        {Form->edDayCount, Bounds(274, 300, 33, 21), true},
        {Form->Label1, Bounds(312, 304, Days.Width(), Days.Height()), true},
    };
    const TSize Least = Driver().MinimumClientSize(*Form);
    EXPECT_EQ(Least, (TSize{352, 246})) << "the starting width; 280 less the design's frame";
    for (const auto& [W, H] : {std::pair{352, 326}, {700, 520}, {Least.Width, Least.Height}, {1000, 330}}) {
        Driver().Resize(*Form, W, H);
        ASSERT_EQ(Form->ClientWidth(), W);
        ASSERT_EQ(Form->ClientHeight(), H);
        const int Dx = W - 352, Dy = H - 326;
        for (const Row& R : Rows) {
            const TRect Expected = Bounds(R.Design.Left + (R.Right ? Dx : 0), R.Design.Top + Dy,
                                          R.Design.Width(), R.Design.Height());
            EXPECT_EQ(R.Control->Bounds(), Expected) << "control " << (&R - Rows) << " at " << W << "x" << H;
            EXPECT_EQ(Driver().SystemBounds(*R.Control), Expected)
                << "control " << (&R - Rows) << " on the system at " << W << "x" << H;
        }
    }
}

// The limit holds for typing; text the program sets is shown whole.
TEST_F(WindowTest, CountBoxesAreReadOnlyAndTakeThreeTypedCharacters)
{
    for (TEdit* Box : {Form->edKibuSum, Form->edDayCount}) {
        EXPECT_TRUE(Box->ReadOnly());
        EXPECT_EQ(Box->MaxLength(), 3);
        EXPECT_EQ(Box->Color(), clBtnFace) << "the window's colour";
    }
    EXPECT_EQ(Form->edKibuSum->TabOrder(), 0);
    EXPECT_EQ(Form->edDayCount->TabOrder(), 1);

    ShowAndActivate();
    TEdit* Box = Form->edKibuSum;
    Box->SetText("");
    Driver().Type(*Box, "12345");
    EXPECT_EQ(Box->Text(), "") << "a read-only box takes no typing";
    Box->SetReadOnly(false);
    Driver().Type(*Box, "12345");
    EXPECT_EQ(Box->Text(), "123");
    Box->SetText("-2147483648");
    EXPECT_EQ(Box->Text(), "-2147483648");
}

TEST_F(WindowTest, LoadsBeforeShowingAndEntersTheFirstBox)
{
    ShowAndActivate();
    EXPECT_TRUE(Form->Visible());
    EXPECT_TRUE(Form->PackageLoaded);
    EXPECT_EQ(Form->Caption(), "Zubba Kibu package V2.00");
    EXPECT_EQ(Form->edKibuSum->Text(), "1234");
    EXPECT_EQ(Form->edDayCount->Text(), "0");
    EXPECT_TRUE(Form->edKibuSum->Focused()) << "the first box in tab order has the focus";
    EXPECT_EQ(Form->edKibuSum->SelLength(), 4) << "entering a box selects its text";
    EXPECT_FALSE(Form->edDayCount->Focused());
}

// A press in a box places the caret there and selects nothing.
TEST_F(WindowTest, PressInABoxPlacesTheCaret)
{
    ShowAndActivate();
    Driver().Click(*Form->edDayCount, {2, 2});
    EXPECT_TRUE(Form->edDayCount->Focused());
    EXPECT_FALSE(Form->edKibuSum->Focused());
    EXPECT_EQ(Form->edDayCount->SelLength(), 0);
    EXPECT_EQ(Form->edDayCount->Text(), "0");
}

TEST_F(WindowTest, TabCyclesTheTwoBoxesSelectingEach)
{
    ShowAndActivate();
    ASSERT_TRUE(Form->edKibuSum->Focused());
    Driver().PressTab(*Form, false);
    EXPECT_TRUE(Form->edDayCount->Focused());
    EXPECT_EQ(Form->edDayCount->SelLength(), 1);
    if (const std::string Why = Driver().CannotKeep(WindowRule::TabStaysInTheWindow); !Why.empty())
        GTEST_SKIP() << Why;
    Driver().PressTab(*Form, false);
    EXPECT_TRUE(Form->edKibuSum->Focused()) << "Tab cycles the two boxes";
    EXPECT_EQ(Form->edKibuSum->SelLength(), 4);
    Driver().PressTab(*Form, true);
    EXPECT_TRUE(Form->edDayCount->Focused()) << "Shift+Tab too";
    EXPECT_EQ(Form->edKibuSum->Text(), "1234");
}

TEST_F(WindowTest, ResizeClearsTheSelections)
{
    ShowAndActivate();
    Driver().SelectAll(*Form->edKibuSum);
    Driver().SelectAll(*Form->edDayCount);
    ASSERT_EQ(Form->edKibuSum->SelLength(), 4);
    ASSERT_EQ(Form->edDayCount->SelLength(), 1);
    Driver().Resize(*Form, 500, 400);
    EXPECT_EQ(Form->edKibuSum->SelLength(), 0);
    EXPECT_EQ(Form->edDayCount->SelLength(), 0);
    EXPECT_EQ(Form->edKibuSum->Text(), "1234") << "the text itself stays";
    EXPECT_EQ(Form->edDayCount->Text(), "0");
}

// What the window shows: the gauge of the package's stages over a face of the
// form's colour, at the design size and after a resize.
TEST_F(WindowTest, ShowsTheGaugeOverTheFace)
{
    ShowAndActivate();
    const std::uint32_t Face = Rgb(ColorToRGB(Form->Color()));
    for (const auto& [W, H] : {std::pair{352, 326}, {640, 480}}) {
        Driver().Resize(*Form, W, H);
        ASSERT_EQ(Form->ClientWidth(), W);
        const WindowImage Shown = Driver().Grab(*Form);
        ASSERT_EQ(Shown.width(), static_cast<int>(W * Shown.devicePixelRatio()));
        EXPECT_EQ(GaugeMismatches(Shown, W, H, SamplePackage, Face), std::vector<std::string>{}) << W << "x" << H;
    }
}

// A new colour scheme of the system (dark, high contrast) reaches the face and
// the gauge's hub at once.
TEST_F(WindowTest, NewSystemColoursRepaintTheFace)
{
    ShowAndActivate();
    const backend::SystemColors Before{ColorToRGB(clWindow), ColorToRGB(clWindowText), ColorToRGB(clBtnFace)};
    backend::SystemColors Dark = Before;
    Dark.BtnFace = kibu::RGBValue(50, 50, 50);
    backend::SystemEvents::ColorsChanged(Dark);
    const WindowImage Shown = Driver().Grab(*Form);
    backend::SystemEvents::ColorsChanged(Before);
    EXPECT_EQ(Shown.pixel(2, 2) & 0xFFFFFF, 0x323232u) << "the face";
    EXPECT_EQ(GaugeMismatches(Shown, 352, 326, SamplePackage, 0x323232), std::vector<std::string>{});
}

// The scale follows the system's text colour, so that dark and high-contrast
// schemes keep it at WCAG's 3:1 against the face; the stages keep their colours.
TEST_F(WindowTest, TheScaleStaysReadableInEveryScheme)
{
    ShowAndActivate();
    const backend::SystemColors Before{ColorToRGB(clWindow), ColorToRGB(clWindowText), ColorToRGB(clBtnFace)};
    struct Scheme {
        const char* Name;
        kibu::ColorValue Face, Text;
    };
    const Scheme Schemes[] = {
        {"standard", Before.BtnFace, Before.WindowText},
        {"dark", kibu::RGBValue(50, 50, 50), kibu::RGBValue(238, 238, 236)},
        {"high contrast black", kibu::RGBValue(0, 0, 0), kibu::RGBValue(255, 255, 255)},
        {"high contrast white", kibu::RGBValue(255, 255, 255), kibu::RGBValue(0, 0, 0)},
    };
    for (const Scheme& S : Schemes) {
        backend::SystemEvents::ColorsChanged({S.Face, S.Text, S.Face});
        const WindowImage Shown = Driver().Grab(*Form);
        const std::uint32_t Face = Shown.pixel(2, 2) & 0xFFFFFF;
        EXPECT_EQ(Face, Rgb(S.Face)) << S.Name;
        EXPECT_EQ(FaintScaleParts(Shown, 352, 326, Face, Form->Font().Size()), std::vector<std::string>{}) << S.Name;
        EXPECT_EQ(GaugePixel(Shown, 352, 326, 22.5, SampleDistance(GaugeSamples[0], 352, 326)),
                  Rgb(kibu::gauge::StageColors[0]))
            << S.Name << ": the first stage's colour";
    }
    backend::SystemEvents::ColorsChanged(Before);
}

TEST_F(WindowTest, GaugeIsNamedAndDescribedForScreenReaders)
{
    ShowAndActivate();
    EXPECT_EQ(Form->pbGauge->Name(), "Ripeness");
    EXPECT_EQ(Driver().AccessibleName(*Form->pbGauge), "Ripeness");
    EXPECT_EQ(Driver().AccessibleDescription(*Form->pbGauge),
              "Stage 0: 10 fruit. Stage 1: 20 fruit. Stage 3: 30 fruit. Stage 4: 5 fruit.");
}

// The boxes read as their labels name them, the unit after the day count too,
// with the numbers as their values.
TEST_F(WindowTest, BoxesAreNamedByTheirLabelsForScreenReaders)
{
    ShowAndActivate();
    EXPECT_EQ(Driver().AccessibleName(*Form->edKibuSum), "The number of Kibu fruit remaining is");
    EXPECT_EQ(Driver().AccessibleValue(*Form->edKibuSum), "1234");
    EXPECT_EQ(Driver().AccessibleName(*Form->edDayCount), "The Kibu package has been open for days");
    EXPECT_EQ(Driver().AccessibleValue(*Form->edDayCount), "0");
}

// Each new set of totals is described and announced once; the same totals
// again announce nothing.
TEST_F(WindowTest, DescriptionChangesAreAnnouncedOnce)
{
    ShowAndActivate();
    TPictureArea& Gauge = *Form->pbGauge;
    const auto Events = Driver().ListenToAccessibleEvents();
    Events->Take(Gauge);
    for (const StageDescription& Row : StageDescriptions) {
        Package.PackageVersion = Row.Version;
        Package.DaysOpen = Row.DaysOpen;
        Package.BatchCounts = Row.Batches;
        Form->DistributeStages();
        EXPECT_EQ(Driver().AccessibleDescription(Gauge), Row.Text) << Row.Name;
        const AccessibleEvents::Counts Told = Events->Take(Gauge);
        EXPECT_EQ(Told.Description, 1) << Row.Name;
        EXPECT_EQ(Told.Name, 0) << Row.Name;
        Form->DistributeStages();
        EXPECT_EQ(Events->Take(Gauge).Description, 0) << Row.Name << ": the same totals again";
    }
}

TEST_F(WindowTest, GaugeBoundsAreTheDialOnScreen)
{
    ShowAndActivate();
    const TSize Least = Driver().MinimumClientSize(*Form);
    for (const auto& [W, H] : {std::pair{352, 326}, {640, 480}, {Least.Width, Least.Height}, {700, 260}}) {
        Driver().Resize(*Form, W, H);
        ASSERT_EQ(Form->ClientHeight(), H);
        EXPECT_EQ(Form->pbGauge->Bounds(), kibu::gauge::ComputeGeometry(W, H).Dial) << W << "x" << H;
        EXPECT_EQ(Driver().AccessibleBounds(*Form->pbGauge), DialOnScreen()) << W << "x" << H;
    }
}

} // namespace
