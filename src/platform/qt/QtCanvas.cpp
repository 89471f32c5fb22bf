#include "QtCanvas.h"

#include "QtBackend.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QLineF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>

// Figures are given in whole pixels, a rectangle's right and bottom just outside
// it. Qt draws in continuous coordinates, where pixel (x, y) covers [x, x+1):
// adding half a pixel puts each given point on a pixel's centre, so outlines
// fall on whole pixels at any device scale.

namespace {

constexpr double Half = 0.5;

QPointF Centre(kibu::Point P)
{
    return {P.X + Half, P.Y + Half};
}

// The figure an ellipse or pie outline follows: from the centre of the first
// pixel to the centre of the last one inside the rectangle.
QRectF OutlineRect(const kibu::Rect& R)
{
    return QRectF(R.Left + Half, R.Top + Half, static_cast<double>(R.Right) - R.Left - 1,
                  static_cast<double>(R.Bottom) - R.Top - 1)
        .normalized();
}

// Degrees counter-clockwise from three o'clock, as Qt measures, of the radial
// from Origin through P.
double QtAngle(QPointF Origin, QPointF P)
{
    return std::atan2(Origin.y() - P.y(), P.x() - Origin.x()) * 180.0 / std::numbers::pi;
}

QString ToQString(std::string_view Text)
{
    return QString::fromUtf8(Text.data(), static_cast<qsizetype>(Text.size()));
}

} // namespace

void TQtCanvas::Begin(QPainter& Painter, const QFont& Font, const QColor& TextColor)
{
    Painter_ = &Painter;
    Font_ = Font;
    TextColor_ = TextColor;
    Painter_->setFont(Font_);
    Painter_->setRenderHint(QPainter::Antialiasing, true);
    // Measured once a paint: the gauge asks for them 21 times.
    Metrics_.emplace(Font_, Painter.device());
    const int Dpi = Painter.device()->logicalDpiY();
    FontSize_ = static_cast<std::int32_t>(std::lround(QFontInfo(Font_).pixelSize() * 72.0 / (Dpi > 0 ? Dpi : 96)));
}

void TQtCanvas::End()
{
    Painter_ = nullptr;
    Metrics_.reset();
}

void TQtCanvas::ApplyPenAndBrush(bool Fill)
{
    QPen Pen(QtColor(PenColor_), PenWidth_ < 1 ? 1 : PenWidth_, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    if (Painter_->pen() != Pen)
        Painter_->setPen(Pen);
    const QBrush Brush = Fill && BrushStyle_ == kibu::BrushStyle::Solid ? QBrush(QtColor(BrushColor_)) : QBrush();
    if (Painter_->brush() != Brush)
        Painter_->setBrush(Brush);
}

void TQtCanvas::DrawFigure(const QPainterPath& Figure)
{
    ApplyPenAndBrush(true);
    if (BrushStyle_ == kibu::BrushStyle::Solid && BrushColor_ == PenColor_) {
        // A figure of one colour (the sectors, the notch) is laid down in whole
        // pixels: cheap for large areas, and no antialiased edge lets a fringe of
        // what lies under it show through. Its edges are covered by the rim, the
        // hub and the end lines drawn after it, which are antialiased.
        Painter_->setRenderHint(QPainter::Antialiasing, false);
        Painter_->drawPath(Figure);
        Painter_->setRenderHint(QPainter::Antialiasing, true);
        return;
    }
    Painter_->drawPath(Figure);
}

void TQtCanvas::Pie(const kibu::Rect& Bounds, kibu::Point First, kibu::Point Second)
{
    if (Painter_ == nullptr)
        return;
    const QRectF Outline = OutlineRect(Bounds);
    const QPointF Origin = Outline.center();
    const double Start = QtAngle(Origin, Centre(First));
    double Span = QtAngle(Origin, Centre(Second)) - Start;
    // Counter-clockwise, more than nothing and at most a full turn.
    while (Span <= 0)
        Span += 360;
    while (Span > 360)
        Span -= 360;
    QPainterPath Wedge(Origin);
    Wedge.arcTo(Outline, Start, Span);
    Wedge.closeSubpath();
    DrawFigure(Wedge);
}

void TQtCanvas::Ellipse(const kibu::Rect& Bounds)
{
    if (Painter_ == nullptr)
        return;
    QPainterPath Round;
    Round.addEllipse(OutlineRect(Bounds));
    DrawFigure(Round);
}

void TQtCanvas::FillRect(const kibu::Rect& R)
{
    if (Painter_ == nullptr || BrushStyle_ != kibu::BrushStyle::Solid || R.Right <= R.Left || R.Bottom <= R.Top)
        return;
    // Whole pixels, as given: edges stay sharp at any device scale.
    const auto Width = static_cast<int>(std::min<std::int64_t>(std::int64_t{R.Right} - R.Left, INT_MAX));
    const auto Height = static_cast<int>(std::min<std::int64_t>(std::int64_t{R.Bottom} - R.Top, INT_MAX));
    Painter_->fillRect(QRect(R.Left, R.Top, Width, Height), QtColor(BrushColor_));
}

void TQtCanvas::LineTo(kibu::Point To)
{
    const kibu::Point From = Position_;
    Position_ = To;
    if (Painter_ == nullptr)
        return;
    QLineF Line(Centre(From), Centre(To));
    const double Length = Line.length();
    if (Length <= 0)
        return;
    // Flat ends half a pixel back along the line: the first pixel is covered
    // whole, the last one (the end point) not at all.
    const QPointF Back = (Line.p2() - Line.p1()) * (Half / Length);
    Line.translate(-Back);
    ApplyPenAndBrush(false);
    Painter_->drawLine(Line);
}

kibu::Extent TQtCanvas::TextExtent(std::string_view Text)
{
    if (!Metrics_)
        return {};
    return {Metrics_->horizontalAdvance(ToQString(Text)), Metrics_->height()};
}

void TQtCanvas::TextOut(kibu::Point At, std::string_view Text)
{
    if (Painter_ == nullptr)
        return;
    const QString Label = ToQString(Text);
    if (BrushStyle_ == kibu::BrushStyle::Solid)
        Painter_->fillRect(QRect(At.X, At.Y, Metrics_->horizontalAdvance(Label), Metrics_->height()),
                           QtColor(BrushColor_));
    Painter_->setPen(TextColor_);
    // Placed by its top-left corner: the baseline lies the font's ascent below.
    Painter_->drawText(QPoint(At.X, At.Y + Metrics_->ascent()), Label);
}

std::int32_t TQtCanvas::FontSize()
{
    return FontSize_;
}
