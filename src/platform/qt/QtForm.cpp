// TForm over a QWidget: events to handlers, properties to Qt's settings.

#include "Application.h"
#include "Controls.h"
#include "Form.h"
#include "QtBackend.h"

#include <QAccessible>
#include <QChildEvent>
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

TForm::Impl::Impl(TForm& Form) : QWidget(nullptr), Owner(Form)
{
    setAutoFillBackground(true); // the handler gets a face already filled with the form's colour
    setWindowIconText(FromUtf8(Application.Title()));
}

void TForm::Impl::ApplyColor()
{
    QPalette Colors = palette();
    Colors.setColor(QPalette::Window, QtColor(ColorToRGB(Owner.Color())));
    Colors.setColor(QPalette::WindowText, QtColor(ColorToRGB(Owner.Font().Color)));
    setPalette(Colors);
}

void TForm::Impl::ApplyFont()
{
    setFont(QtFont(Owner.Font()));
}

void TForm::Impl::ApplyWindowFlags()
{
    const TBorderIcons Icons = Owner.BorderIcons();
    Qt::WindowFlags Flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (Icons & biSystemMenu)
        Flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (Icons & biMinimize)
        Flags |= Qt::WindowMinimizeButtonHint;
    if (Icons & biMaximize)
        Flags |= Qt::WindowMaximizeButtonHint;
    if (Icons & biHelp)
        Flags |= Qt::WindowContextHelpButtonHint;
    setWindowFlags(Flags);
}

void TForm::Impl::ApplyConstraints()
{
    const TSizeConstraints& Limits = Owner.Constraints();
    const auto Client = [](std::int32_t Outer, int Frame) { return Outer > 0 ? std::max(0, Outer - Frame) : 0; };
    setMinimumSize(Client(Limits.MinWidth, DesignFrame.width()), Client(Limits.MinHeight, DesignFrame.height()));
    setMaximumSize(Limits.MaxWidth > 0 ? Client(Limits.MaxWidth, DesignFrame.width()) : QWIDGETSIZE_MAX,
                   Limits.MaxHeight > 0 ? Client(Limits.MaxHeight, DesignFrame.height()) : QWIDGETSIZE_MAX);
}

void TForm::Impl::ApplyTabOrder()
{
    std::vector<TEdit*> Boxes;
    for (const auto& Control : Owner.Controls())
        if (auto* Box = dynamic_cast<TEdit*>(Control.get()))
            Boxes.push_back(Box);
    std::stable_sort(Boxes.begin(), Boxes.end(), [](TEdit* A, TEdit* B) { return A->TabOrder() < B->TabOrder(); });
    for (std::size_t I = 1; I < Boxes.size(); ++I)
        QWidget::setTabOrder(QtEdit(*Boxes[I - 1]), QtEdit(*Boxes[I]));
}

void TForm::Impl::resizeEvent(QResizeEvent* Event)
{
    QWidget::resizeEvent(Event);
    Owner.LayOutControls();
    Application.Call([this] { Owner.FormResize(); });
}

void TForm::Impl::paintEvent(QPaintEvent*)
{
    QPainter Painter(this);
    Canvas.Begin(Painter, font(), palette().color(QPalette::WindowText));
    Application.Call([this] { Owner.FormPaint(); });
    Canvas.End();
}

bool TForm::Impl::IsCaptionPoint(QPoint GlobalPos)
{
    TWMNCHitTest Message{{GlobalPos.x(), GlobalPos.y()}, HTCLIENT};
    Application.Call([&] { Owner.WMNCHitTest(Message); });
    return Message.Result == HTCAPTION;
}

void TForm::Impl::mousePressEvent(QMouseEvent* Event)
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

void TForm::Impl::mouseMoveEvent(QMouseEvent* Event)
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
        ++FaceMovesStarted;
        if (windowHandle() != nullptr && windowHandle()->startSystemMove()) {
            Drag_ = Drag::None; // the window system moves it from here on
            return;
        }
        Drag_ = Drag::Manual;
    }
    move(DragStartWindow_ + Travel);
}

void TForm::Impl::mouseReleaseEvent(QMouseEvent* Event)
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

bool TForm::Impl::event(QEvent* Event)
{
    const bool Result = QWidget::event(Event);
    if (Event->type() == QEvent::WinIdChange || Event->type() == QEvent::IconTextChange)
        SetX11IconName(*this);
    return Result;
}

void TForm::Impl::mouseDoubleClickEvent(QMouseEvent* Event)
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

void TForm::Impl::childEvent(QChildEvent* Event)
{
    if (Event->added() && Event->child()->isWidgetType())
        Event->child()->installEventFilter(this);
    QWidget::childEvent(Event);
}

bool TForm::Impl::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Owner.KeyPreview() && Event->type() == QEvent::KeyPress) {
        const auto* Key = static_cast<QKeyEvent*>(Event);
        std::uint16_t Code = VirtualKey(Key->key());
        const std::uint16_t Before = Code;
        Application.Call([&] { Owner.FormKeyDown(Code, ShiftState(Key->modifiers())); });
        if (Before != 0 && Code == 0)
            return true;
    }
    return QWidget::eventFilter(Watched, Event);
}

TForm::TForm(const char* ClassName) : Impl_(std::make_unique<Impl>(*this))
{
    Impl_->setObjectName(QString::fromLatin1(ClassName));
    Impl_->ApplyWindowFlags();
    Impl_->ApplyColor();
    Impl_->ApplyFont();
}

TForm::~TForm()
{
    // The controls' widgets are children of the window's: they go first.
    Controls_.clear();
}

std::string TForm::Caption() const
{
    return ToUtf8(Impl_->windowTitle());
}

void TForm::SetCaption(const std::string& Text)
{
    const QString Title = FromUtf8(Text);
    const bool Renamed = Title != Impl_->windowTitle();
    Impl_->setWindowTitle(Title);
    // The caption names the window for assistive technology; Qt does not tell it of a new one.
    if (Renamed) {
        QAccessibleEvent Event(Impl_.get(), QAccessible::NameChanged);
        QAccessible::updateAccessibility(&Event);
    }
}

std::int32_t TForm::ClientWidth() const
{
    return Impl_->width();
}

std::int32_t TForm::ClientHeight() const
{
    return Impl_->height();
}

void TForm::SetClientSize(std::int32_t Width, std::int32_t Height)
{
    Impl_->resize(Width, Height);
}

void TForm::SetColor(TColor Color)
{
    Color_ = Color;
    Impl_->ApplyColor();
}

void TForm::SetFont(const TFont& Font)
{
    Font_ = Font;
    Impl_->ApplyFont();
    Impl_->ApplyColor();
    for (const auto& Control : Controls_)
        Control->ParentChanged();
}

void TForm::SetBorderIcons(TBorderIcons Icons)
{
    BorderIcons_ = Icons;
    Impl_->ApplyWindowFlags();
}

void TForm::SetConstraints(const TSizeConstraints& Limits)
{
    Constraints_ = Limits;
    Impl_->ApplyConstraints();
}

void TForm::SetDoubleBuffered(bool On)
{
    // Qt composes every widget paint off-screen in its backing store; painting
    // straight onto the screen is the one thing to keep off.
    DoubleBuffered_ = On;
    Impl_->setAttribute(Qt::WA_PaintOnScreen, !On);
}

bool TForm::Visible() const
{
    return Impl_->isVisible();
}

void TForm::Invalidate()
{
    Impl_->update();
}

kibu::Canvas& TForm::Canvas()
{
    return Impl_->Canvas;
}

void TForm::Show()
{
    Impl_->ApplyTabOrder();
    Application.Call([this] { FormShow(); });
    QWidget& Window = *Impl_;
    const QScreen* Screen = Window.screen() != nullptr ? Window.screen() : QGuiApplication::primaryScreen();
    const auto Centre = [&] {
        if (Position_ == poDesktopCenter && Screen != nullptr)
            Window.move(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, Window.frameGeometry().size(),
                                            Screen->availableGeometry())
                            .topLeft());
    };
    Centre();
    const QSize Outer = Window.frameGeometry().size();
    Window.show();
    // Where the frame is known as soon as the window exists, centre the whole window.
    if (Window.frameGeometry().size() != Outer)
        Centre();
}
