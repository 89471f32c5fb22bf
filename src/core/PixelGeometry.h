#pragma once
// Points, sizes and rectangles in whole pixels, y growing downward: the one
// vocabulary of the drawings, the window and its controls. A rectangle's right
// and bottom lie just outside it.

#include <cstdint>

namespace kibu {

struct Point {
    std::int32_t X = 0, Y = 0;
    bool operator==(const Point&) const = default;
};

struct Size {
    std::int32_t Width = 0, Height = 0;
    bool operator==(const Size&) const = default;
};

struct Rect {
    std::int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;

    constexpr std::int32_t Width() const { return Right - Left; }
    constexpr std::int32_t Height() const { return Bottom - Top; }
    bool operator==(const Rect&) const = default;
};

// The rectangle of Width x Height pixels whose top-left pixel is (Left, Top).
inline constexpr Rect Bounds(std::int32_t Left, std::int32_t Top, std::int32_t Width, std::int32_t Height)
{
    return {Left, Top, Left + Width, Top + Height};
}

} // namespace kibu
