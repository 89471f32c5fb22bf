#pragma once
// A top-level window that hands its events to named handlers, each called
// through the application object so that an error in one is reported and the
// program runs on.

#include "Canvas.h"

#include <QPoint>
#include <QRect>
#include <QWidget>

#include <vector>

enum TAnchor : unsigned { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };
using TAnchors = unsigned;

// Hit-test codes: what part of the window lies under the mouse.
inline constexpr int HTCLIENT = 1;
inline constexpr int HTCAPTION = 2;

struct TWMNCHitTest {
    QPoint Pos;  // in client coordinates
    int Result;  // a hit-test code
};

// The 8-point sans serif of the program's windows and of every gauge it draws.
// Liberation Sans is the nearest Debian ships to the design's font.
QFont DesignFont();

class TForm : public QWidget {
    Q_OBJECT
public:
    TForm();

    QString Caption() const { return windowTitle(); }
    void SetCaption(const QString& Text) { setWindowTitle(Text); }
    int ClientWidth() const { return width(); }
    int ClientHeight() const { return height(); }
    QColor Color() const;

    void SetKeyPreview(bool On) { KeyPreview_ = On; }
    bool KeyPreview() const { return KeyPreview_; }
    void SetDoubleBuffered(bool On);
    bool DoubleBuffered() const { return DoubleBuffered_; }
    void Invalidate() { update(); }
    // The surface FormPaint draws on; drawing reaches the window only during a paint.
    TCanvas& Canvas() { return Canvas_; }

    // Places a control at its design rectangle; anchors decide how it follows
    // later size changes of the client area from DesignClientSize.
    void Place(QWidget* Control, const QRect& DesignRect, TAnchors Anchors);
    void SetDesignClientSize(QSize Size) { DesignClientSize_ = Size; }

    // Runs the creation handler; called once the form and its controls exist.
    void Create();
    // Runs the show handler while hidden, then centres the window on its
    // screen and shows it.
    void Show();

    // Left presses on the face that became a move of the window (tests read it).
    int FaceMovesStarted() const { return FaceMovesStarted_; }

protected:
    virtual void FormCreate() {}
    virtual void FormShow() {}
    virtual void FormResize() {}
    virtual void FormPaint() {}
    // Key is a Qt key code; clearing it to 0 swallows the key.
    virtual void FormKeyDown(int& Key, Qt::KeyboardModifiers Shift)
    {
        (void)Key;
        (void)Shift;
    }
    // Message.Result comes in as the default answer for a point on the face.
    virtual void WMNCHitTest(TWMNCHitTest& Message) { (void)Message; }

    void resizeEvent(QResizeEvent* Event) override;
    void paintEvent(QPaintEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void mouseDoubleClickEvent(QMouseEvent* Event) override;
    void childEvent(QChildEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    struct Placement {
        QWidget* Control;
        QRect DesignRect;
        TAnchors Anchors;
    };

    bool IsCaptionPoint(QPoint ClientPos);
    void ApplyAnchors();

    TCanvas Canvas_;
    std::vector<Placement> Placements_;
    QSize DesignClientSize_;
    bool KeyPreview_ = false;
    bool DoubleBuffered_ = false;

    enum class Drag { None, Pending, Manual };
    Drag Drag_ = Drag::None;
    QPoint DragStartGlobal_;
    QPoint DragStartWindow_;
    int FaceMovesStarted_ = 0;
};
