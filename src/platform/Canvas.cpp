#include "Canvas.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QLineF>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>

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

void TCanvas::Begin(QPainter& Painter, const QFont& Font, const QColor& TextColor)
{
    Painter_ = &Painter;
    Font_ = Font;
    TextColor_ = TextColor;
    Painter_->setFont(Font_);
    Painter_->setRenderHint(QPainter::Antialiasing, true);
}

void TCanvas::End()
{
    Painter_ = nullptr;
}

QColor TCanvas::ToQColor(kibu::ColorValue Color)
{
    return QColor(static_cast<int>(Color & 0xFF), static_cast<int>(Color >> 8 & 0xFF),
                  static_cast<int>(Color >> 16 & 0xFF));
}

kibu::ColorValue TCanvas::FromQColor(const QColor& Color)
{
    return kibu::RGBValue(Color.red(), Color.green(), Color.blue());
}

void TCanvas::ApplyPenAndBrush(bool Fill)
{
    QPen Pen(ToQColor(PenColor_));
    Pen.setWidth(PenWidth_ < 1 ? 1 : PenWidth_);
    Pen.setCapStyle(Qt::FlatCap);
    Pen.setJoinStyle(Qt::MiterJoin);
    Painter_->setPen(Pen);
    if (Fill && BrushStyle_ == kibu::BrushStyle::Solid)
        Painter_->setBrush(ToQColor(BrushColor_));
    else
        Painter_->setBrush(Qt::NoBrush);
}

void TCanvas::DrawFigure(const QPainterPath& Figure)
{
    if (BrushStyle_ == kibu::BrushStyle::Solid && BrushColor_ == PenColor_) {
        // Outline and fill of one colour in one pass, reaching half a pixel past
        // the outline: an antialiased edge pixel is only partly the figure's,
        // and the rest would let a fringe of what lies under it show through
        // (the rim inside the notch), where whole pixels would cover it.
        QPainterPathStroker Stroker;
        Stroker.setWidth((PenWidth_ < 1 ? 1 : PenWidth_) + 1);
        Stroker.setJoinStyle(Qt::MiterJoin);
        Painter_->fillPath(Figure.united(Stroker.createStroke(Figure)), ToQColor(BrushColor_));
        return;
    }
    ApplyPenAndBrush(true);
    Painter_->drawPath(Figure);
}

void TCanvas::Pie(const kibu::Rect& Bounds, kibu::Point First, kibu::Point Second)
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

void TCanvas::Ellipse(const kibu::Rect& Bounds)
{
    if (Painter_ == nullptr)
        return;
    QPainterPath Round;
    Round.addEllipse(OutlineRect(Bounds));
    DrawFigure(Round);
}

void TCanvas::LineTo(kibu::Point To)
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

kibu::Extent TCanvas::TextExtent(std::string_view Text)
{
    const QFontMetrics Metrics(Font_, Painter_ != nullptr ? Painter_->device() : nullptr);
    return {Metrics.horizontalAdvance(ToQString(Text)), Metrics.height()};
}

void TCanvas::TextOut(kibu::Point At, std::string_view Text)
{
    if (Painter_ == nullptr)
        return;
    const QString Label = ToQString(Text);
    const QFontMetrics Metrics(Font_, Painter_->device());
    const QRect Box(At.X, At.Y, Metrics.horizontalAdvance(Label), Metrics.height());
    if (BrushStyle_ == kibu::BrushStyle::Solid)
        Painter_->fillRect(Box, ToQColor(BrushColor_));
    Painter_->setPen(TextColor_);
    Painter_->drawText(Box, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip, Label);
}

std::int32_t TCanvas::FontSize()
{
    const int Dpi = Painter_ != nullptr ? Painter_->device()->logicalDpiY() : 96;
    const int PixelHeight = QFontInfo(Font_).pixelSize();
    return static_cast<std::int32_t>(std::lround(PixelHeight * 72.0 / (Dpi > 0 ? Dpi : 96)));
}
