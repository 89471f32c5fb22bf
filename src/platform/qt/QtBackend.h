#pragma once
// The Qt backend: the platform's windows over Qt Widgets. Seen by the Qt
// backend and by tests of it, never by the window code.

#include "Backend.h"
#include "Controls.h"
#include "Dialogs.h"
#include "Form.h"
#include "QtCanvas.h"
#include "QtRender.h"

#include <QAccessible>
#include <QBasicTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPoint>
#include <QPointF>
#include <QStringList>
#include <QWidget>

#include <vector>

class QChildEvent;

class TQtForm final : public QWidget, public backend::FormPeer {
public:
    explicit TQtForm(TForm& Owner);

    TForm& Owner;

    void ApplyCaption() override;
    void ApplyColor() override;
    void ApplyFont() override;
    void ApplyBorderIcons() override;
    void ApplyConstraints() override;
    void ApplyDoubleBuffered() override;
    void ApplyTabOrder(const std::vector<TEdit*>& Ordered) override;
    TSize ClientSize() const override;
    void SetClientSize(std::int32_t Width, std::int32_t Height) override;
    bool Visible() const override;
    void Invalidate() override;
    void CentreOnDesktop() override;
    void Show() override;
    void DescriptionChanged() override;

protected:
    void resizeEvent(QResizeEvent* Event) override;
    void paintEvent(QPaintEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void mouseDoubleClickEvent(QMouseEvent* Event) override;
    void closeEvent(QCloseEvent* Event) override;
    void childEvent(QChildEvent* Event) override;
    bool event(QEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    bool IsCaptionPoint(QPoint GlobalPos);

    TQtCanvas Canvas_;
    bool Centred_ = false; // placed in the desktop's middle before showing
    enum class Drag { None, Pending, Manual };
    Drag Drag_ = Drag::None;
    QPoint DragStartGlobal_;
    QPoint DragStartWindow_;
};

class TQtLabel final : public QLabel, public backend::LabelPeer {
public:
    explicit TQtLabel(TLabel& Owner);
    TLabel& Owner;

    void ApplyBounds() override;
    void ApplyText() override;
    TSize TextSize() const override;
};

class TQtEdit final : public QLineEdit, public backend::EditPeer {
public:
    explicit TQtEdit(TEdit& Owner);
    TEdit& Owner;

    void ApplyBounds() override;
    void ApplyFont() override;
    void ApplyColor() override;
    void ApplyReadOnly() override;
    void ApplyMaxLength() override;
    std::string Text() const override;
    void SetText(const std::string& Text) override;
    std::int32_t SelStart() const override;
    std::int32_t SelLength() const override;
    void SetSelection(std::int32_t Start, std::int32_t Length) override;
    bool Focused() const override;
    void SetFocus() override;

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

// A widget over the part of the face the window paints, for assistive
// technology alone: it paints nothing, presses pass through it to the face, and
// it takes no focus.
class TQtPictureArea final : public QWidget, public backend::PictureAreaPeer {
public:
    explicit TQtPictureArea(TPictureArea& Owner);
    TPictureArea& Owner;

    void ApplyBounds() override;
    void NameChanged() override;
    void DescriptionChanged() override;

private:
    void Announce(QAccessible::Event Type);
};

// The Qt widgets of the platform's windows, for tests and the benchmarks.
inline TQtForm* QtWidget(TForm& Form) { return &static_cast<TQtForm&>(Form.Peer()); }
inline QLabel* QtLabel(TLabel& Label) { return &static_cast<TQtLabel&>(Label.Peer()); }
inline QLineEdit* QtEdit(TEdit& Edit) { return &static_cast<TQtEdit&>(Edit.Peer()); }
inline QWidget* QtPictureArea(TPictureArea& Area) { return &static_cast<TQtPictureArea&>(Area.Peer()); }

// Makes the form read as a window and a picture area as a chart to assistive
// technology; Qt reads both as plain widgets otherwise (QtAccessibility.cpp).
void InstallAccessibleRoles();
// The session bus screen readers reach the window through is the one that
// runs, if any; none is started (QtSessionBus.cpp). Before the application
// object: no bus but one named or the user session's; after it, and before
// any window, the one launched earlier for the display, found over Qt's own
// connection to it.
void StartNoSessionBus();
void JoinDisplaysSessionBus();
// Qt makes the user's runtime folder where XDG_RUNTIME_DIR names one that is
// not there, and where none is named or it is not a private folder of the
// user's, makes one in the temporary folder and leaves it behind: true then,
// and a name of a folder that is not there is dropped.
bool QtWouldMakeRuntimeFolder();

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

// The title windows show as their icon text, as the application was given it.
const QString& QtApplicationTitle();
// Hands the application palette's colours in as the system's.
void HandInQtColors();

// The file-open dialog and the message box (QtDialogs.cpp, QtOpenDialog.cpp).
TUserDialogs& QtDialogs();
bool QtExecuteOpenDialog(TOpenDialog& Dialog);
