#pragma once
// The Qt backend's windows behind the platform classes. Seen by the Qt backend
// and by tests of it, never by the window code.

#include "Controls.h"
#include "Dialogs.h"
#include "Form.h"
#include "QtCanvas.h"

#include <QAccessible>
#include <QBasicTimer>
#include <QColor>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPoint>
#include <QPointF>
#include <QStringList>
#include <QWidget>

#include <vector>

class QChildEvent;

// The outer frame of the system the window was laid out on: the design's
// 360 by 360 around a 352 by 326 client area. Limits given as outer sizes are
// turned into client sizes with it.
inline constexpr QSize DesignFrame{8, 34};

QColor QtColor(kibu::ColorValue Color);
kibu::ColorValue FromQColor(const QColor& Color);
// The font a TFont names, on this system: the design's sans serif is served by
// Liberation Sans, the nearest Debian ships.
QFont QtFont(const TFont& Font);
QString FromUtf8(const std::string& Text);
std::string ToUtf8(const QString& Text);

class TForm::Impl final : public QWidget {
public:
    explicit Impl(TForm& Owner);

    TForm& Owner;
    TQtCanvas Canvas;
    // Left presses on the face that became a move of the window (tests read it).
    int FaceMovesStarted = 0;

    void ApplyColor();
    void ApplyFont();
    void ApplyWindowFlags();
    void ApplyConstraints();
    // Orders the edit boxes' tab chain by their TabOrder.
    void ApplyTabOrder();

protected:
    void resizeEvent(QResizeEvent* Event) override;
    void paintEvent(QPaintEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void mouseDoubleClickEvent(QMouseEvent* Event) override;
    void childEvent(QChildEvent* Event) override;
    bool event(QEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    bool IsCaptionPoint(QPoint GlobalPos);

    enum class Drag { None, Pending, Manual };
    Drag Drag_ = Drag::None;
    QPoint DragStartGlobal_;
    QPoint DragStartWindow_;
};

class TLabel::Impl final : public QLabel {
public:
    explicit Impl(TForm& Owner);
};

// A widget over the part of the face the window paints, for assistive
// technology alone: it paints nothing, presses pass through it to the face, and
// it takes no focus.
class TPictureArea::Impl final : public QWidget {
public:
    Impl(TPictureArea& Owner, TForm& Form);
    TPictureArea& Owner;

    // Tells assistive technology of a new name (NameChanged) or description (DescriptionChanged).
    void Announce(QAccessible::Event Type);
};

class TEdit::Impl final : public QLineEdit {
public:
    explicit Impl(TEdit& Owner, TForm& Form);
    TEdit& Owner;

    // The box's colour, and the selection's: drawn only while the box has the focus.
    void ApplyColors();

protected:
    void focusInEvent(QFocusEvent* Event) override;
    void focusOutEvent(QFocusEvent* Event) override;
    void paintEvent(QPaintEvent* Event) override;
    void timerEvent(QTimerEvent* Event) override;

private:
    // Shows the caret at once and starts its blinking over.
    void RestartCaret();

    bool Focused_ = false;
    bool CaretOn_ = false;
    QBasicTimer CaretTimer_;
};

// The Qt widgets of the platform's windows, for tests and the benchmarks.
inline QWidget* QtWidget(TForm& Form) { return &Form.Backend(); }
inline QLabel* QtLabel(TLabel& Label) { return &Label.Backend(); }
inline QLineEdit* QtEdit(TEdit& Edit) { return &Edit.Backend(); }
inline QWidget* QtPictureArea(TPictureArea& Area) { return &Area.Backend(); }

// Makes the form read as a window and a picture area as a chart to assistive
// technology; Qt reads both as plain widgets otherwise (QtAccessibility.cpp).
void InstallAccessibleRoles();

// A line of the file dialog's type list: "*.*" in the filter is "*" here,
// every file whether its name has a dot or not.
struct TQtFileType {
    QString Description;
    QStringList Patterns;
};
std::vector<TQtFileType> QtFileTypes(const std::string& Filter);

// Under X11 (QtX11.cpp): the ICCCM icon name (WM_ICON_NAME) of the window's
// icon text, which Qt leaves unset.
void SetX11IconName(QWidget& Window);
// Asks the window manager for the window menu at Local (the window's own
// pixels), as a right-click on the caption does; false where it offers none.
bool ShowX11WindowMenu(QWidget& Window, QPointF Local, int DeviceId);

// The file-open dialog (QtOpenDialog.cpp).
bool QtExecuteOpenDialog(TOpenDialog& Dialog);
