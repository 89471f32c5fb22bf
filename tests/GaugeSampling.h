#pragma once
// Reading a rendered gauge back: the colour at an angle and radius from its centre.

#include "Gauge.h"

#include <cmath>
#include <cstdint>
#include <numbers>

namespace kibu::test {

// Degrees clockwise from straight up, Radius pixels out, in logical pixels of a
// gauge drawn for a Width x Height client; colours as 0xRRGGBB. Image is a
// QImage or a PngImage: pixel(X, Y) and devicePixelRatio().
template <class Image>
std::uint32_t GaugePixel(const Image& Picture, int Width, int Height, double Degrees, double Radius)
{
    const gauge::Geometry G = gauge::ComputeGeometry(Width, Height);
    const double A = Degrees * std::numbers::pi / 180;
    const double Scale = Picture.devicePixelRatio();
    const double X = (G.Centre.X + 0.5 + Radius * std::sin(A)) * Scale;
    const double Y = (G.Centre.Y + 0.5 - Radius * std::cos(A)) * Scale;
    return Picture.pixel(static_cast<int>(X), static_cast<int>(Y)) & 0xFFFFFF;
}

// A colour value (0x00BBGGRR) as 0xRRGGBB.
inline std::uint32_t Rgb(ColorValue C)
{
    return (C & 0xFF) << 16 | (C & 0xFF00) | (C >> 16 & 0xFF);
}

} // namespace kibu::test
