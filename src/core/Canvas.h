#pragma once
// What the program's drawings (the gauge, the forecast chart) draw with: a
// small abstract canvas, carried out by each drawing backend.

#include "ColorValue.h"
#include "PixelGeometry.h"

#include <cstdint>
#include <string_view>

namespace kibu {

enum class BrushStyle { Solid, Clear };

class Canvas {
public:
    virtual ~Canvas() = default;
    virtual void SetPenColor(ColorValue Color) = 0;
    virtual void SetPenWidth(std::int32_t Width) = 0;
    virtual void SetBrushColor(ColorValue Color) = 0;
    virtual void SetBrushStyle(BrushStyle Style) = 0;
    // A wedge of the ellipse in Bounds, swept counter-clockwise on screen from
    // the radial through First to the radial through Second.
    virtual void Pie(const Rect& Bounds, Point First, Point Second) = 0;
    // The ellipse inscribed in Bounds.
    virtual void Ellipse(const Rect& Bounds) = 0;
    // R in the brush colour, no outline; nothing under a clear brush or for an empty R.
    virtual void FillRect(const Rect& R) = 0;
    virtual void MoveTo(Point To) = 0;
    // A line from the current position up to, not including, To.
    virtual void LineTo(Point To) = 0;
    virtual Size TextExtent(std::string_view Text) = 0;
    // Text with its top-left corner at At; no background under a clear brush.
    virtual void TextOut(Point At, std::string_view Text) = 0;
    // The font's size in points: its pixel height × 72 / pixels per inch, rounded.
    virtual std::int32_t FontSize() = 0;
};

} // namespace kibu
