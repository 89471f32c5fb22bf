#include "Controls.h"

#include <QFocusEvent>
#include <QValidator>

namespace {

// Validators judge typing only; setText is never checked against them.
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

} // namespace

TLabel::TLabel(QWidget* Parent) : QLabel(Parent)
{
    setTextFormat(Qt::PlainText);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

TEdit::TEdit(QWidget* Parent) : QLineEdit(Parent) {}

void TEdit::SetMaxLength(int Length)
{
    MaxLength_ = Length;
    setValidator(Length > 0 ? new TTypingLimit(Length, this) : nullptr);
}

void TEdit::focusInEvent(QFocusEvent* Event)
{
    QLineEdit::focusInEvent(Event);
    if (AutoSelect && Event->reason() != Qt::MouseFocusReason && Event->reason() != Qt::PopupFocusReason)
        selectAll();
}

void TEdit::ClearSelection()
{
    const int Start = selectionStart();
    if (Start >= 0)
        setCursorPosition(Start);
}
