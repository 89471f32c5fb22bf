// The main window itself: layout, anchors, boxes, dragging by the face, keys.

#include "Application.h"
#include "PackageState.h"
#include "RizaVerurMain.h"
#include "WindowTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontMetrics>
#include <QListView>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {

using namespace kibu::test;

// A window created as the program creates it, with a package of its own.
class MainWindowTest : public testing::Test {
protected:
    // The package file and the current folder have to be in place before the form is made and
    // shown, because the tests never pass it a path. CreateForm fills the global frmMain, so Form
    // can be copied from it just after that call. The global Package is emptied here and in
    // TearDown, so that no test sees counts left by another.
    void SetUp() override
    {
        kibu::Package = {};
        // These values come back in the tests below: the caption ends in V2.00, the first box
        // reads 1234, and with the zero date the second reads 0.
        PackageImage::Valid("2.00").Fields(1234, "0000.00.00", {1, 2, 3, 4, 5}).WriteTo(Dir / "DIVODODA.DAT");
        Here = std::make_unique<CurrentDir>(Dir.Path());
        Application.CreateForm(frmMain);
        Form = frmMain;
    }
    void TearDown() override
    {
        Application.DestroyMainForm();
        kibu::Package = {};
    }

    // ASSERT_TRUE returns from this helper alone: a window that never turns active marks the test
    // as failed, but the caller runs on.
    void ShowAndActivate()
    {
        Application.ShowMainForm();
        QApplication::setActiveWindow(Form);
        ASSERT_TRUE(QTest::qWaitForWindowActive(Form));
    }

    // Sends a left press, a move by Travel and a release at Pos, to whatever
    // widget lies there, as the window system would.
    void DragFrom(QPoint Pos, QPoint Travel)
    {
        // childAt gives null where the face has no child widget, and the events then go to the
        // form itself.
        QWidget* Target = Form->childAt(Pos) != nullptr ? Form->childAt(Pos) : Form;
        const QPoint Local = Target->mapFrom(Form, Pos);
        // Global is worked out once, before the window starts to move, and each later event adds
        // its travel to it. That keeps the pointer's path on the screen independent of where the
        // window has got to.
        const QPoint Global = Target->mapToGlobal(Local);
        QMouseEvent Press(QEvent::MouseButtonPress, Local, Global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Target, &Press);
        for (int Step = 1; Step <= 4; ++Step) {
            // Multiplying before dividing makes the last step land exactly on Travel. QPoint
            // rounds the quotient, so a travel of (30, 12) passes (8, 3), (15, 6), (23, 9) and
            // (30, 12).
            const QPoint P = Travel * Step / 4;
            QMouseEvent Move(QEvent::MouseMove, Local + P, Global + P, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(Target, &Move);
        }
        QMouseEvent Release(QEvent::MouseButtonRelease, Local + Travel, Global + Travel, Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(Target, &Release);
    }

    TempDir Dir;
    std::unique_ptr<CurrentDir> Here;
    ScriptedDialogs Dialogs;
    TfrmMain* Form = nullptr;
};

// Reads the form between CreateForm and showing, so the caption has no version yet and
// PackageLoaded is still false; both change in LoadsBeforeShowingAndOpensCentred.
TEST_F(MainWindowTest, StartsAsDesigned)
{
    EXPECT_EQ(Form->Caption(), "Zubba Kibu package");
    EXPECT_EQ(Form->size(), QSize(352, 326));
    EXPECT_EQ(Form->minimumSize(), QSize(352, 246));
    EXPECT_EQ(Form->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    const Qt::WindowFlags Flags = Form->windowFlags();
    EXPECT_TRUE(Flags & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(Flags & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(Flags & Qt::WindowSystemMenuHint);
    EXPECT_FALSE(Flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(Flags & Qt::WindowContextHelpButtonHint);
    EXPECT_FALSE(Form->isVisible());
    EXPECT_FALSE(Form->PackageLoaded);
    EXPECT_TRUE(Form->DoubleBuffered());
    EXPECT_TRUE(Form->KeyPreview());
    EXPECT_EQ(Form->font().pointSize(), 8);
    EXPECT_EQ(Form->OpenDialog1.Filter, "DIVODODA.DAT|DIVODODA.DAT|All files (*.*)|*.*");
    EXPECT_EQ(Form->OpenDialog1.FilterIndex, 1);
    // Each pair of text and pattern in Filter becomes one Qt filter with the pattern in brackets.
    // The pattern *.* turns into *, because Qt would take the dot literally and leave out a name
    // without one, such as README.
    EXPECT_EQ(Form->OpenDialog1.QtNameFilters(), QStringList({"DIVODODA.DAT (DIVODODA.DAT)", "All files (*.*) (*)"}));
}

TEST_F(MainWindowTest, LabelsShowTheirWholeText)
{
    for (TLabel* Label : {Form->lblKibuSum, Form->lblDayCount}) {
        const QFontMetrics Metrics(Label->font());
        const QRect Needed = Metrics.boundingRect(QRect(0, 0, Label->width(), 1000),
                                                  Qt::TextWordWrap | Label->alignment(), Label->text());
        EXPECT_LE(Needed.height(), Label->height()) << Label->text().toStdString();
        EXPECT_LE(Needed.width(), Label->width()) << Label->text().toStdString();
        EXPECT_GT(Needed.height(), Metrics.lineSpacing()) << "two lines, as designed";
    }
    EXPECT_EQ(Form->lblKibuSum->text(), "The number of Kibu fruit remaining is");
    EXPECT_EQ(Form->lblDayCount->text(), "The Kibu package has been open for");
    EXPECT_EQ(Form->Label1->text(), "days");
    EXPECT_GE(Form->Label1->width(), QFontMetrics(Form->Label1->font()).horizontalAdvance("days"));
    // QRect's bottom is the last row inside, so a label at 304 with a height of 13 ends at 316.
    EXPECT_LE(Form->Label1->geometry().bottom(), 304 + 13 - 1);
}

// Left-anchored controls keep their left, right-anchored ones their right
// distance, all their bottom distance; none changes size.
TEST_F(MainWindowTest, BottomRowFollowsItsAnchors)
{
    ShowAndActivate(); // a hidden window defers its resize events
    struct Row {
        QWidget* Control;
        QRect Design;
        bool Right;
    };
    // The word's width depends on the font, so the expected rectangle takes it from the label; the
    // other sizes are fixed.
    const int LabelWidth = Form->Label1->width();
    const Row Rows[] = {
        {Form->lblKibuSum, {8, 296, 102, 26}, false}, {Form->edKibuSum, {120, 300, 33, 21}, false},
        {Form->lblDayCount, {158, 296, 107, 26}, true}, {Form->edDayCount, {274, 300, 33, 21}, true},
        {Form->Label1, {312, 304, LabelWidth, 13}, true},
    };
    for (const QSize Size : {QSize(352, 326), QSize(700, 520), QSize(352, 246), QSize(1000, 330)}) {
        Form->resize(Size);
        QApplication::processEvents();
        const int Dx = Size.width() - 352, Dy = Size.height() - 326;
        for (const Row& R : Rows) {
            // At 700 by 520, Dx is 348 and Dy is 194: edDayCount moves from (274, 300) to (622,
            // 494), while edKibuSum keeps its left of 120. At 352 by 246, Dy is -80 and the row
            // moves up.
            const QRect Expected = R.Design.translated(R.Right ? Dx : 0, Dy);
            EXPECT_EQ(R.Control->geometry(), Expected)
                << R.Control->metaObject()->className() << " at " << Size.width() << "x" << Size.height();
        }
    }
}

TEST_F(MainWindowTest, CountBoxesAreReadOnlyInTheWindowColour)
{
    for (TEdit* Box : {Form->edKibuSum, Form->edDayCount}) {
        EXPECT_TRUE(Box->isReadOnly());
        EXPECT_EQ(Box->palette().color(QPalette::Base), Form->Color());
        EXPECT_EQ(Box->MaxLength(), 3);
        EXPECT_EQ(Box->focusPolicy() & Qt::TabFocus, Qt::TabFocus);
    }
    EXPECT_EQ(Form->edKibuSum->nextInFocusChain(), Form->edDayCount);

    // The limit holds for typing; text the program sets is shown whole.
    TEdit* Box = Form->edKibuSum;
    // A read-only box ignores typed characters, so the limit can be tried only after this.
    Box->setReadOnly(false);
    QTest::keyClicks(Box, "12345");
    EXPECT_EQ(Box->text(), "123");
    // The lowest 32-bit count has 11 characters. QLineEdit's built-in maximum length would cut set
    // text as well, so MaxLength has to act on typing alone.
    Box->setText("-2147483648");
    EXPECT_EQ(Box->text(), "-2147483648");
}

TEST_F(MainWindowTest, LoadsBeforeShowingAndOpensCentred)
{
    ShowAndActivate();
    EXPECT_TRUE(Form->PackageLoaded);
    EXPECT_EQ(Form->Caption(), "Zubba Kibu package V2.00");
    EXPECT_EQ(Form->edKibuSum->text(), "1234");
    const QRect Screen = Form->screen()->availableGeometry();
    // Halving an odd width or height rounds, so the centres may lie one pixel apart.
    EXPECT_LE(std::abs(Form->frameGeometry().center().x() - Screen.center().x()), 1);
    EXPECT_LE(std::abs(Form->frameGeometry().center().y() - Screen.center().y()), 1);
    EXPECT_EQ(QApplication::focusWidget(), Form->edKibuSum) << "the first box in tab order has the focus";
    EXPECT_EQ(Form->edKibuSum->selectedText(), "1234") << "entering a box selects its text";
}

TEST_F(MainWindowTest, ResizeClearsSelectionsAndRepaintsEverything)
{
    ShowAndActivate();
    Form->edKibuSum->selectAll();
    Form->edDayCount->setSelection(0, 1);
    // Without a selection to begin with, the checks after the resize would prove nothing.
    ASSERT_TRUE(Form->edKibuSum->hasSelectedText());
    Form->resize(500, 400);
    QApplication::processEvents();
    EXPECT_FALSE(Form->edKibuSum->hasSelectedText());
    EXPECT_FALSE(Form->edDayCount->hasSelectedText());
    EXPECT_EQ(Form->edKibuSum->text(), "1234") << "the text itself stays";
}

TEST_F(MainWindowTest, FaceDragsTheWindowButBoxesKeepTheirPresses)
{
    ShowAndActivate();
    const QPoint Start = Form->pos();
    DragFrom({176, 143}, {30, 12}); // the gauge
    // The four move events of one drag count as one started move.
    EXPECT_EQ(Form->FaceMovesStarted(), 1);
    EXPECT_EQ(Form->pos(), Start + QPoint(30, 12));

    const QPoint AfterGauge = Form->pos();
    DragFrom(Form->lblDayCount->geometry().center(), {-20, 5}); // a label
    EXPECT_EQ(Form->FaceMovesStarted(), 2);
    EXPECT_EQ(Form->pos(), AfterGauge + QPoint(-20, 5));

    const QPoint AfterLabel = Form->pos();
    DragFrom(Form->edKibuSum->geometry().center(), {25, 0}); // a box selects instead
    EXPECT_EQ(Form->FaceMovesStarted(), 2);
    EXPECT_EQ(Form->pos(), AfterLabel);
    EXPECT_TRUE(Form->edKibuSum->hasFocus());

    // A press without travel is no move.
    DragFrom({176, 60}, {1, 0});
    EXPECT_EQ(Form->FaceMovesStarted(), 2);
}

TEST_F(MainWindowTest, DoubleClickOnTheFaceMaximisesAndRestores)
{
    ShowAndActivate();
    QTest::mouseDClick(Form, Qt::LeftButton, Qt::NoModifier, {176, 143});
    EXPECT_TRUE(Form->isMaximized());
    QTest::mouseDClick(Form, Qt::LeftButton, Qt::NoModifier, {176, 143});
    EXPECT_FALSE(Form->isMaximized());
    QTest::mouseDClick(Form->edKibuSum, Qt::LeftButton, Qt::NoModifier, {5, 5});
    EXPECT_FALSE(Form->isMaximized());
}

TEST_F(MainWindowTest, KeysReachTheFocusedBoxUnchanged)
{
    ShowAndActivate();
    ASSERT_TRUE(Form->edKibuSum->hasFocus());
    // Entering the box selected its text, so End has a selection to clear.
    QTest::keyClick(Form->edKibuSum, Qt::Key_End);
    EXPECT_FALSE(Form->edKibuSum->hasSelectedText());
    QTest::keyClick(Form->edKibuSum, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(Form->edKibuSum->selectedText(), "1234");
    QTest::keyClick(Form->edKibuSum, Qt::Key_Tab);
    EXPECT_TRUE(Form->edDayCount->hasFocus());
    EXPECT_EQ(Form->edDayCount->selectedText(), "0");
    QTest::keyClick(Form->edDayCount, Qt::Key_Tab);
    EXPECT_TRUE(Form->edKibuSum->hasFocus());
    EXPECT_EQ(Form->edKibuSum->text(), "1234");
}

// Qt's own dialog, as the program shows it: only DIVODODA.DAT is listed under
// the first filter, and only an existing file can be confirmed.
TEST(OpenDialog, ListsOnlyThePackageFileName)
{
    TempDir Dir;
    // Two of the names differ in case alone, so the five files need a folder on a case-sensitive
    // file system.
    for (const char* Name : {"DIVODODA.DAT", "divododa.dat", "DIVODODA.DAT.bak", "other.dat", "README"})
        PackageImage::Valid().WriteTo(Dir / Name);
    TOpenDialog Dialog;
    Dialog.Filter = "DIVODODA.DAT|DIVODODA.DAT|All files (*.*)|*.*";
    Dialog.FileName = Q(Dir / "DIVODODA.DAT");

    QStringList Listed, ListedAll;
    bool Checked = false;
    // Execute blocks in the dialog's own event loop, so the checks are queued first and run inside
    // that loop once the dialog is open.
    QTimer::singleShot(0, [&] {
        auto* Box = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(Box, nullptr);
        auto* Model = Box->findChild<QFileSystemModel*>();
        ASSERT_NE(Model, nullptr);
        // listView, and fileTypeCombo below, are object names inside Qt's own dialog; a native
        // dialog has no such children.
        auto* List = Box->findChild<QListView*>("listView");
        ASSERT_NE(List, nullptr);
        const auto Names = [&] {
            QStringList Out;
            for (int Row = 0; Row < List->model()->rowCount(List->rootIndex()); ++Row)
                Out << List->model()->index(Row, 0, List->rootIndex()).data().toString();
            Out.sort();
            return Out;
        };
        // QFileSystemModel reads the folder in a background thread, so the first names arrive some
        // time after the dialog opens.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !Names().isEmpty(); }, 5000));
        QTest::qWait(200); // let late arrivals show, were any let through
        Listed = Names();
        EXPECT_EQ(Box->fileMode(), QFileDialog::ExistingFile);
        EXPECT_TRUE(Box->testOption(QFileDialog::DontUseNativeDialog));
        auto* Types = Box->findChild<QComboBox*>("fileTypeCombo");
        ASSERT_NE(Types, nullptr);
        ASSERT_EQ(Types->count(), 2);
        EXPECT_EQ(Types->itemText(0), "DIVODODA.DAT");
        EXPECT_EQ(Types->itemText(1), "All files (*.*)");
        EXPECT_EQ(Types->currentIndex(), 0);
        // The filter is named in its full Qt form, while the combo box shows it without the
        // pattern.
        Box->selectNameFilter("All files (*.*) (*)");
        EXPECT_TRUE(QTest::qWaitFor([&] { return Names().size() == 5; }, 5000));
        ListedAll = Names();
        // Reached only if no ASSERT above has left the lambda, so Checked shows that both lists
        // were really taken.
        Checked = true;
        Box->reject();
    });
    EXPECT_FALSE(Dialog.Execute());
    ASSERT_TRUE(Checked);
    EXPECT_EQ(Listed, QStringList({"DIVODODA.DAT"}));
    EXPECT_EQ(ListedAll, QStringList({"DIVODODA.DAT", "DIVODODA.DAT.bak", "README", "divododa.dat", "other.dat"}));
    EXPECT_EQ(Dialog.FileName, Q(Dir / "DIVODODA.DAT")) << "a cancel leaves the name";
}

} // namespace
