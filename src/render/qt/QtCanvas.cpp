#include "QtCanvas.h"

#include "QtRender.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QLineF>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QTextLayout>
#include <QTransform>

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

// Qt's antialiasing rasterizer holds only a few hundred edge cells at a time
// and walks the whole outline again for every band of rows that fits: a ring
// a few thousand pixels across costs it many walks. Cut into bands of this
// many device rows, each piece is walked once. The cuts lie on whole rows, so
// every pixel gets the same coverage as from the whole ring.
constexpr int RingBandRows = 16;
// Rings no taller than this (device pixels) are drawn whole: below it the
// cutting costs more than it saves (measured at 352x326 and 704x652).
constexpr double RingBandFrom = 512;
// Beyond this radius (device pixels), Qt's own drawing is left to cope.
constexpr double RingLargest = 1 << 20;
// How far a chord of the drawn outline may fall inside the true circle.
constexpr double ChordTolerance = 0.02;

// Appends, as a closed polygon, the part of the disk of radius R about C that
// lies between rows Y0 and Y1, in device pixels.
void AppendSlab(QPainterPath& Path, QPointF C, double R, double Y0, double Y1, const QTransform& ToLogical)
{
    const double Top = std::max(Y0, C.y() - R), Bottom = std::min(Y1, C.y() + R);
    if (!(R > 0) || Bottom <= Top)
        return;
    // Angles from straight up, where y = C.y - R cos(angle).
    const double From = std::acos(std::clamp((C.y() - Top) / R, -1.0, 1.0));
    const double To = std::acos(std::clamp((C.y() - Bottom) / R, -1.0, 1.0));
    const double Step = 2 * std::acos(1 - std::min(ChordTolerance / R, 1.0));
    const int Steps = std::clamp(static_cast<int>(std::ceil((To - From) / Step)), 1, 4096);
    QPolygonF Slab;
    Slab.reserve(2 * Steps + 3);
    const auto Point = [&](int I, double Side) {
        const double A = From + (To - From) * I / Steps;
        // The ends lie exactly on the cut rows.
        const double Y = I == 0 ? Top : I == Steps ? Bottom : C.y() - R * std::cos(A);
        Slab << ToLogical.map(QPointF(C.x() + Side * R * std::sin(A), Y));
    };
    for (int I = 0; I <= Steps; ++I)
        Point(I, 1);
    for (int I = Steps; I >= 0; --I)
        Point(I, -1);
    Path.addPolygon(Slab);
    Path.closeSubpath();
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
    const QPoint CacheDpi(Painter.device()->logicalDpiX(), Dpi);
    // One device pixel in the canvas's units; under a rotation or shear no
    // line is let past a text.
    const QTransform ToDevice = Painter.deviceTransform();
    const double Scale = std::min(std::abs(ToDevice.m11()), std::abs(ToDevice.m22()));
    DevicePixel_ = ToDevice.type() <= QTransform::TxScale && Scale > 0 ? 1 / Scale : 0;
    if (!(Font == TextFont_) || CacheDpi != TextDpi_) {
        Texts_.clear();
        TextFont_ = Font;
        TextDpi_ = CacheDpi;
    }
    FontSize_ = static_cast<std::int32_t>(std::lround(QFontInfo(Font_).pixelSize() * 72.0 / (Dpi > 0 ? Dpi : 96)));
}

void TQtCanvas::End()
{
    FlushLines();
    Painter_ = nullptr;
    Metrics_.reset();
}

QPen TQtCanvas::CurrentPen() const
{
    return QPen(QtColor(PenColor_), PenWidth_ < 1 ? 1 : PenWidth_, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
}

void TQtCanvas::FlushLines()
{
    if (PendingLines_.empty() || Painter_ == nullptr)
        return;
    if (Painter_->pen() != PendingPen_)
        Painter_->setPen(PendingPen_);
    if (Painter_->brush() != QBrush())
        Painter_->setBrush(QBrush());
    Painter_->drawLines(PendingLines_.data(), static_cast<int>(PendingLines_.size()));
    PendingLines_.clear();
    PendingReach_.clear();
}

void TQtCanvas::ApplyPenAndBrush(bool Fill)
{
    FlushLines();
    const QPen Pen = CurrentPen();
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

bool TQtCanvas::DrawRing(QPointF Centre, double Inner, double Outer, const QColor& Color, const QPainterPath* Inside)
{
    FlushLines();
    const QTransform ToDevice = Painter_->deviceTransform();
    if (Painter_->paintEngine() == nullptr || Painter_->paintEngine()->type() != QPaintEngine::Raster ||
        ToDevice.type() > QTransform::TxScale || ToDevice.m11() != ToDevice.m22() || !(ToDevice.m11() > 0))
        return false;
    const double Scale = ToDevice.m11();
    const QPointF C = ToDevice.map(Centre);
    const double Ro = Outer * Scale, Ri = std::max(0.0, Inner * Scale);
    if (!(Ro > Ri) || Ro > RingLargest || std::abs(C.x()) > RingLargest || std::abs(C.y()) > RingLargest)
        return false;
    const QTransform ToLogical = ToDevice.inverted();
    const QPaintDevice* Device = Painter_->device();
    const QRectF Visible = ToDevice.mapRect(QRectF(0, 0, Device->width(), Device->height()));
    const double Top = std::max(std::floor(C.y() - Ro), std::floor(Visible.top()));
    const double Bottom = std::min(std::ceil(C.y() + Ro), std::ceil(Visible.bottom()));
    const double Band = 2 * Ro <= RingBandFrom ? Bottom - Top : RingBandRows;
    Painter_->setPen(Qt::NoPen);
    if (Inside != nullptr) {
        // In whole pixels: its edge lies under the ring.
        Painter_->setRenderHint(QPainter::Antialiasing, false);
        Painter_->setBrush(QtColor(BrushColor_));
        Painter_->drawPath(*Inside);
        Painter_->setRenderHint(QPainter::Antialiasing, true);
    }
    Painter_->setBrush(Color);
    for (double Y = Top; Y < Bottom; Y += Band) {
        QPainterPath Piece;
        Piece.setFillRule(Qt::OddEvenFill);
        AppendSlab(Piece, C, Ro, Y, Y + Band, ToLogical);
        AppendSlab(Piece, C, Ri, Y, Y + Band, ToLogical);
        if (!Piece.isEmpty())
            Painter_->drawPath(Piece);
    }
    return true;
}

void TQtCanvas::Ellipse(const kibu::Rect& Bounds)
{
    if (Painter_ == nullptr)
        return;
    const QRectF Outline = OutlineRect(Bounds);
    QPainterPath Round;
    Round.addEllipse(Outline);
    const bool Solid = BrushStyle_ == kibu::BrushStyle::Solid;
    if (Outline.width() == Outline.height() && !(Solid && BrushColor_ == PenColor_)) {
        // A circle's outline is the ring between the radii half a pen width
        // either side of it: filling that ring costs far less than stroking.
        const double Radius = Outline.width() / 2, HalfPen = (PenWidth_ < 1 ? 1 : PenWidth_) / 2.0;
        if (DrawRing(Outline.center(), Radius - HalfPen, Radius + HalfPen, QtColor(PenColor_), Solid ? &Round : nullptr))
            return;
    }
    DrawFigure(Round);
}

void TQtCanvas::FillRect(const kibu::Rect& R)
{
    if (Painter_ == nullptr || BrushStyle_ != kibu::BrushStyle::Solid || R.Right <= R.Left || R.Bottom <= R.Top)
        return;
    FlushLines();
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
    // Lines in a row with one pen go to Qt together: the same pixels, drawn
    // in the same order, without the painter's setup for each (the scale's
    // 101 ticks come one after another).
    const QPen Pen = CurrentPen();
    if (!PendingLines_.empty() && Pen != PendingPen_)
        FlushLines();
    PendingPen_ = Pen;
    PendingLines_.push_back(Line);
    PendingReach_.push_back(Pen.widthF() / 2 + DevicePixel_);
}

namespace {

// Whether the segment from A to B passes through R (edges included).
bool SegmentMeetsRect(QPointF A, QPointF B, const QRectF& R)
{
    double From = 0, To = 1;
    const double D[2] = {B.x() - A.x(), B.y() - A.y()};
    const double Low[2] = {R.left() - A.x(), R.top() - A.y()};
    const double High[2] = {R.right() - A.x(), R.bottom() - A.y()};
    for (int Axis = 0; Axis < 2; ++Axis) {
        if (D[Axis] == 0) {
            if (Low[Axis] > 0 || High[Axis] < 0)
                return false;
            continue;
        }
        double T0 = Low[Axis] / D[Axis], T1 = High[Axis] / D[Axis];
        if (T0 > T1)
            std::swap(T0, T1);
        From = std::max(From, T0);
        To = std::min(To, T1);
        if (From > To)
            return false;
    }
    return true;
}

} // namespace

bool TQtCanvas::TouchesPendingLines(const QRectF& Area) const
{
    if (DevicePixel_ <= 0)
        return !PendingLines_.empty();
    // A line touches what lies within its reach: half its width either side
    // and a device pixel of antialiasing.
    for (std::size_t I = 0; I < PendingLines_.size(); ++I) {
        const double Reach = PendingReach_[I];
        if (SegmentMeetsRect(PendingLines_[I].p1(), PendingLines_[I].p2(), Area.adjusted(-Reach, -Reach, Reach, Reach)))
            return true;
    }
    return false;
}

const TQtCanvas::LaidOutText* TQtCanvas::LayOut(std::string_view Text)
{
    for (const LaidOutText& Known : Texts_)
        if (Known.Text == Text)
            return &Known;
    // Control characters are left to drawText, which treats them its own way.
    if (!Metrics_ || std::any_of(Text.begin(), Text.end(), [](char C) { return static_cast<unsigned char>(C) < 0x20; }))
        return nullptr;
    if (Texts_.size() >= 256)
        Texts_.clear();
    LaidOutText Item;
    Item.Text = std::string(Text);
    const QString Label = ToQString(Text);
    Item.Advance = Metrics_->horizontalAdvance(Label);
    QTextLayout Layout(Label, TextFont_, Painter_ != nullptr ? Painter_->device() : nullptr);
    Layout.beginLayout();
    const QTextLine Line = Layout.createLine();
    Layout.endLayout();
    if (!Line.isValid() || Layout.lineCount() != 1)
        return nullptr;
    Item.Ascent = Line.ascent();
    Item.Runs = Layout.glyphRuns();
    Item.Ink = QRectF(Metrics_->boundingRect(Label));
    Texts_.push_back(std::move(Item));
    return &Texts_.back();
}

kibu::Size TQtCanvas::TextExtent(std::string_view Text)
{
    if (!Metrics_)
        return {};
    if (const LaidOutText* Known = LayOut(Text))
        return {Known->Advance, Metrics_->height()};
    return {Metrics_->horizontalAdvance(ToQString(Text)), Metrics_->height()};
}

void TQtCanvas::TextOut(kibu::Point At, std::string_view Text)
{
    if (Painter_ == nullptr)
        return;
    // Laid out once for all paints in this font: a label of the scale costs
    // its layout and shaping only the first time.
    const LaidOutText* Known = LayOut(Text);
    const QString Label = Known != nullptr ? QString() : ToQString(Text);
    const int Advance = Known != nullptr ? Known->Advance : Metrics_->horizontalAdvance(Label);
    // Lines that cannot touch the text may wait: drawn before or after it,
    // the pixels are the same.
    const bool Solid = BrushStyle_ == kibu::BrushStyle::Solid;
    QRectF Touched = Known != nullptr ? Known->Ink.translated(At.X, At.Y + Metrics_->ascent())
                                            .adjusted(-2 * DevicePixel_, -2 * DevicePixel_, 2 * DevicePixel_, 2 * DevicePixel_)
                                      : QRectF();
    if (Known == nullptr || Solid)
        Touched = Touched.united(QRectF(At.X, At.Y, Advance, Metrics_->height()));
    if (Known == nullptr || TouchesPendingLines(Touched))
        FlushLines();
    if (Solid)
        Painter_->fillRect(QRect(At.X, At.Y, Advance, Metrics_->height()), QtColor(BrushColor_));
    Painter_->setPen(TextColor_);
    // Placed by its top-left corner: the baseline lies the font's ascent below.
    if (Known == nullptr) {
        Painter_->drawText(QPoint(At.X, At.Y + Metrics_->ascent()), Label);
        return;
    }
    const QPointF Origin(At.X, At.Y + Metrics_->ascent() - Known->Ascent);
    for (const QGlyphRun& Run : Known->Runs)
        Painter_->drawGlyphRun(Origin, Run);
}

std::int32_t TQtCanvas::FontSize()
{
    return FontSize_;
}
