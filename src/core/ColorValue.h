#pragma once
// A plain colour, as the drawings and the window system's colours are given.

#include <cstdint>

namespace kibu {

// Red in bits 0-7, green in 8-15, blue in 16-23.
using ColorValue = std::uint32_t;

inline constexpr ColorValue RGBValue(int Red, int Green, int Blue)
{
    return static_cast<ColorValue>(Red) | static_cast<ColorValue>(Green) << 8 | static_cast<ColorValue>(Blue) << 16;
}

} // namespace kibu
