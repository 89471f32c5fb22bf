// The main window as Qt shows it: window flags and limits, the labels' fit,
// dragging by the face, the caret and the selection's colours, the file dialog.

#include "QtWindowFixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QListView>
#include <QMessageBox>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {

using namespace kibu::test;
namespace fs = std::filesystem;

// A window created as the program creates it, with a package of its own.
class MainWindowTest : public QtWindowFixture {
protected:
    MainWindowTest() : QtWindowFixture(PackageImage::Valid("2.00").Fields(1234, "0000.00.00", {1, 2, 3, 4, 5})) {}

    // Sends a left press, a move by Travel and a release at Pos, to whatever
    // widget lies there, as the window system would.
    void DragFrom(QPoint Pos, QPoint Travel)
    {
        QWidget* Target = Window->childAt(Pos) != nullptr ? Window->childAt(Pos) : Window;
        const QPoint Local = Target->mapFrom(Window, Pos);
        const QPoint Global = Target->mapToGlobal(Local);
        QMouseEvent Press(QEvent::MouseButtonPress, Local, Global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Target, &Press);
        for (int Step = 1; Step <= 4; ++Step) {
            const QPoint P = Travel * Step / 4;
            QMouseEvent Move(QEvent::MouseMove, Local + P, Global + P, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(Target, &Move);
        }
        QMouseEvent Release(QEvent::MouseButtonRelease, Local + Travel, Global + Travel, Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(Target, &Release);
    }
};

TEST_F(MainWindowTest, WindowAsQtHasIt)
{
    EXPECT_EQ(Window->size(), QSize(352, 326));
    EXPECT_EQ(Window->minimumSize(), QSize(352, 246)) << "360 by 280 less the design's frame";
    EXPECT_EQ(Window->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    const Qt::WindowFlags Flags = Window->windowFlags();
    EXPECT_TRUE(Flags & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(Flags & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(Flags & Qt::WindowSystemMenuHint);
    EXPECT_FALSE(Flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(Flags & Qt::WindowContextHelpButtonHint);
    EXPECT_FALSE(Window->isVisible());
    EXPECT_FALSE(Window->testAttribute(Qt::WA_PaintOnScreen));
    EXPECT_EQ(Window->font().pointSize(), 8);
    EXPECT_EQ(Window->windowTitle(), "Zubba Kibu package");
    EXPECT_EQ(Window->windowIconText(), "Zubba Kibu package") << "the taskbar entry's text";
    const std::vector<TQtFileType> Types = QtFileTypes(Form->OpenDialog1.Filter);
    ASSERT_EQ(Types.size(), 2u);
    EXPECT_EQ(Types[0].Description, "DIVODODA.DAT");
    EXPECT_EQ(Types[0].Patterns, QStringList({"DIVODODA.DAT"}));
    EXPECT_EQ(Types[1].Description, "All files (*.*)");
    EXPECT_EQ(Types[1].Patterns, QStringList({"*"}));
}

TEST_F(MainWindowTest, LabelsShowTheirWholeText)
{
    for (TLabel* Label : {Form->lblKibuSum, Form->lblDayCount}) {
        QLabel* Text = QtLabel(*Label);
        const QFontMetrics Metrics(Text->font());
        const QRect Needed = Metrics.boundingRect(QRect(0, 0, Text->width(), 1000),
                                                  Qt::TextWordWrap | Text->alignment(), Text->text());
        EXPECT_LE(Needed.height(), Text->height()) << Label->Caption();
        EXPECT_LE(Needed.width(), Text->width()) << Label->Caption();
        EXPECT_GT(Needed.height(), Metrics.lineSpacing()) << "two lines, as designed";
        EXPECT_TRUE(Text->alignment() & Qt::AlignRight);
        EXPECT_TRUE(Text->wordWrap());
        EXPECT_TRUE(Text->testAttribute(Qt::WA_TransparentForMouseEvents)) << "a press goes to the face";
    }
    EXPECT_EQ(QtLabel(*Form->lblKibuSum)->buddy(), QtEdit(*Form->edKibuSum));
    EXPECT_EQ(QtLabel(*Form->lblDayCount)->buddy(), QtEdit(*Form->edDayCount));
    QLabel* Days = QtLabel(*Form->Label1);
    EXPECT_EQ(Days->text(), "days");
    EXPECT_GE(Days->width(), QFontMetrics(Days->font()).horizontalAdvance("days"));
    EXPECT_FALSE(Days->wordWrap());
}

TEST_F(MainWindowTest, CountBoxesAreReadOnlyInTheWindowColour)
{
    for (TEdit* Box : {Form->edKibuSum, Form->edDayCount}) {
        EXPECT_TRUE(QtEdit(*Box)->isReadOnly());
        EXPECT_EQ(QtEdit(*Box)->palette().color(QPalette::Base), Window->palette().color(QPalette::Window));
        EXPECT_EQ(QtEdit(*Box)->focusPolicy() & Qt::TabFocus, Qt::TabFocus);
        EXPECT_EQ(QtEdit(*Box)->maxLength(), 32767) << "Qt's own limit would cut the program's text";
    }
    EXPECT_EQ(QtEdit(*Form->edKibuSum)->nextInFocusChain(), QtEdit(*Form->edDayCount));
}

TEST_F(MainWindowTest, OpensCentred)
{
    ShowAndActivate();
    const QRect Screen = Window->screen()->availableGeometry();
    EXPECT_LE(std::abs(Window->frameGeometry().center().x() - Screen.center().x()), 1);
    EXPECT_LE(std::abs(Window->frameGeometry().center().y() - Screen.center().y()), 1);
}

TEST_F(MainWindowTest, FaceDragsTheWindowButBoxesKeepTheirPresses)
{
    ShowAndActivate();
    // Offscreen, the window system offers no move of its own: the window moves itself.
    const QPoint Start = Window->pos();
    DragFrom({176, 143}, {30, 12}); // the gauge
    EXPECT_EQ(Window->pos(), Start + QPoint(30, 12));

    const QPoint AfterGauge = Window->pos();
    DragFrom(QtLabel(*Form->lblDayCount)->geometry().center(), {-20, 5}); // a label
    EXPECT_EQ(Window->pos(), AfterGauge + QPoint(-20, 5));

    const QPoint AfterLabel = Window->pos();
    DragFrom(QtEdit(*Form->edKibuSum)->geometry().center(), {25, 0}); // a box selects instead
    EXPECT_EQ(Window->pos(), AfterLabel);
    EXPECT_TRUE(Form->edKibuSum->Focused());

    // A press without travel past the drag distance is no move.
    DragFrom({176, 60}, {1, 0});
    EXPECT_EQ(Window->pos(), AfterLabel);
}

TEST_F(MainWindowTest, DoubleClickOnTheFaceMaximisesAndRestores)
{
    ShowAndActivate();
    QTest::mouseDClick(Window, Qt::LeftButton, Qt::NoModifier, {176, 143});
    EXPECT_TRUE(Window->isMaximized());
    QTest::mouseDClick(Window, Qt::LeftButton, Qt::NoModifier, {176, 143});
    EXPECT_FALSE(Window->isMaximized());
    QTest::mouseDClick(QtEdit(*Form->edKibuSum), Qt::LeftButton, Qt::NoModifier, {5, 5});
    EXPECT_FALSE(Window->isMaximized());
}

TEST_F(MainWindowTest, KeysReachTheFocusedBoxUnchanged)
{
    ShowAndActivate();
    QLineEdit* Sum = QtEdit(*Form->edKibuSum);
    ASSERT_TRUE(Sum->hasFocus());
    QTest::keyClick(Sum, Qt::Key_End);
    EXPECT_FALSE(Sum->hasSelectedText());
    QTest::keyClick(Sum, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(Sum->selectedText(), "1234");
    EXPECT_EQ(Sum->text(), "1234");
}

// Columns of Image between From and To (exclusive) holding a vertical run of at
// least MinRun dark pixels: a caret, where no glyph stands.
int DarkColumns(const QImage& Image, int From, int To, int MinRun)
{
    int Columns = 0;
    for (int X = From; X < To; ++X) {
        int Run = 0, Longest = 0;
        for (int Y = 0; Y < Image.height(); ++Y) {
            Run = qGray(Image.pixel(X, Y)) < 96 ? Run + 1 : 0;
            Longest = std::max(Longest, Run);
        }
        Columns += Longest >= MinRun ? 1 : 0;
    }
    return Columns;
}

// Pixels of Image in any of Colours.
int PixelsIn(const QImage& Image, const std::vector<QColor>& Colours)
{
    int Count = 0;
    for (int Y = 0; Y < Image.height(); ++Y)
        for (int X = 0; X < Image.width(); ++X)
            for (const QColor& C : Colours)
                Count += (Image.pixel(X, Y) & 0xFFFFFF) == (C.rgb() & 0xFFFFFF) ? 1 : 0;
    return Count;
}

// A press in a read-only box puts the caret there, and the caret shows.
TEST_F(MainWindowTest, ClickInAReadOnlyBoxShowsTheCaret)
{
    ShowAndActivate();
    QLineEdit* Days = QtEdit(*Form->edDayCount);
    ASSERT_EQ(Days->text(), "0");
    // Right of the glyph, inside the frame.
    const QImage Unfocused = Days->grab().toImage();
    const int Inner = Days->width() - 3;
    int TextEnd = 3;
    for (int X = 3; X < Inner; ++X)
        if (DarkColumns(Unfocused, X, X + 1, 1) > 0)
            TextEnd = X + 1;
    ASSERT_GT(TextEnd, 3) << "the glyph is drawn";
    ASSERT_LT(TextEnd, Inner - 4);
    EXPECT_EQ(DarkColumns(Unfocused, TextEnd, Inner, 8), 0) << "no caret without the focus";

    QTest::mouseClick(Days, Qt::LeftButton, Qt::NoModifier, {Days->width() - 6, Days->height() / 2});
    ASSERT_TRUE(Days->hasFocus());
    EXPECT_FALSE(Days->hasSelectedText()) << "a click places the caret, it selects nothing";
    EXPECT_EQ(Days->cursorPosition(), 1);
    EXPECT_EQ(DarkColumns(Days->grab().toImage(), TextEnd, Inner, 8), 1) << "one caret, after the text";

    QTest::keyClick(Days, Qt::Key_Home);
    EXPECT_EQ(DarkColumns(Days->grab().toImage(), TextEnd, Inner, 8), 0) << "the caret moved before the text";
    EXPECT_EQ(Days->text(), "0");
}

// The selection is kept but not drawn while the box has no focus: here while
// another window is active.
TEST_F(MainWindowTest, SelectionShowsOnlyInTheFocusedBox)
{
    ShowAndActivate();
    QLineEdit* Sum = QtEdit(*Form->edKibuSum);
    ASSERT_EQ(Sum->selectedText(), "1234");
    const QPalette System = QApplication::palette(Sum);
    const std::vector<QColor> Highlights{System.color(QPalette::Active, QPalette::Highlight),
                                         System.color(QPalette::Inactive, QPalette::Highlight)};
    EXPECT_GT(PixelsIn(Sum->grab().toImage(), Highlights), 20);

    QWidget Other;
    Other.resize(50, 50);
    Other.show();
    QApplication::setActiveWindow(&Other);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Other));
    EXPECT_EQ(Sum->selectedText(), "1234") << "the selection stays";
    EXPECT_EQ(PixelsIn(Sum->grab().toImage(), Highlights), 0) << "but is not shown";

    QApplication::setActiveWindow(Window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window));
    ASSERT_TRUE(Sum->hasFocus());
    EXPECT_GT(PixelsIn(Sum->grab().toImage(), Highlights), 20) << "shown again with the focus";
}

// Closes the dialog when a script run in it ends, also on a failed assertion,
// so that Execute returns.
struct RejectOnExit {
    QDialog* Box;
    ~RejectOnExit()
    {
        if (Box != nullptr && Box->isVisible())
            Box->reject();
    }
};

// The file dialog as the program shows it: under the first filter only files
// named DIVODODA.DAT are listed, also when the dialog comes back on a file the
// user confirmed and the program rejected.
TEST(OpenDialog, ListsOnlyThePackageFileName)
{
    TempDir Dir;
    for (const char* Name : {"DIVODODA.DAT", "divododa.dat", "DIVODODA.DAT.bak", "other.dat", "README"})
        PackageImage::Valid().WriteTo(Dir / Name);
    for (const char* Candidate : {"DIVODODA.DAT", "other.dat", "README"}) {
        SCOPED_TRACE(Candidate);
        TOpenDialog Dialog;
        Dialog.Filter = "DIVODODA.DAT|DIVODODA.DAT|All files (*.*)|*.*";
        Dialog.Options = ofHideReadOnly | ofPathMustExist | ofFileMustExist | ofEnableSizing | ofDontAddToRecent;
        Dialog.FileName = Utf8(Dir / Candidate);

        QStringList Listed, ListedAll;
        QString NameShown;
        bool Checked = false;
        QTimer::singleShot(0, [&] {
            auto* Box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(Box, nullptr);
            const RejectOnExit Closer{Box};
            auto* List = Box->findChild<QListView*>("listView");
            ASSERT_NE(List, nullptr);
            const auto Names = [&] {
                QStringList Out;
                for (int Row = 0; Row < List->model()->rowCount(List->rootIndex()); ++Row)
                    Out << List->model()->index(Row, 0, List->rootIndex()).data().toString();
                Out.sort();
                return Out;
            };
            EXPECT_TRUE(QTest::qWaitFor([&] { return !Names().isEmpty(); }, 5000));
            QTest::qWait(200); // let late arrivals show, were any let through
            Listed = Names();
            auto* Name = Box->findChild<QLineEdit*>("fileNameEdit");
            ASSERT_NE(Name, nullptr);
            NameShown = Name->text();
            auto* Types = Box->findChild<QComboBox*>("fileTypeCombo");
            ASSERT_NE(Types, nullptr);
            ASSERT_EQ(Types->count(), 2);
            EXPECT_EQ(Types->itemText(0), "DIVODODA.DAT");
            EXPECT_EQ(Types->itemText(1), "All files (*.*)");
            EXPECT_EQ(Types->currentIndex(), 0);
            Types->setCurrentIndex(1);
            EXPECT_TRUE(QTest::qWaitFor([&] { return Names().size() == 5; }, 5000));
            ListedAll = Names();
            Checked = true;
        });
        EXPECT_FALSE(Dialog.Execute());
        ASSERT_TRUE(Checked);
        EXPECT_EQ(Listed.join(' ').toStdString(), "DIVODODA.DAT");
        EXPECT_EQ(ListedAll.join(' ').toStdString(), "DIVODODA.DAT DIVODODA.DAT.bak README divododa.dat other.dat");
        EXPECT_EQ(NameShown.toStdString(), Candidate) << "the candidate's name stands in the name box";
        EXPECT_EQ(Dialog.FileName, Utf8(Dir / Candidate)) << "a cancel leaves the name";
    }
}

// Typing in the name box: a missing file is refused with a message, a folder
// is entered, an existing file is confirmed with its full path.
TEST(OpenDialog, ConfirmsOnlyAnExistingFile)
{
    TempDir Dir;
    fs::create_directories(Dir / "sub");
    PackageImage::Valid().WriteTo(Dir / "sub" / "DIVODODA.DAT");
    TOpenDialog Dialog;
    Dialog.Filter = "DIVODODA.DAT|DIVODODA.DAT|All files (*.*)|*.*";
    Dialog.Options = ofHideReadOnly | ofPathMustExist | ofFileMustExist | ofEnableSizing | ofDontAddToRecent;
    Dialog.FileName = Utf8(Dir / "DIVODODA.DAT");

    QString Refusal;
    QStringList InSub;
    QTimer::singleShot(0, [&] {
        auto* Box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(Box, nullptr);
        const RejectOnExit Closer{Box};
        auto* Name = Box->findChild<QLineEdit*>("fileNameEdit");
        auto* List = Box->findChild<QListView*>("listView");
        ASSERT_TRUE(Name != nullptr && List != nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowActive(Box));
        EXPECT_TRUE(Name->hasFocus()) << "typing goes to the name box";
        // The refusal is a box of its own, over the dialog.
        QTimer::singleShot(0, [&] {
            if (auto* Message = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                Refusal = Message->text();
                Message->accept();
            }
        });
        QTest::keyClick(Name, Qt::Key_Return);
        EXPECT_EQ(QApplication::activeModalWidget(), Box) << "still open after the refusal";

        Name->clear();
        QTest::keyClicks(Name, "sub");
        QTest::keyClick(Name, Qt::Key_Return);
        EXPECT_EQ(Name->text(), "") << "a folder is entered, not confirmed";
        EXPECT_TRUE(QTest::qWaitFor([&] { return List->model()->rowCount(List->rootIndex()) == 1; }, 5000));
        InSub << List->model()->index(0, 0, List->rootIndex()).data().toString();
        QTest::keyClicks(Name, "DIVODODA.DAT");
        QTest::keyClick(Name, Qt::Key_Return);
    });
    EXPECT_TRUE(Dialog.Execute());
    EXPECT_EQ(Refusal.toStdString(), "DIVODODA.DAT\nFile not found.\nCheck the file name and try again.");
    EXPECT_EQ(InSub.join(' ').toStdString(), "DIVODODA.DAT");
    EXPECT_EQ(Dialog.FileName, Utf8(Dir / "sub" / "DIVODODA.DAT"));
}

} // namespace
