// The roles assistive technology reads the backend's widgets by. Qt reads a
// widget class of ours as a plain client area, which a screen reader shows as
// a filler: the window would not read as a window, nor the gauge as a chart.
// The edit boxes have an accessible of our own: the stock one of QLineEdit
// loops for good in Qt 6.4 when asked for the word at the end of the text.

#include "QtBackend.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QVariant>

#include <algorithm>
#include <vector>


namespace {

// The window: named by its caption, described by what its picture areas show,
// so that a screen reader tells the state as the window appears.
class TAccessibleWindow final : public QAccessibleWidget {
public:
    explicit TAccessibleWindow(TQtForm* Window) : QAccessibleWidget(Window, QAccessible::Window), Window_(*Window) {}

    QString text(QAccessible::Text Kind) const override
    {
        if (Kind == QAccessible::Description)
            return FromUtf8(AccessibleDescription(Window_.Owner));
        return QAccessibleWidget::text(Kind);
    }

private:
    TQtForm& Window_;
};

// A picture area: a chart, named and described by the platform object.
class TAccessiblePicture final : public QAccessibleWidget {
public:
    explicit TAccessiblePicture(TQtPictureArea* Area) : QAccessibleWidget(Area, QAccessible::Chart), Area_(*Area)
    {
    }

    QString text(QAccessible::Text Kind) const override
    {
        switch (Kind) {
        case QAccessible::Name: return FromUtf8(Area_.Owner.Name());
        case QAccessible::Description: return FromUtf8(Area_.Owner.Description());
        default: return QAccessibleWidget::text(Kind);
        }
    }

private:
    TQtPictureArea& Area_;
};

bool IsWordCharacter(QChar C)
{
    return C.isLetterOrNumber() || C == u'_';
}

bool EndsSentence(QChar C)
{
    return C == u'.' || C == u'!' || C == u'?';
}

// Where the pieces of Text of one kind start, in order, with 0 first and the
// length last. A word runs to the next word's start (the spaces after it are
// its own); a sentence to the next sentence's; a one-line box has one line
// and one paragraph.
std::vector<int> PieceStarts(const QString& Text, QAccessible::TextBoundaryType Kind)
{
    const int Length = static_cast<int>(Text.size());
    std::vector<int> Starts{0};
    for (int I = 1; I < Length; ++I) {
        bool Start = false;
        switch (Kind) {
        case QAccessible::CharBoundary:
            Start = !(Text[I].isLowSurrogate() && Text[I - 1].isHighSurrogate());
            break;
        case QAccessible::WordBoundary: Start = IsWordCharacter(Text[I]) && !IsWordCharacter(Text[I - 1]); break;
        case QAccessible::SentenceBoundary:
            Start = !Text[I].isSpace() && Text[I - 1].isSpace() && I >= 2 && EndsSentence(Text[I - 2]);
            break;
        default: break;
        }
        if (Start)
            Starts.push_back(I);
    }
    if (Length > 0)
        Starts.push_back(Length);
    return Starts;
}

// The piece of Text at Offset (Shift 0), the one before it (-1) or after it (+1),
// with its bounds; an empty text and no bounds where there is none. At the end
// of the text, the piece at it is the last one, except a character.
QString PieceNear(const QString& Text, int Offset, QAccessible::TextBoundaryType Kind, int Shift, int* Start, int* End)
{
    *Start = *End = -1;
    const int Length = static_cast<int>(Text.size());
    if (Offset == -1)
        Offset = Length;
    if (Offset < 0 || Offset > Length)
        return {};
    if (Kind == QAccessible::NoBoundary) {
        if (Shift != 0)
            return {};
        *Start = 0;
        *End = Length;
        return Text;
    }
    const std::vector<int> Starts = PieceStarts(Text, Kind);
    const int Pieces = static_cast<int>(Starts.size()) - 1;
    // The piece that holds Offset: the last whose start is not past it.
    int At = 0;
    while (At + 1 < Pieces && Starts[static_cast<std::size_t>(At + 1)] <= Offset)
        ++At;
    if (Offset == Length && Kind == QAccessible::CharBoundary)
        At = Pieces;
    const int Piece = At + Shift;
    if (Piece < 0 || Piece >= Pieces) {
        *Start = *End = Offset;
        return {};
    }
    *Start = Starts[static_cast<std::size_t>(Piece)];
    *End = Starts[static_cast<std::size_t>(Piece + 1)];
    return Text.mid(*Start, *End - *Start);
}

// An edit box: editable text, read-only when the box is, named by its labels.
class TAccessibleEdit final : public QAccessibleWidget,
                              public QAccessibleTextInterface,
                              public QAccessibleEditableTextInterface {
public:
    explicit TAccessibleEdit(TQtEdit* Box) : QAccessibleWidget(Box, QAccessible::EditableText), Box_(*Box) {}

    void* interface_cast(QAccessible::InterfaceType Type) override
    {
        if (Type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        if (Type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface*>(this);
        return QAccessibleWidget::interface_cast(Type);
    }

    QString text(QAccessible::Text Kind) const override
    {
        switch (Kind) {
        case QAccessible::Name: return FromUtf8(AccessibleName(Box_.Owner));
        case QAccessible::Value: return Box_.text();
        default: return QAccessibleWidget::text(Kind);
        }
    }

    // Screen readers take a box's label relation before its name, and Qt's
    // bridge hands them one label only: the name, which has all of them, is
    // what they read.
    QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(QAccessible::Relation Match) const override
    {
        QList<QPair<QAccessibleInterface*, QAccessible::Relation>> Found;
        for (const auto& Relation : QAccessibleWidget::relations(Match))
            if (!(Relation.second & QAccessible::Label))
                Found.append(Relation);
        return Found;
    }

    void setText(QAccessible::Text Kind, const QString& Text) override
    {
        if (Kind == QAccessible::Value && !Box_.isReadOnly())
            Box_.setText(Text);
        else
            QAccessibleWidget::setText(Kind, Text);
    }

    QAccessible::State state() const override
    {
        QAccessible::State State = QAccessibleWidget::state();
        State.readOnly = Box_.isReadOnly();
        State.editable = !Box_.isReadOnly();
        State.selectableText = true;
        return State;
    }

    // Text.
    void selection(int Index, int* Start, int* End) const override
    {
        *Start = *End = 0;
        if (Index != 0 || !Box_.hasSelectedText())
            return;
        *Start = Box_.selectionStart();
        *End = Box_.selectionEnd();
    }
    int selectionCount() const override { return Box_.hasSelectedText() ? 1 : 0; }
    void addSelection(int Start, int End) override { setSelection(0, Start, End); }
    void removeSelection(int Index) override
    {
        if (Index == 0)
            Box_.deselect();
    }
    void setSelection(int Index, int Start, int End) override
    {
        if (Index != 0)
            return;
        const int Length = characterCount();
        Start = std::clamp(Start, 0, Length);
        End = std::clamp(End, 0, Length);
        Box_.setSelection(Start, End - Start);
    }
    int cursorPosition() const override { return Box_.cursorPosition(); }
    void setCursorPosition(int Position) override { Box_.setCursorPosition(Position); }
    QString text(int Start, int End) const override
    {
        const QString All = Box_.text();
        if (End == -1)
            End = static_cast<int>(All.size());
        if (Start < 0 || End < Start)
            return {};
        return All.mid(Start, End - Start);
    }
    QString textBeforeOffset(int Offset, QAccessible::TextBoundaryType Kind, int* Start, int* End) const override
    {
        return PieceNear(Box_.text(), Offset, Kind, -1, Start, End);
    }
    QString textAfterOffset(int Offset, QAccessible::TextBoundaryType Kind, int* Start, int* End) const override
    {
        return PieceNear(Box_.text(), Offset, Kind, +1, Start, End);
    }
    QString textAtOffset(int Offset, QAccessible::TextBoundaryType Kind, int* Start, int* End) const override
    {
        return PieceNear(Box_.text(), Offset, Kind, 0, Start, End);
    }
    int characterCount() const override { return static_cast<int>(Box_.text().size()); }
    QRect characterRect(int Offset) const override
    {
        const QString All = Box_.text();
        if (Offset < 0 || Offset >= All.size())
            return {};
        // Measured from the caret, whose place already counts the box's scrolling.
        const QFontMetrics Metrics = Box_.fontMetrics();
        const QRect Caret = Box_.inputMethodQuery(Qt::ImCursorRectangle).toRect();
        const int CaretX = Caret.left() + Caret.width() / 2;
        const int X = CaretX + Metrics.horizontalAdvance(All.left(Offset)) -
                      Metrics.horizontalAdvance(All.left(Box_.cursorPosition()));
        const QRect Local(X, Caret.top(), Metrics.horizontalAdvance(All.mid(Offset, 1)), Caret.height());
        return QRect(Box_.mapToGlobal(Local.topLeft()), Local.size());
    }
    int offsetAtPoint(const QPoint& Point) const override
    {
        const QPoint Local = Box_.mapFromGlobal(Point);
        return Box_.rect().contains(Local) ? Box_.cursorPositionAt(Local) : -1;
    }
    void scrollToSubstring(int Start, int) override { Box_.setCursorPosition(Start); }
    QString attributes(int Offset, int* Start, int* End) const override
    {
        *Start = 0;
        *End = characterCount();
        (void)Offset;
        return {};
    }

    // Editable text: nothing to do in a read-only box.
    void deleteText(int Start, int End) override
    {
        if (Box_.isReadOnly())
            return;
        QString All = Box_.text();
        All.remove(Start, End - Start);
        Box_.setText(All);
    }
    void insertText(int Offset, const QString& Text) override
    {
        if (Box_.isReadOnly())
            return;
        QString All = Box_.text();
        All.insert(Offset, Text);
        Box_.setText(All);
    }
    void replaceText(int Start, int End, const QString& Text) override
    {
        if (Box_.isReadOnly())
            return;
        QString All = Box_.text();
        All.replace(Start, End - Start, Text);
        Box_.setText(All);
    }

private:
    TQtEdit& Box_;
};

QAccessibleInterface* AccessibleRole(const QString&, QObject* Object)
{
    if (auto* Window = dynamic_cast<TQtForm*>(Object))
        return new TAccessibleWindow(Window);
    if (auto* Area = dynamic_cast<TQtPictureArea*>(Object))
        return new TAccessiblePicture(Area);
    if (auto* Box = dynamic_cast<TQtEdit*>(Object))
        return new TAccessibleEdit(Box);
    return nullptr;
}

} // namespace

void InstallAccessibleRoles()
{
    // Qt keeps each factory once, however often it is installed.
    QAccessible::installFactory(AccessibleRole);
}
