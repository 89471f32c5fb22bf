#pragma once
// The two kinds of control the window holds.

#include <QLabel>
#include <QLineEdit>

// Static text drawn on the window's face; presses on it go to the window.
class TLabel : public QLabel {
    Q_OBJECT
public:
    explicit TLabel(QWidget* Parent);
};

// A one-line edit box whose length limit applies to typing only: text set by
// the program is shown whole (QLineEdit::setMaxLength would cut it).
class TEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TEdit(QWidget* Parent);

    void SetMaxLength(int Length);
    int MaxLength() const { return MaxLength_; }
    // Ends any selection at its start, leaving the text unhighlighted.
    void ClearSelection();

    // Entering the box by keyboard or on activation selects its whole text;
    // a click places the caret instead.
    bool AutoSelect = true;

protected:
    void focusInEvent(QFocusEvent* Event) override;

private:
    int MaxLength_ = 0; // 0: no limit
};
