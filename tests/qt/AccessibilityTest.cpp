// The window as assistive technology reads it through Qt: a window named by its
// caption, and the gauge as a chart with the stage totals in words.

#include "Gauge.h"
#include "QtEventLog.h"
#include "QtWindowFixture.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QTest>

#include <climits>
#include <vector>

namespace {

using namespace kibu::test;

class AccessibilityTest : public QtWindowFixture {
protected:
    AccessibilityTest() : QtWindowFixture(PackageImage::Valid("2.00").Fields(66, "0000.00.00", {8, 12, 0, 17, 23})) {}

    void SetUp() override
    {
        QtWindowFixture::SetUp();
        Gauge = QtPictureArea(*Form->pbGauge);
    }

    static QAccessibleInterface* Accessible(QWidget* Widget) { return QAccessible::queryAccessibleInterface(Widget); }
    // A text of a widget's accessible interface, as a screen reader gets it.
    static std::string Read(QWidget* Widget, QAccessible::Text Kind)
    {
        return Accessible(Widget)->text(Kind).toStdString();
    }

    QWidget* Gauge = nullptr;
};

TEST_F(AccessibilityTest, WindowReadsAsAFrameWithTheGaugeFirst)
{
    ShowAndActivate();
    QAccessibleInterface* Frame = Accessible(Window);
    ASSERT_NE(Frame, nullptr);
    EXPECT_EQ(Frame->role(), QAccessible::Window);
    EXPECT_EQ(Read(Window, QAccessible::Name), "Zubba Kibu package V2.00");

    ASSERT_EQ(Frame->childCount(), 6) << "the gauge, three labels and two boxes";
    QAccessibleInterface* Chart = Frame->child(0);
    ASSERT_NE(Chart, nullptr);
    EXPECT_EQ(Chart->object(), Gauge);
    EXPECT_EQ(Chart->role(), QAccessible::Chart);
    EXPECT_EQ(Read(Gauge, QAccessible::Name), "Ripeness");
    EXPECT_EQ(Read(Gauge, QAccessible::Description),
              "Stage 0: 8 fruit. Stage 1: 12 fruit. Stage 3: 17 fruit. Stage 4: 23 fruit.");
    EXPECT_EQ(Chart->parent(), Frame);
    EXPECT_EQ(Chart->childCount(), 0);
    EXPECT_FALSE(Chart->state().invisible);
    for (int I = 1; I < Frame->childCount(); ++I)
        EXPECT_NE(Frame->child(I)->role(), QAccessible::Chart) << "child " << I;
}

// The window's caption names the frame whenever it changes: before the package
// is read and after.
TEST_F(AccessibilityTest, FrameNameFollowsTheCaption)
{
    EXPECT_EQ(Read(Window, QAccessible::Name), "Zubba Kibu package");
    ShowAndActivate();
    EXPECT_EQ(Read(Window, QAccessible::Name), "Zubba Kibu package V2.00");
    QtEventLog Events;
    Form->SetCaption("Zubba Kibu package V1.10");
    EXPECT_EQ(Read(Window, QAccessible::Name), "Zubba Kibu package V1.10");
    EXPECT_EQ(Events.Count(QAccessible::NameChanged, Window), 1);
}

// The window itself tells the stages, so that a screen reader says them as it
// appears, and tells each new set of totals once.
TEST_F(AccessibilityTest, FrameDescriptionTellsTheStages)
{
    ShowAndActivate();
    EXPECT_EQ(Read(Window, QAccessible::Description),
              "Ripeness: Stage 0: 8 fruit. Stage 1: 12 fruit. Stage 3: 17 fruit. Stage 4: 23 fruit.");
    QtEventLog Events;
    Package.DaysOpen = 400;
    Form->DistributeStages();
    EXPECT_EQ(Read(Window, QAccessible::Description), "Ripeness: " + Form->pbGauge->Description());
    EXPECT_EQ(Events.Count(QAccessible::DescriptionChanged, Window), 1);
    Form->DistributeStages();
    EXPECT_EQ(Events.Count(QAccessible::DescriptionChanged, Window), 1) << "the same totals again";
}

// The boxes are editable text, read-only, named by all their labels rather than
// by a label relation (which Qt hands over for one label alone).
TEST_F(AccessibilityTest, BoxesAreReadOnlyTextNamedByTheirLabels)
{
    ShowAndActivate();
    for (TEdit* Box : {Form->edKibuSum, Form->edDayCount}) {
        QAccessibleInterface* Object = Accessible(QtEdit(*Box));
        ASSERT_NE(Object, nullptr);
        EXPECT_EQ(Object->role(), QAccessible::EditableText);
        EXPECT_TRUE(Object->state().readOnly);
        EXPECT_FALSE(Object->state().editable);
        EXPECT_TRUE(Object->relations(QAccessible::Label).isEmpty());
        ASSERT_NE(Object->textInterface(), nullptr);
        EXPECT_EQ(Object->textInterface()->text(0, -1).toStdString(), Box->Text());
        EXPECT_NE(Object->editableTextInterface(), nullptr);
    }
    EXPECT_EQ(Read(QtEdit(*Form->edDayCount), QAccessible::Name), "The Kibu package has been open for days");
}

// A box's text in pieces, as screen readers ask for them, over a text with
// words, spaces and sentences: a word runs to the next one's start, and at
// the end of the text the piece is the last one (a character: none).
TEST_F(AccessibilityTest, BoxTextComesInWordsSentencesAndLines)
{
    ShowAndActivate();
    Form->edKibuSum->SetText("12 days. Next one");
    QAccessibleTextInterface* Text = Accessible(QtEdit(*Form->edKibuSum))->textInterface();
    ASSERT_NE(Text, nullptr);
    enum Where { Before, At, After };
    const struct {
        QAccessible::TextBoundaryType Kind;
        Where Side;
        int Offset;
        const char* Piece;
        int Start, End;
    } Cases[] = {
        {QAccessible::WordBoundary, At, 0, "12 ", 0, 3},
        {QAccessible::WordBoundary, At, 2, "12 ", 0, 3},
        {QAccessible::WordBoundary, At, 3, "days. ", 3, 9},
        {QAccessible::WordBoundary, At, 17, "one", 14, 17},
        {QAccessible::WordBoundary, Before, 3, "12 ", 0, 3},
        {QAccessible::WordBoundary, Before, 1, "", 1, 1},
        {QAccessible::WordBoundary, After, 0, "days. ", 3, 9},
        {QAccessible::WordBoundary, After, 16, "", 16, 16},
        {QAccessible::SentenceBoundary, At, 4, "12 days. ", 0, 9},
        {QAccessible::SentenceBoundary, After, 4, "Next one", 9, 17},
        {QAccessible::SentenceBoundary, Before, 9, "12 days. ", 0, 9},
        {QAccessible::LineBoundary, At, 17, "12 days. Next one", 0, 17},
        {QAccessible::LineBoundary, After, 0, "", 0, 0},
        {QAccessible::ParagraphBoundary, At, 5, "12 days. Next one", 0, 17},
        {QAccessible::CharBoundary, At, 16, "e", 16, 17},
        {QAccessible::CharBoundary, At, 17, "", 17, 17},
        {QAccessible::NoBoundary, At, 5, "12 days. Next one", 0, 17},
        {QAccessible::WordBoundary, At, 18, "", -1, -1},
    };
    for (const auto& C : Cases) {
        int Start = -2, End = -2;
        const QString Piece = C.Side == Before ? Text->textBeforeOffset(C.Offset, C.Kind, &Start, &End)
                              : C.Side == At   ? Text->textAtOffset(C.Offset, C.Kind, &Start, &End)
                                               : Text->textAfterOffset(C.Offset, C.Kind, &Start, &End);
        EXPECT_EQ(Piece.toStdString(), C.Piece) << "kind " << C.Kind << " side " << C.Side << " at " << C.Offset;
        EXPECT_EQ(std::pair(Start, End), std::pair(C.Start, C.End))
            << "kind " << C.Kind << " side " << C.Side << " at " << C.Offset;
    }
}

// The chart lies within the frame, wherever the window is and whatever its size.
TEST_F(AccessibilityTest, FrameHoldsTheChart)
{
    ShowAndActivate();
    Window->move(40, 30);
    QApplication::processEvents();
    for (const QSize Size : {QSize(352, 326), QSize(640, 480), QSize(352, 246), QSize(700, 260)}) {
        Window->resize(Size);
        QApplication::processEvents();
        ASSERT_EQ(Window->size(), Size);
        const kibu::Rect Dial = kibu::gauge::ComputeGeometry(Size.width(), Size.height()).Dial;
        const QRect Expected(Window->mapToGlobal(QPoint(Dial.Left, Dial.Top)),
                             QSize(Dial.Right - Dial.Left, Dial.Bottom - Dial.Top));
        EXPECT_EQ(Accessible(Gauge)->rect(), Expected) << Size.width() << "x" << Size.height();
        EXPECT_TRUE(Accessible(Window)->rect().contains(Expected));
    }
}

// The gauge is for reading only: Tab goes from box to box, and a press on the
// dial lands on the window's face.
TEST_F(AccessibilityTest, GaugeTakesNoFocusAndNoPress)
{
    ShowAndActivate();
    QLineEdit* Sum = QtEdit(*Form->edKibuSum);
    QLineEdit* Days = QtEdit(*Form->edDayCount);
    EXPECT_FALSE(Accessible(Gauge)->state().focusable);

    ASSERT_TRUE(Sum->hasFocus());
    std::vector<QWidget*> Visited;
    for (int I = 0; I < 4; ++I) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        Visited.push_back(QApplication::focusWidget());
    }
    EXPECT_EQ(Visited, (std::vector<QWidget*>{Days, Sum, Days, Sum}));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), Days);

    EXPECT_EQ(Window->childAt(Gauge->geometry().center()), nullptr) << "the face takes the press";
}

// The window looks exactly as it would without the gauge's widget.
TEST_F(AccessibilityTest, GaugeWidgetPaintsNothing)
{
    ShowAndActivate();
    for (const QSize Size : {QSize(352, 326), QSize(640, 480)}) {
        Window->resize(Size);
        QApplication::processEvents();
        ASSERT_TRUE(Gauge->isVisible());
        const QImage With = Window->grab().toImage();
        Gauge->hide();
        const QImage Without = Window->grab().toImage();
        Gauge->show();
        EXPECT_TRUE(With == Without) << Size.width() << "x" << Size.height();
    }
}

} // namespace
