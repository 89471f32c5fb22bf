// The controls' windows: a label over a QLabel, an edit box over a QLineEdit,
// a picture area over a bare QWidget.

#include "QtBackend.h"

#include <QAccessible>
#include <QApplication>
#include <QFocusEvent>
#include <QPainter>
#include <QStyleHints>
#include <QValidator>

namespace {

// Validators judge typing only; setText is never checked against them, so
// text set by the program is shown whole (QLineEdit::setMaxLength would cut it).
class TTypingLimit final : public QValidator {
public:
    TTypingLimit(int Length, QObject* Parent) : QValidator(Parent), Length_(Length) {}

    State validate(QString& Input, int&) const override
    {
        return Input.size() <= Length_ ? Acceptable : Invalid;
    }

private:
    int Length_;
};

Qt::Alignment QtAlignment(TAlignment Alignment)
{
    return (Alignment == taRightJustify ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop;
}

QWidget* FaceOf(TControl& Control)
{
    return QtWidget(Control.Owner());
}

void PlaceWidget(QWidget& Widget, const TRect& B)
{
    Widget.setGeometry(B.Left, B.Top, B.Width(), B.Height());
}

} // namespace

TQtLabel::TQtLabel(TLabel& Label) : QLabel(FaceOf(Label)), Owner(Label)
{
    setTextFormat(Qt::PlainText);
    // Presses go to the window's face beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    show();
}

void TQtLabel::ApplyBounds()
{
    PlaceWidget(*this, Owner.Bounds());
}

void TQtLabel::ApplyText()
{
    setText(FromUtf8(Owner.Caption()));
    setAlignment(QtAlignment(Owner.Alignment()));
    setWordWrap(Owner.WordWrap() && !Owner.AutoSize());
    if (auto* Target = dynamic_cast<TEdit*>(Owner.FocusControl()))
        setBuddy(QtEdit(*Target));
}

TSize TQtLabel::TextSize() const
{
    const QSize Text = sizeHint();
    return {Text.width(), Text.height()};
}

TQtPictureArea::TQtPictureArea(TPictureArea& Area) : QWidget(FaceOf(Area)), Owner(Area)
{
    // The window paints the picture beneath; a press is a press on the face.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    show();
}

void TQtPictureArea::ApplyBounds()
{
    PlaceWidget(*this, Owner.Bounds());
}

void TQtPictureArea::NameChanged()
{
    Announce(QAccessible::NameChanged);
}

void TQtPictureArea::DescriptionChanged()
{
    Announce(QAccessible::DescriptionChanged);
}

void TQtPictureArea::Announce(QAccessible::Event Type)
{
    // The accessible interface reads the texts from Owner; Qt's own accessible
    // name and description are left unset, so each change is told once.
    QAccessibleEvent Event(this, Type);
    QAccessible::updateAccessibility(&Event);
}

TQtEdit::TQtEdit(TEdit& Edit) : QLineEdit(FaceOf(Edit)), Owner(Edit)
{
    // Every move of the caret, by key or press, shows it at once.
    connect(this, &QLineEdit::cursorPositionChanged, this, [this] { RestartCaret(); });
    connect(this, &QLineEdit::selectionChanged, this, [this] { RestartCaret(); });
    show();
}

void TQtEdit::ApplyBounds()
{
    PlaceWidget(*this, Owner.Bounds());
}

void TQtEdit::ApplyFont()
{
    // A child widget takes its window's font from Qt itself.
}

void TQtEdit::ApplyColor()
{
    QPalette Colors = palette();
    Colors.setColor(QPalette::Base, QtColor(ColorToRGB(Owner.Color())));
    const QPalette System = QApplication::palette(this);
    for (const auto Group : {QPalette::Active, QPalette::Inactive}) {
        Colors.setColor(Group, QPalette::Highlight,
                        Focused_ ? System.color(Group, QPalette::Highlight) : Colors.color(Group, QPalette::Base));
        Colors.setColor(Group, QPalette::HighlightedText,
                        Focused_ ? System.color(Group, QPalette::HighlightedText) : Colors.color(Group, QPalette::Text));
    }
    setPalette(Colors);
}

void TQtEdit::ApplyReadOnly()
{
    setReadOnly(Owner.ReadOnly());
}

void TQtEdit::ApplyMaxLength()
{
    const int Length = Owner.MaxLength();
    setValidator(Length > 0 ? new TTypingLimit(Length, this) : nullptr);
}

std::string TQtEdit::Text() const
{
    return ToUtf8(text());
}

void TQtEdit::SetText(const std::string& Text)
{
    setText(FromUtf8(Text));
}

std::int32_t TQtEdit::SelStart() const
{
    return hasSelectedText() ? selectionStart() : cursorPosition();
}

std::int32_t TQtEdit::SelLength() const
{
    return hasSelectedText() ? static_cast<std::int32_t>(selectedText().size()) : 0;
}

void TQtEdit::SetSelection(std::int32_t Start, std::int32_t Length)
{
    if (Length == 0)
        setCursorPosition(Start);
    else
        setSelection(Start, Length);
}

bool TQtEdit::Focused() const
{
    return hasFocus();
}

void TQtEdit::SetFocus()
{
    setFocus(Qt::OtherFocusReason);
}

void TQtEdit::focusInEvent(QFocusEvent* Event)
{
    Focused_ = true;
    ApplyColor();
    QLineEdit::focusInEvent(Event);
    // Entering by keyboard or on activation selects all; a click places the caret.
    if (Owner.AutoSelect() && Event->reason() != Qt::MouseFocusReason && Event->reason() != Qt::PopupFocusReason)
        selectAll();
    RestartCaret();
}

void TQtEdit::focusOutEvent(QFocusEvent* Event)
{
    // Also when the window turns inactive: the selection stays, unseen.
    Focused_ = false;
    ApplyColor();
    CaretTimer_.stop();
    CaretOn_ = false;
    QLineEdit::focusOutEvent(Event);
}

void TQtEdit::RestartCaret()
{
    CaretOn_ = true;
    const int FlashTime = QGuiApplication::styleHints()->cursorFlashTime();
    if (Focused_ && FlashTime >= 2)
        CaretTimer_.start(FlashTime / 2, this);
    else
        CaretTimer_.stop();
    update();
}

void TQtEdit::timerEvent(QTimerEvent* Event)
{
    if (Event->timerId() != CaretTimer_.timerId()) {
        QLineEdit::timerEvent(Event);
        return;
    }
    CaretOn_ = !CaretOn_;
    update();
}

void TQtEdit::paintEvent(QPaintEvent* Event)
{
    QLineEdit::paintEvent(Event);
    // A read-only QLineEdit draws no caret; a read-only edit box has one all the same.
    if (!isReadOnly() || !Focused_ || !CaretOn_ || hasSelectedText())
        return;
    // Qt's caret rectangle reserves room either side of the caret, centred on it.
    const QRect Room = cursorRect();
    const int X = Room.left() + Room.width() / 2;
    QPainter Painter(this);
    Painter.fillRect(QRect(X, Room.top(), 1, Room.height()), palette().color(QPalette::Text));
}
