#include "GdiCanvas.h"

#include "GdiRender.h"

namespace {

std::wstring WideText(std::string_view Text)
{
    return Wide(std::string(Text));
}

} // namespace

TGdiCanvas::~TGdiCanvas()
{
    End();
    if (Pen_ != nullptr)
        DeleteObject(Pen_);
    if (Brush_ != nullptr)
        DeleteObject(Brush_);
}

void TGdiCanvas::Begin(HDC Dc, HFONT Font, COLORREF TextColor)
{
    Dc_ = Dc;
    Font_ = Font;
    TextColor_ = TextColor;
    SavedFont_ = Font_ != nullptr ? SelectObject(Dc_, Font_) : nullptr;
    SavedPen_ = SavedBrush_ = nullptr;
    PenStale_ = BrushStale_ = true;
}

void TGdiCanvas::End()
{
    if (Dc_ == nullptr)
        return;
    if (SavedPen_ != nullptr)
        SelectObject(Dc_, SavedPen_);
    if (SavedBrush_ != nullptr)
        SelectObject(Dc_, SavedBrush_);
    if (SavedFont_ != nullptr)
        SelectObject(Dc_, SavedFont_);
    Dc_ = nullptr;
}

void TGdiCanvas::SetPenColor(kibu::ColorValue Color)
{
    PenStale_ = PenStale_ || Color != PenColor_;
    PenColor_ = Color;
}

void TGdiCanvas::SetPenWidth(std::int32_t Width)
{
    PenStale_ = PenStale_ || Width != PenWidth_;
    PenWidth_ = Width;
}

void TGdiCanvas::SetBrushColor(kibu::ColorValue Color)
{
    BrushStale_ = BrushStale_ || Color != BrushColor_;
    BrushColor_ = Color;
}

void TGdiCanvas::SetBrushStyle(kibu::BrushStyle Style)
{
    BrushStale_ = BrushStale_ || Style != BrushStyle_;
    BrushStyle_ = Style;
}

void TGdiCanvas::Prepare()
{
    if (PenStale_) {
        // A solid pen that copies its colour; wider than 1 it is GDI's
        // geometric pen, with round ends.
        HPEN Next = CreatePen(PS_SOLID, PenWidth_, PenColor_ & 0xFFFFFF);
        const HGDIOBJ Old = SelectObject(Dc_, Next);
        if (SavedPen_ == nullptr)
            SavedPen_ = Old;
        if (Pen_ != nullptr)
            DeleteObject(Pen_);
        Pen_ = Next;
        PenStale_ = false;
    }
    if (BrushStale_) {
        HBRUSH Next = BrushStyle_ == kibu::BrushStyle::Solid ? CreateSolidBrush(BrushColor_ & 0xFFFFFF) : nullptr;
        const HGDIOBJ Old = SelectObject(Dc_, Next != nullptr ? Next : GetStockObject(NULL_BRUSH));
        if (SavedBrush_ == nullptr)
            SavedBrush_ = Old;
        if (Brush_ != nullptr)
            DeleteObject(Brush_);
        Brush_ = Next;
        BrushStale_ = false;
    }
}

void TGdiCanvas::Pie(const kibu::Rect& Bounds, kibu::Point First, kibu::Point Second)
{
    if (Dc_ == nullptr)
        return;
    Prepare();
    // GDI's arcs run counter-clockwise unless told otherwise, as the gauge expects.
    ::Pie(Dc_, Bounds.Left, Bounds.Top, Bounds.Right, Bounds.Bottom, First.X, First.Y, Second.X, Second.Y);
}

void TGdiCanvas::Ellipse(const kibu::Rect& Bounds)
{
    if (Dc_ == nullptr)
        return;
    Prepare();
    ::Ellipse(Dc_, Bounds.Left, Bounds.Top, Bounds.Right, Bounds.Bottom);
}

void TGdiCanvas::FillRect(const kibu::Rect& R)
{
    if (Dc_ == nullptr || BrushStyle_ != kibu::BrushStyle::Solid)
        return;
    Prepare();
    const RECT Area{R.Left, R.Top, R.Right, R.Bottom};
    ::FillRect(Dc_, &Area, Brush_);
}

void TGdiCanvas::MoveTo(kibu::Point To)
{
    if (Dc_ != nullptr)
        MoveToEx(Dc_, To.X, To.Y, nullptr);
}

void TGdiCanvas::LineTo(kibu::Point To)
{
    if (Dc_ == nullptr)
        return;
    Prepare();
    ::LineTo(Dc_, To.X, To.Y);
}

kibu::Extent TGdiCanvas::TextExtent(std::string_view Text)
{
    if (Dc_ == nullptr)
        return {};
    const std::wstring Label = WideText(Text);
    SIZE Size{};
    GetTextExtentPoint32W(Dc_, Label.c_str(), static_cast<int>(Label.size()), &Size);
    return {Size.cx, Size.cy};
}

void TGdiCanvas::TextOut(kibu::Point At, std::string_view Text)
{
    if (Dc_ == nullptr)
        return;
    Prepare();
    const std::wstring Label = WideText(Text);
    // A clear brush leaves the text without a background box.
    if (BrushStyle_ == kibu::BrushStyle::Solid) {
        SetBkMode(Dc_, OPAQUE);
        SetBkColor(Dc_, BrushColor_ & 0xFFFFFF);
    } else {
        SetBkMode(Dc_, TRANSPARENT);
    }
    SetTextColor(Dc_, TextColor_);
    SetTextAlign(Dc_, TA_LEFT | TA_TOP | TA_NOUPDATECP);
    ::TextOutW(Dc_, At.X, At.Y, Label.c_str(), static_cast<int>(Label.size()));
}

std::int32_t TGdiCanvas::FontSize()
{
    LOGFONTW Face{};
    if (Font_ == nullptr || GetObjectW(Font_, sizeof Face, &Face) == 0)
        return 0;
    // Points from the pixel height at the screen's density, as the platform derives them.
    HDC Screen = GetDC(nullptr);
    const int Dpi = GetDeviceCaps(Screen, LOGPIXELSY);
    ReleaseDC(nullptr, Screen);
    const int Height = Face.lfHeight < 0 ? -Face.lfHeight : Face.lfHeight;
    return MulDiv(Height, 72, Dpi > 0 ? Dpi : 96);
}
