#pragma once
// Showing a window and waiting for its first painted frame, the viewer's and
// a bare Qt window's alike.

#include "Application.h"
#include "QtBackend.h"
#include "RizaVerurMain.h"
#include "WindowDesign.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QWidget>

namespace kibu::bench {

// Counts the paints a widget receives.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget* Target) { Target->installEventFilter(this); }
    int Paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* Event) override
    {
        if (Event->type() == QEvent::Paint)
            ++Paints;
        return false;
    }
};

// A plain window of the viewer's size that fills its background, as every
// window does.
class BareWindow : public QWidget {
public:
    BareWindow()
    {
        setAutoFillBackground(true);
        resize(kibu::DesignClientWidth, kibu::DesignClientHeight);
    }
};

// The viewer's window as the program starts it: create, load, show, first frame.
inline void ViewerFirstFrame()
{
    Application.CreateForm(frmMain);
    PaintWatch Watch(QtWidget(*frmMain));
    Application.ShowMainForm();
    while (Watch.Paints == 0)
        QApplication::processEvents(QEventLoop::AllEvents);
    Application.DestroyMainForm();
}

// WithLabel: one line of text in the window's font, to tell what text costs.
inline void BareFirstFrame(bool WithLabel = false)
{
    BareWindow Window;
    if (WithLabel) {
        auto* Label = new QLabel(QStringLiteral("days"), &Window);
        Label->setFont(QtFont(TFont{}));
        Label->move(312, 304);
    }
    PaintWatch Watch(&Window);
    Window.show();
    while (Watch.Paints == 0)
        QApplication::processEvents(QEventLoop::AllEvents);
}

} // namespace kibu::bench
