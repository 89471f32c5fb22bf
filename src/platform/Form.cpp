#include "Form.h"

#include "Application.h"

#include <QChildEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QStyleHints>
#include <QWindow>

QFont DesignFont()
{
    QFont Face(QStringLiteral("Liberation Sans"));
    Face.setStyleHint(QFont::SansSerif);
    Face.setPointSize(8);
    return Face;
}

TForm::TForm() : QWidget(nullptr)
{
    setAutoFillBackground(true); // the handler gets a face already filled with Color()
}

QColor TForm::Color() const
{
    return palette().color(QPalette::Window);
}

void TForm::SetDoubleBuffered(bool On)
{
    // Qt composes every widget paint off-screen in its backing store; painting
    // straight onto the screen is the one thing to keep off.
    DoubleBuffered_ = On;
    setAttribute(Qt::WA_PaintOnScreen, !On);
}

void TForm::Place(QWidget* Control, const QRect& DesignRect, TAnchors Anchors)
{
    Placements_.push_back({Control, DesignRect, Anchors});
    Control->setGeometry(DesignRect);
}

void TForm::ApplyAnchors()
{
    if (!DesignClientSize_.isValid())
        return;
    const int Dx = width() - DesignClientSize_.width();
    const int Dy = height() - DesignClientSize_.height();
    for (const Placement& P : Placements_) {
        QRect R = P.DesignRect;
        const bool Left = P.Anchors & akLeft, Right = P.Anchors & akRight;
        const bool Top = P.Anchors & akTop, Bottom = P.Anchors & akBottom;
        if (Left && Right)
            R.setWidth(R.width() + Dx);
        else if (Right)
            R.translate(Dx, 0);
        else if (!Left)
            R.translate(Dx / 2, 0);
        if (Top && Bottom)
            R.setHeight(R.height() + Dy);
        else if (Bottom)
            R.translate(0, Dy);
        else if (!Top)
            R.translate(0, Dy / 2);
        P.Control->setGeometry(R);
    }
}

void TForm::Create()
{
    Application.Call([this] { FormCreate(); });
}

void TForm::Show()
{
    Application.Call([this] { FormShow(); });
    const QScreen* Screen = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
    const auto Centre = [&] {
        if (Screen != nullptr)
            move(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, frameGeometry().size(),
                                     Screen->availableGeometry())
                     .topLeft());
    };
    Centre();
    const QSize Outer = frameGeometry().size();
    show();
    // Where the frame is known as soon as the window exists, centre the whole window.
    if (frameGeometry().size() != Outer)
        Centre();
}

void TForm::resizeEvent(QResizeEvent* Event)
{
    QWidget::resizeEvent(Event);
    ApplyAnchors();
    Application.Call([this] { FormResize(); });
}

void TForm::paintEvent(QPaintEvent*)
{
    QPainter Painter(this);
    Canvas_.Begin(Painter, font(), palette().color(QPalette::WindowText));
    Application.Call([this] { FormPaint(); });
    Canvas_.End();
}

bool TForm::IsCaptionPoint(QPoint ClientPos)
{
    TWMNCHitTest Message{ClientPos, HTCLIENT};
    Application.Call([&] { WMNCHitTest(Message); });
    return Message.Result == HTCAPTION;
}

void TForm::mousePressEvent(QMouseEvent* Event)
{
    if (Event->button() == Qt::LeftButton && IsCaptionPoint(Event->position().toPoint())) {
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

void TForm::mouseMoveEvent(QMouseEvent* Event)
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
        ++FaceMovesStarted_;
        if (windowHandle() != nullptr && windowHandle()->startSystemMove()) {
            Drag_ = Drag::None; // the window system moves it from here on
            return;
        }
        Drag_ = Drag::Manual;
    }
    move(DragStartWindow_ + Travel);
}

void TForm::mouseReleaseEvent(QMouseEvent* Event)
{
    Drag_ = Drag::None;
    QWidget::mouseReleaseEvent(Event);
}

void TForm::mouseDoubleClickEvent(QMouseEvent* Event)
{
    if (Event->button() == Qt::LeftButton && IsCaptionPoint(Event->position().toPoint())) {
        Drag_ = Drag::None;
        if (isMaximized())
            showNormal();
        else
            showMaximized();
        return;
    }
    QWidget::mouseDoubleClickEvent(Event);
}

void TForm::childEvent(QChildEvent* Event)
{
    if (Event->added() && Event->child()->isWidgetType())
        Event->child()->installEventFilter(this);
    QWidget::childEvent(Event);
}

bool TForm::eventFilter(QObject* Watched, QEvent* Event)
{
    if (KeyPreview_ && Event->type() == QEvent::KeyPress) {
        auto* Key = static_cast<QKeyEvent*>(Event);
        int Code = Key->key();
        const Qt::KeyboardModifiers Shift = Key->modifiers();
        Application.Call([&] { FormKeyDown(Code, Shift); });
        if (Code == 0)
            return true;
    }
    return QWidget::eventFilter(Watched, Event);
}
