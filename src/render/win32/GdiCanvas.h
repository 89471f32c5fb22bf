#pragma once
// The gauge's canvas over a GDI device context. Pen, brush and font live as
// long as the canvas, from one paint to the next; the device context is lent
// for the length of a paint. Figures, pens and text are GDI's own, at the
// device's resolution: coordinates are logical pixels (96 to the inch), each
// Scale device pixels.

#include "Canvas.h"

#include "Win32Api.h"

class TGdiCanvas final : public kibu::Canvas {
public:
    TGdiCanvas() = default;
    ~TGdiCanvas() override;
    TGdiCanvas(const TGdiCanvas&) = delete;
    TGdiCanvas& operator=(const TGdiCanvas&) = delete;

    // Draws on Dc until End; text in Font (not owned; made for the device's
    // resolution, see CreateGdiFont) and TextColor.
    void Begin(HDC Dc, HFONT Font, COLORREF TextColor, double Scale = 1);
    void End();

    void SetPenColor(kibu::ColorValue Color) override;
    void SetPenWidth(std::int32_t Width) override;
    void SetBrushColor(kibu::ColorValue Color) override;
    void SetBrushStyle(kibu::BrushStyle Style) override;
    void Pie(const kibu::Rect& Bounds, kibu::Point First, kibu::Point Second) override;
    void Ellipse(const kibu::Rect& Bounds) override;
    void FillRect(const kibu::Rect& R) override;
    void MoveTo(kibu::Point To) override;
    void LineTo(kibu::Point To) override;
    kibu::Size TextExtent(std::string_view Text) override;
    void TextOut(kibu::Point At, std::string_view Text) override;
    std::int32_t FontSize() override;

private:
    // Selects pen and brush as they are now into the device context.
    void Prepare();
    int Device(std::int32_t Logical) const;
    RECT Device(const kibu::Rect& R) const;
    int DevicePenWidth() const;

    HDC Dc_ = nullptr;
    HFONT Font_ = nullptr;
    COLORREF TextColor_ = 0;
    double Scale_ = 1;
    HGDIOBJ SavedPen_ = nullptr, SavedBrush_ = nullptr, SavedFont_ = nullptr;
    HPEN Pen_ = nullptr;
    HBRUSH Brush_ = nullptr;
    bool PenStale_ = true, BrushStale_ = true;
    kibu::ColorValue PenColor_ = 0;
    std::int32_t PenWidth_ = 1;
    kibu::ColorValue BrushColor_ = 0xFFFFFF;
    kibu::BrushStyle BrushStyle_ = kibu::BrushStyle::Solid;
};
