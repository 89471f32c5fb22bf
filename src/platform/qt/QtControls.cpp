// TLabel over a QLabel, TEdit over a QLineEdit, TPictureArea over a bare QWidget.

#include "Controls.h"
#include "Form.h"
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
    switch (Alignment) {
    case taRightJustify: return Qt::AlignRight | Qt::AlignTop;
    case taCenter: return Qt::AlignHCenter | Qt::AlignTop;
    default: return Qt::AlignLeft | Qt::AlignTop;
    }
}

} // namespace

TLabel::Impl::Impl(TForm& Owner) : QLabel(&Owner.Backend())
{
    setTextFormat(Qt::PlainText);
    // Presses go to the window's face beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    show();
}

TLabel::TLabel(TForm* Owner) : TControl(Owner), Impl_(std::make_unique<Impl>(*Owner)) {}

TLabel::~TLabel() = default;

void TLabel::ApplyBounds()
{
    Impl_->setGeometry(Bounds().Left, Bounds().Top, Bounds().Width, Bounds().Height);
}

void TLabel::ParentChanged()
{
    Changed();
}

void TLabel::Changed()
{
    Impl_->setText(FromUtf8(Caption_));
    Impl_->setAlignment(QtAlignment(Alignment_));
    Impl_->setWordWrap(WordWrap_ && !AutoSize_);
    if (auto* Box = dynamic_cast<TEdit*>(FocusControl_))
        Impl_->setBuddy(QtEdit(*Box));
    if (AutoSize_) {
        const TBounds B = Bounds();
        const QSize Text = Impl_->sizeHint();
        if (Text.width() != B.Width || Text.height() != B.Height)
            SetBounds(B.Left, B.Top, Text.width(), Text.height());
    }
}

TPictureArea::Impl::Impl(TPictureArea& Area, TForm& Form) : QWidget(&Form.Backend()), Owner(Area)
{
    // The window paints the picture beneath; a press is a press on the face.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    show();
}

void TPictureArea::Impl::Announce(QAccessible::Event Type)
{
    // The accessible interface reads the texts from Owner; Qt's own accessible
    // name and description are left unset, so each change is told once.
    QAccessibleEvent Event(this, Type);
    QAccessible::updateAccessibility(&Event);
}

TPictureArea::TPictureArea(TForm* Owner) : TControl(Owner), Impl_(std::make_unique<Impl>(*this, *Owner)) {}

TPictureArea::~TPictureArea() = default;

void TPictureArea::ApplyBounds()
{
    Impl_->setGeometry(Bounds().Left, Bounds().Top, Bounds().Width, Bounds().Height);
}

void TPictureArea::NameChanged()
{
    Impl_->Announce(QAccessible::NameChanged);
}

void TPictureArea::DescriptionChanged()
{
    Impl_->Announce(QAccessible::DescriptionChanged);
}

TEdit::Impl::Impl(TEdit& Box, TForm& Form) : QLineEdit(&Form.Backend()), Owner(Box)
{
    // Every move of the caret, by key or press, shows it at once.
    connect(this, &QLineEdit::cursorPositionChanged, this, [this] { RestartCaret(); });
    connect(this, &QLineEdit::selectionChanged, this, [this] { RestartCaret(); });
    show();
}

void TEdit::Impl::ApplyColors()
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

void TEdit::Impl::focusInEvent(QFocusEvent* Event)
{
    Focused_ = true;
    ApplyColors();
    QLineEdit::focusInEvent(Event);
    // Entering by keyboard or on activation selects all; a click places the caret.
    if (Owner.AutoSelect() && Event->reason() != Qt::MouseFocusReason && Event->reason() != Qt::PopupFocusReason)
        selectAll();
    RestartCaret();
}

void TEdit::Impl::focusOutEvent(QFocusEvent* Event)
{
    // Also when the window turns inactive: the selection stays, unseen.
    Focused_ = false;
    ApplyColors();
    CaretTimer_.stop();
    CaretOn_ = false;
    QLineEdit::focusOutEvent(Event);
}

void TEdit::Impl::RestartCaret()
{
    CaretOn_ = true;
    const int FlashTime = QGuiApplication::styleHints()->cursorFlashTime();
    if (Focused_ && FlashTime >= 2)
        CaretTimer_.start(FlashTime / 2, this);
    else
        CaretTimer_.stop();
    update();
}

void TEdit::Impl::timerEvent(QTimerEvent* Event)
{
    if (Event->timerId() != CaretTimer_.timerId()) {
        QLineEdit::timerEvent(Event);
        return;
    }
    CaretOn_ = !CaretOn_;
    update();
}

void TEdit::Impl::paintEvent(QPaintEvent* Event)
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

TEdit::TEdit(TForm* Owner) : TControl(Owner), Impl_(std::make_unique<Impl>(*this, *Owner)) {}

TEdit::~TEdit() = default;

void TEdit::ApplyBounds()
{
    Impl_->setGeometry(Bounds().Left, Bounds().Top, Bounds().Width, Bounds().Height);
}

void TEdit::ParentChanged()
{
    SetColor(Color_);
}

std::string TEdit::Text() const
{
    return ToUtf8(Impl_->text());
}

void TEdit::SetText(const std::string& Text)
{
    Impl_->setText(FromUtf8(Text));
}

void TEdit::SetReadOnly(bool On)
{
    ReadOnly_ = On;
    Impl_->setReadOnly(On);
}

void TEdit::SetMaxLength(std::int32_t Length)
{
    MaxLength_ = Length;
    Impl_->setValidator(Length > 0 ? new TTypingLimit(Length, Impl_.get()) : nullptr);
}

void TEdit::SetColor(TColor Color)
{
    Color_ = Color;
    Impl_->ApplyColors();
}

void TEdit::SetTabOrder(std::int32_t Order)
{
    TabOrder_ = Order;
    Owner().Backend().ApplyTabOrder();
}

std::int32_t TEdit::SelStart() const
{
    return Impl_->hasSelectedText() ? Impl_->selectionStart() : Impl_->cursorPosition();
}

std::int32_t TEdit::SelLength() const
{
    return Impl_->hasSelectedText() ? static_cast<std::int32_t>(Impl_->selectedText().size()) : 0;
}

void TEdit::SetSelLength(std::int32_t Length)
{
    const int Start = SelStart();
    if (Length <= 0)
        Impl_->setCursorPosition(Start);
    else
        Impl_->setSelection(Start, Length);
}

bool TEdit::Focused() const
{
    return Impl_->hasFocus();
}

void TEdit::SetFocus()
{
    Impl_->setFocus(Qt::OtherFocusReason);
}
