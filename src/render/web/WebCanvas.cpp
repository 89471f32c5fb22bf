#include "WebCanvas.h"

#include "WebRender.h"

#include <emscripten.h>

// Each figure is handed over whole, with its pen and brush; WebCanvas.js draws it.
// clang-format off
EM_JS(void, KibuCanvasBegin, (int Element, double Scale, const char* Font, int TextColor), {
    Module.kibuCanvas.begin(Element, Scale, UTF8ToString(Font), TextColor);
});
EM_JS(void, KibuCanvasFillAll, (int Element, int Color), { Module.kibuCanvas.fillAll(Element, Color); });
EM_JS(int, KibuCanvasTextHeight, (int Element), { return Module.kibuCanvas.textHeight(Element); });
EM_JS(void, KibuCanvasPie, (int Element, int Left, int Top, int Right, int Bottom, int X1, int Y1, int X2, int Y2,
                            int Pen, int Width, int Brush), {
    Module.kibuCanvas.pie(Element, Left, Top, Right, Bottom, X1, Y1, X2, Y2, Pen, Width, Brush);
});
EM_JS(void, KibuCanvasEllipse, (int Element, int Left, int Top, int Right, int Bottom, int Pen, int Width, int Brush), {
    Module.kibuCanvas.ellipse(Element, Left, Top, Right, Bottom, Pen, Width, Brush);
});
EM_JS(void, KibuCanvasFillRect, (int Element, int Left, int Top, int Right, int Bottom, int Brush), {
    Module.kibuCanvas.fillRect(Element, Left, Top, Right, Bottom, Brush);
});
EM_JS(void, KibuCanvasLine, (int Element, int X1, int Y1, int X2, int Y2, int Pen, int Width), {
    Module.kibuCanvas.line(Element, X1, Y1, X2, Y2, Pen, Width);
});
EM_JS(int, KibuCanvasTextWidth, (int Element, const char* Text, int Length), {
    return Module.kibuCanvas.textWidth(Element, UTF8ToString(Text, Length));
});
EM_JS(void, KibuCanvasText, (int Element, int X, int Y, const char* Text, int Length, int Brush), {
    Module.kibuCanvas.text(Element, X, Y, UTF8ToString(Text, Length), Brush);
});
// clang-format on

namespace {

int Colour(kibu::ColorValue Color)
{
    return static_cast<int>(Color & 0xFFFFFF);
}

} // namespace

void TWebCanvas::Begin(int Element, double Scale, const TFont& Font, kibu::ColorValue TextColor)
{
    Element_ = Element;
    KibuCanvasBegin(Element_, Scale, CssFont(Font).c_str(), Colour(TextColor));
    // Asked for 21 times a paint, and the same for every text in one font.
    TextHeight_ = KibuCanvasTextHeight(Element_);
    FontSize_ = Font.Size();
}

void TWebCanvas::End()
{
    Element_ = -1;
}

void TWebCanvas::FillAll(kibu::ColorValue Color)
{
    if (Element_ >= 0)
        KibuCanvasFillAll(Element_, Colour(Color));
}

int TWebCanvas::Brush() const
{
    return BrushStyle_ == kibu::BrushStyle::Solid ? Colour(BrushColor_) : -1;
}

void TWebCanvas::Pie(const kibu::Rect& Bounds, kibu::Point First, kibu::Point Second)
{
    if (Element_ < 0)
        return;
    KibuCanvasPie(Element_, Bounds.Left, Bounds.Top, Bounds.Right, Bounds.Bottom, First.X, First.Y, Second.X,
                  Second.Y, Colour(PenColor_), PenWidth_, Brush());
}

void TWebCanvas::Ellipse(const kibu::Rect& Bounds)
{
    if (Element_ < 0)
        return;
    KibuCanvasEllipse(Element_, Bounds.Left, Bounds.Top, Bounds.Right, Bounds.Bottom, Colour(PenColor_), PenWidth_,
                      Brush());
}

void TWebCanvas::FillRect(const kibu::Rect& R)
{
    if (Element_ < 0 || BrushStyle_ != kibu::BrushStyle::Solid || R.Right <= R.Left || R.Bottom <= R.Top)
        return;
    KibuCanvasFillRect(Element_, R.Left, R.Top, R.Right, R.Bottom, Brush());
}

void TWebCanvas::LineTo(kibu::Point To)
{
    const kibu::Point From = Position_;
    Position_ = To;
    if (Element_ < 0)
        return;
    KibuCanvasLine(Element_, From.X, From.Y, To.X, To.Y, Colour(PenColor_), PenWidth_);
}

kibu::Size TWebCanvas::TextExtent(std::string_view Text)
{
    if (Element_ < 0)
        return {};
    return {KibuCanvasTextWidth(Element_, Text.data(), static_cast<int>(Text.size())), TextHeight_};
}

void TWebCanvas::TextOut(kibu::Point At, std::string_view Text)
{
    if (Element_ < 0)
        return;
    KibuCanvasText(Element_, At.X, At.Y, Text.data(), static_cast<int>(Text.size()), Brush());
}

std::int32_t TWebCanvas::FontSize()
{
    return FontSize_;
}
