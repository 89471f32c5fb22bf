#pragma once
// The gauge's canvas over a <canvas> element's 2D context. Pen and brush live
// in the canvas; each figure hands the page everything it is drawn with.

#include "Font.h"
#include "Canvas.h"

#include <string>

class TWebCanvas final : public kibu::Canvas {
public:
    // Draws on the page's canvas element Element (WebCanvas.js) in logical
    // pixels, Scale device pixels each, until End; text in Font and TextColor.
    void Begin(int Element, double Scale, const TFont& Font, kibu::ColorValue TextColor);
    void End();
    // The whole surface in Color, the pen and brush left as they are.
    void FillAll(kibu::ColorValue Color);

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
    // The brush as the page takes it: a colour, or -1 under a clear brush.
    int Brush() const;

    int Element_ = -1;
    std::int32_t FontSize_ = 0;
    std::int32_t TextHeight_ = 0;
    kibu::ColorValue PenColor_ = 0;
    std::int32_t PenWidth_ = 1;
    kibu::ColorValue BrushColor_ = 0xFFFFFF;
    kibu::BrushStyle BrushStyle_ = kibu::BrushStyle::Solid;
    kibu::Point Position_;
};
