// The window as assistive technology reads it through Qt: a window named by its
// caption, and the gauge as a chart with the stage totals in words.

#include "Application.h"
#include "Gauge.h"
#include "PackageState.h"
#include "QtBackend.h"
#include "RizaVerurMain.h"
#include "QtWindowFixture.h"
#include "WindowTestSupport.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QTest>
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include <climits>
#include <vector>

namespace {

using namespace kibu::test;

// Every accessibility event Qt sends while it lives, as a screen reader's
// bridge would receive them. Qt sends none unless assistive technology is
// active, which it never is on the headless platform: it is switched on here
// as Qt's own accessibility tests do.
class EventLog {
public:
    EventLog() : Previous_(QAccessible::installUpdateHandler(Record))
    {
        Log().clear();
        Platform()->setActive(true);
    }
    ~EventLog()
    {
        Platform()->setActive(false);
        QAccessible::installUpdateHandler(Previous_);
    }
    EventLog(const EventLog&) = delete;
    EventLog& operator=(const EventLog&) = delete;

    int Count(QAccessible::Event Type, const QObject* Object) const
    {
        int N = 0;
        for (const auto& [T, O] : Log())
            N += T == Type && O == Object;
        return N;
    }

private:
    static QPlatformAccessibility* Platform() { return QGuiApplicationPrivate::platformIntegration()->accessibility(); }
    static std::vector<std::pair<QAccessible::Event, const QObject*>>& Log()
    {
        static std::vector<std::pair<QAccessible::Event, const QObject*>> Events;
        return Events;
    }
    static void Record(QAccessibleEvent* Event) { Log().emplace_back(Event->type(), Event->object()); }

    QAccessible::UpdateHandler Previous_;
};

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
    EventLog Events;
    Form->SetCaption("Zubba Kibu package V1.10");
    EXPECT_EQ(Read(Window, QAccessible::Name), "Zubba Kibu package V1.10");
    EXPECT_EQ(Events.Count(QAccessible::NameChanged, Window), 1);
}

struct DescriptionCase {
    const char* Name;
    std::uint16_t Version;
    std::int32_t DaysOpen;
    kibu::BatchArray Batches;
    const char* Text;
};

const DescriptionCase DescriptionTable[] = {
    {"nothing in any stage", kibu::Version200, 0, {0, 0, 0, 0, 0}, "No fruit"},
    {"every batch in a stage of its own", kibu::Version200, 0, {1, 2, 3, 4, 5},
     "Stage 0: 1 fruit. Stage 1: 2 fruit. Stage 2: 3 fruit. Stage 3: 4 fruit. Stage 4: 5 fruit."},
    {"batches sharing stages", kibu::Version200, 30, {3, 4, 5, 6, 7},
     "Stage 4: 3 fruit. Stage 5: 9 fruit. Stage 6: 13 fruit."},
    {"a negative count", kibu::Version200, 0, {0, 0, -5, 0, 0}, "Stage 2: invalid count -5, not on the gauge."},
    {"a sum wrapped negative", kibu::Version200, 40, {INT_MAX, 1, 0, 0, 0},
     "Stage 6: invalid count -2147483648, not on the gauge."},
    {"a sum wrapped past zero", kibu::Version200, 40, {INT_MAX, INT_MAX, INT_MAX, 0, 0}, "Stage 6: 2147483645 fruit."},
    {"a 1.10 package", kibu::Version110, 30, {0, 0, 0, 0, 42}, "Stage 6: 42 fruit."},
};

// Each new set of totals is described and announced once; the same totals
// again announce nothing.
TEST_F(AccessibilityTest, DescriptionReadsTheStageTotalsAndAnnouncesChanges)
{
    ShowAndActivate();
    for (const DescriptionCase& Case : DescriptionTable) {
        kibu::Package.PackageVersion = Case.Version;
        kibu::Package.DaysOpen = Case.DaysOpen;
        kibu::Package.BatchCounts = Case.Batches;
        EventLog Events;
        Form->DistributeStages();
        EXPECT_EQ(Read(Gauge, QAccessible::Description), Case.Text) << Case.Name;
        EXPECT_EQ(Events.Count(QAccessible::DescriptionChanged, Gauge), 1) << Case.Name;
        EventLog Again;
        Form->DistributeStages();
        EXPECT_EQ(Again.Count(QAccessible::DescriptionChanged, Gauge), 0) << Case.Name;
    }
}

TEST_F(AccessibilityTest, BoundsAreTheDialOnScreen)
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
