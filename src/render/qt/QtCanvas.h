#pragma once
// The gauge's canvas over QPainter. Pen and brush live as long as the canvas,
// from one paint to the next; the painter is lent for the length of a paint.

#include "Canvas.h"

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QLineF>
#include <QPen>
#include <QPoint>
#include <QPointF>
#include <QRectF>

#include <optional>
#include <string>
#include <vector>

class QPainter;
class QPainterPath;
class QPaintDevice;

class TQtCanvas final : public kibu::Canvas {
public:
    // Draws on Painter until End, text in Font and TextColor.
    void Begin(QPainter& Painter, const QFont& Font, const QColor& TextColor);
    void End();

    void SetPenColor(kibu::ColorValue Color) override { PenColor_ = Color; }
    void SetPenWidth(std::int32_t Width) override { PenWidth_ = Width; }
    void SetBrushColor(kibu::ColorValue Color) override { BrushColor_ = Color; }
    void SetBrushStyle(kibu::BrushStyle Style) override { BrushStyle_ = Style; }
    void Pie(const kibu::Rect& Bounds, kibu::Point First, kibu::Point Second) override;
    void Ellipse(const kibu::Rect& Bounds) override;
    void FillRect(const kibu::Rect& R) override;
    void MoveTo(kibu::Point To) override { Position_ = To; }
    void LineTo(kibu::Point To) override;
    kibu::Size TextExtent(std::string_view Text) override;
    void TextOut(kibu::Point At, std::string_view Text) override;
    std::int32_t FontSize() override;

private:
    // A text laid out in the canvas font, kept from paint to paint.
    struct LaidOutText {
        std::string Text;
        QList<QGlyphRun> Runs;
        qreal Ascent = 0; // of its line, above the baseline
        int Advance = 0;
        QRectF Ink;       // its glyphs' bounds, about the baseline origin
    };
    // Text laid out for drawing, or null where drawText must do it.
    const LaidOutText* LayOut(std::string_view Text);
    bool TouchesPendingLines(const QRectF& Area) const;
    QPen CurrentPen() const;
    // Draws the lines waiting for their pen, before anything else is drawn.
    void FlushLines();
    void ApplyPenAndBrush(bool Fill);
    void DrawFigure(const QPainterPath& Figure);
    // An antialiased ring, over Inside filled with the brush if given; false,
    // with nothing drawn, where the painter is not Qt's raster painter with a
    // plain scale or the ring is out of its reach.
    bool DrawRing(QPointF Centre, double Inner, double Outer, const QColor& Color, const QPainterPath* Inside);

    QPainter* Painter_ = nullptr;
    QFont Font_;
    QColor TextColor_;
    std::optional<QFontMetrics> Metrics_; // for the device painted on, during a paint
    std::int32_t FontSize_ = 0;
    kibu::ColorValue PenColor_ = 0;
    std::int32_t PenWidth_ = 1;
    kibu::ColorValue BrushColor_ = 0xFFFFFF;
    kibu::BrushStyle BrushStyle_ = kibu::BrushStyle::Solid;
    kibu::Point Position_;
    std::vector<QLineF> PendingLines_;
    std::vector<double> PendingReach_; // how far each line may touch, off its centre line
    QPen PendingPen_;
    std::vector<LaidOutText> Texts_;
    QFont TextFont_; // and the resolution the texts were laid out for
    QPoint TextDpi_;
    double DevicePixel_ = 0; // 0: not known
};
