// The form's window over a QWidget: events to the form, properties to Qt's settings.

#include "QtBackend.h"

#include <QAccessible>
#include <QChildEvent>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QStyleHints>
#include <QWindow>

#include <algorithm>

namespace {

// Windows' virtual-key code of a Qt key, for the keys a handler may look at; 0 for others.
std::uint16_t VirtualKey(int Key)
{
    if ((Key >= Qt::Key_0 && Key <= Qt::Key_9) || (Key >= Qt::Key_A && Key <= Qt::Key_Z) || Key == Qt::Key_Space)
        return static_cast<std::uint16_t>(Key); // the same codes
    if (Key >= Qt::Key_F1 && Key <= Qt::Key_F24)
        return static_cast<std::uint16_t>(0x70 + (Key - Qt::Key_F1));
    switch (Key) {
    case Qt::Key_Backspace: return 0x08;
    case Qt::Key_Tab: case Qt::Key_Backtab: return 0x09;
    case Qt::Key_Return: case Qt::Key_Enter: return 0x0D;
    case Qt::Key_Shift: return 0x10;
    case Qt::Key_Control: return 0x11;
    case Qt::Key_Alt: return 0x12;
    case Qt::Key_Escape: return 0x1B;
    case Qt::Key_PageUp: return 0x21;
    case Qt::Key_PageDown: return 0x22;
    case Qt::Key_End: return 0x23;
    case Qt::Key_Home: return 0x24;
    case Qt::Key_Left: return 0x25;
    case Qt::Key_Up: return 0x26;
    case Qt::Key_Right: return 0x27;
    case Qt::Key_Down: return 0x28;
    case Qt::Key_Insert: return 0x2D;
    case Qt::Key_Delete: return 0x2E;
    default: return 0;
    }
}

TShiftState ShiftState(Qt::KeyboardModifiers Modifiers)
{
    return (Modifiers & Qt::ShiftModifier ? ssShift : 0u) | (Modifiers & Qt::AltModifier ? ssAlt : 0u) |
           (Modifiers & Qt::ControlModifier ? ssCtrl : 0u);
}

} // namespace

TQtForm::TQtForm(TForm& Form) : QWidget(nullptr), Owner(Form)
{
    setAutoFillBackground(true); // the handler gets a face already filled with the form's colour
    setWindowIconText(QtApplicationTitle());
}

void TQtForm::ApplyCaption()
{
    setWindowTitle(FromUtf8(Owner.Caption()));
    // The caption names the window for assistive technology; Qt does not tell it of a new one.
    QAccessibleEvent Event(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&Event);
}

void TQtForm::ApplyColor()
{
    QPalette Colors = palette();
    Colors.setColor(QPalette::Window, QtColor(ColorToRGB(Owner.Color())));
    Colors.setColor(QPalette::WindowText, QtColor(ColorToRGB(Owner.Font().Color)));
    setPalette(Colors);
}

void TQtForm::ApplyFont()
{
    setFont(QtFont(Owner.Font()));
    ApplyColor();
}

void TQtForm::ApplyBorderIcons()
{
    const TBorderIcons Icons = Owner.BorderIcons();
    Qt::WindowFlags Flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (Icons & biSystemMenu)
        Flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (Icons & biMinimize)
        Flags |= Qt::WindowMinimizeButtonHint;
    if (Icons & biMaximize)
        Flags |= Qt::WindowMaximizeButtonHint;
    setWindowFlags(Flags);
}

void TQtForm::ApplyConstraints()
{
    const TSize Least = Owner.MinClientSize(), Most = Owner.MaxClientSize();
    setMinimumSize(Least.Width, Least.Height);
    setMaximumSize(Most.Width > 0 ? Most.Width : QWIDGETSIZE_MAX, Most.Height > 0 ? Most.Height : QWIDGETSIZE_MAX);
}

void TQtForm::ApplyDoubleBuffered()
{
    // Qt composes every widget paint off-screen in its backing store; painting
    // straight onto the screen is the one thing to keep off.
    setAttribute(Qt::WA_PaintOnScreen, !Owner.DoubleBuffered());
}

void TQtForm::ApplyTabOrder(const std::vector<TEdit*>& Ordered)
{
    for (std::size_t I = 1; I < Ordered.size(); ++I)
        QWidget::setTabOrder(QtEdit(*Ordered[I - 1]), QtEdit(*Ordered[I]));
}

TSize TQtForm::ClientSize() const
{
    return {width(), height()};
}

void TQtForm::SetClientSize(std::int32_t Width, std::int32_t Height)
{
    resize(Width, Height);
}

bool TQtForm::Visible() const
{
    return isVisible();
}

void TQtForm::Invalidate()
{
    update();
}

void TQtForm::CentreOnDesktop()
{
    const QScreen* Screen = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
    if (Screen != nullptr)
        move(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, frameGeometry().size(), Screen->availableGeometry())
                 .topLeft());
    Centred_ = true;
}

void TQtForm::DescriptionChanged()
{
    // The accessible interface reads it from Owner (QtAccessibility.cpp).
    QAccessibleEvent Event(this, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&Event);
}

void TQtForm::Show()
{
    const QSize Outer = frameGeometry().size();
    show();
    // Where the frame is known as soon as the window exists, centre the whole window.
    if (Centred_ && frameGeometry().size() != Outer)
        CentreOnDesktop();
}

void TQtForm::resizeEvent(QResizeEvent* Event)
{
    QWidget::resizeEvent(Event);
    backend::FormEvents::Resized(Owner);
}

void TQtForm::paintEvent(QPaintEvent*)
{
    QPainter Painter(this);
    Canvas_.Begin(Painter, font(), palette().color(QPalette::WindowText));
    backend::FormEvents::Paint(Owner, Canvas_);
    Canvas_.End();
}

bool TQtForm::IsCaptionPoint(QPoint GlobalPos)
{
    return backend::FormEvents::HitTest(Owner, {GlobalPos.x(), GlobalPos.y()}, HTCLIENT) == HTCAPTION;
}

void TQtForm::mousePressEvent(QMouseEvent* Event)
{
    if (Event->button() == Qt::LeftButton && IsCaptionPoint(Event->globalPosition().toPoint())) {
        // The move starts only once the pointer has travelled: starting it on
        // the press itself loses releases and double-clicks on some desktops.
        Drag_ = Drag::Pending;
        DragStartGlobal_ = Event->globalPosition().toPoint();
        DragStartWindow_ = pos();
        Event->accept();
        return;
    }
    QWidget::mousePressEvent(Event);
}

void TQtForm::mouseMoveEvent(QMouseEvent* Event)
{
    if (Drag_ == Drag::None || !(Event->buttons() & Qt::LeftButton)) {
        Drag_ = Drag::None;
        QWidget::mouseMoveEvent(Event);
        return;
    }
    const QPoint Travel = Event->globalPosition().toPoint() - DragStartGlobal_;
    if (Drag_ == Drag::Pending) {
        if (Travel.manhattanLength() < QGuiApplication::styleHints()->startDragDistance())
            return;
        if (windowHandle() != nullptr && windowHandle()->startSystemMove()) {
            Drag_ = Drag::None; // the window system moves it from here on
            return;
        }
        Drag_ = Drag::Manual;
    }
    move(DragStartWindow_ + Travel);
}

void TQtForm::mouseReleaseEvent(QMouseEvent* Event)
{
    Drag_ = Drag::None;
    // On release, as a right-click on the caption opens the window menu.
    if (Event->button() == Qt::RightButton && IsCaptionPoint(Event->globalPosition().toPoint())) {
        ShowX11WindowMenu(*this, Event->position(), static_cast<int>(Event->pointingDevice()->systemId()));
        Event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(Event);
}

void TQtForm::mouseDoubleClickEvent(QMouseEvent* Event)
{
    if (Event->button() == Qt::LeftButton && IsCaptionPoint(Event->globalPosition().toPoint())) {
        Drag_ = Drag::None;
        if (isMaximized())
            showNormal();
        else
            showMaximized();
        return;
    }
    QWidget::mouseDoubleClickEvent(Event);
}

void TQtForm::closeEvent(QCloseEvent* Event)
{
    // The window stays until the loop has ended and the application object destroys it.
    Event->ignore();
    backend::FormEvents::CloseRequested(Owner);
}

bool TQtForm::event(QEvent* Event)
{
    const bool Result = QWidget::event(Event);
    if (Event->type() == QEvent::ApplicationPaletteChange)
        HandInQtColors();
    if (Event->type() == QEvent::WinIdChange || Event->type() == QEvent::IconTextChange)
        SetX11IconName(*this);
    return Result;
}

void TQtForm::childEvent(QChildEvent* Event)
{
    if (Event->added() && Event->child()->isWidgetType())
        Event->child()->installEventFilter(this);
    QWidget::childEvent(Event);
}

bool TQtForm::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Event->type() == QEvent::KeyPress) {
        const auto* Key = static_cast<QKeyEvent*>(Event);
        const std::uint16_t Code = VirtualKey(Key->key());
        if (backend::FormEvents::KeyDown(Owner, Code, ShiftState(Key->modifiers())) == 0 && Code != 0)
            return true;
    }
    return QWidget::eventFilter(Watched, Event);
}
