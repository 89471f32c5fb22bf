#include "GdiCanvas.h"

#include "GdiRender.h"

#include <cmath>

namespace {

std::wstring WideText(std::string_view Text)
{
    return Wide(std::string(Text));
}

// An elliptic region inscribed in R moved out by Out pixels on every side (in, when negative).
HRGN EllipseRegion(const RECT& R, int Out)
{
    return CreateEllipticRgn(R.left - Out, R.top - Out, R.right + Out, R.bottom + Out);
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

void TGdiCanvas::Begin(HDC Dc, HFONT Font, COLORREF TextColor, double Scale)
{
    Dc_ = Dc;
    Font_ = Font;
    TextColor_ = TextColor;
    Scale_ = Scale;
    SavedFont_ = Font_ != nullptr ? SelectObject(Dc_, Font_) : nullptr;
    SavedPen_ = SavedBrush_ = nullptr;
    // Made and selected anew on this device, at its scale.
    PenStale_ = BrushStale_ = true;
}

int TGdiCanvas::Device(std::int32_t Logical) const
{
    return Scale_ == 1 ? Logical : static_cast<int>(std::lround(Logical * Scale_));
}

RECT TGdiCanvas::Device(const kibu::Rect& R) const
{
    return {Device(R.Left), Device(R.Top), Device(R.Right), Device(R.Bottom)};
}

int TGdiCanvas::DevicePenWidth() const
{
    return PenWidth_ <= 1 ? PenWidth_ : Device(PenWidth_);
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
        HPEN Next = CreatePen(PS_SOLID, DevicePenWidth(), PenColor_ & 0xFFFFFF);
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
    const RECT R = Device(Bounds);
    ::Pie(Dc_, R.left, R.top, R.right, R.bottom, Device(First.X), Device(First.Y), Device(Second.X), Device(Second.Y));
}

void TGdiCanvas::Ellipse(const kibu::Rect& Bounds)
{
    if (Dc_ == nullptr)
        return;
    Prepare();
    const RECT R = Device(Bounds);
    const int Pen = DevicePenWidth();
    if (Pen <= 1) {
        ::Ellipse(Dc_, R.left, R.top, R.right, R.bottom);
        return;
    }
    // A wide outline as the ring it covers, over the inside in the brush: the
    // figure GDI's wide pen draws, and Wine widens such a pen into a polygon
    // at a cost that grows with the ellipse (85 ms for the 4K rim).
    if (BrushStyle_ == kibu::BrushStyle::Solid) {
        const HRGN Inside = EllipseRegion(R, 0);
        FillRgn(Dc_, Inside, Brush_);
        DeleteObject(Inside);
    }
    const HRGN Ring = EllipseRegion(R, Pen / 2);
    const HRGN Hole = EllipseRegion(R, Pen / 2 - Pen);
    CombineRgn(Ring, Ring, Hole, RGN_DIFF);
    const HBRUSH Ink = CreateSolidBrush(PenColor_ & 0xFFFFFF);
    FillRgn(Dc_, Ring, Ink);
    DeleteObject(Ink);
    DeleteObject(Hole);
    DeleteObject(Ring);
}

void TGdiCanvas::FillRect(const kibu::Rect& R)
{
    if (Dc_ == nullptr || BrushStyle_ != kibu::BrushStyle::Solid)
        return;
    Prepare();
    const RECT Area = Device(R);
    ::FillRect(Dc_, &Area, Brush_);
}

void TGdiCanvas::MoveTo(kibu::Point To)
{
    if (Dc_ != nullptr)
        MoveToEx(Dc_, Device(To.X), Device(To.Y), nullptr);
}

void TGdiCanvas::LineTo(kibu::Point To)
{
    if (Dc_ == nullptr)
        return;
    Prepare();
    ::LineTo(Dc_, Device(To.X), Device(To.Y));
}

kibu::Size TGdiCanvas::TextExtent(std::string_view Text)
{
    if (Dc_ == nullptr)
        return {};
    const std::wstring Label = WideText(Text);
    SIZE Size{};
    GetTextExtentPoint32W(Dc_, Label.c_str(), static_cast<int>(Label.size()), &Size);
    if (Scale_ == 1)
        return {Size.cx, Size.cy};
    return {static_cast<std::int32_t>(std::lround(Size.cx / Scale_)),
            static_cast<std::int32_t>(std::lround(Size.cy / Scale_))};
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
    ::TextOutW(Dc_, Device(At.X), Device(At.Y), Label.c_str(), static_cast<int>(Label.size()));
}

std::int32_t TGdiCanvas::FontSize()
{
    LOGFONTW Face{};
    if (Font_ == nullptr || GetObjectW(Font_, sizeof Face, &Face) == 0)
        return 0;
    // Points from the pixel height in logical pixels, 96 to the inch: the
    // font was made for the device, Scale times as tall.
    const double Height = (Face.lfHeight < 0 ? -Face.lfHeight : Face.lfHeight) / Scale_;
    return static_cast<std::int32_t>(std::lround(Height * 72 / 96));
}
