#pragma once
// Reading a rendered gauge back: the colour at an angle and radius from its centre.

#include "Gauge.h"

#include <QImage>

#include <cmath>
#include <numbers>

namespace kibu::test {

// Degrees clockwise from straight up, Radius pixels out, in logical pixels of a
// gauge drawn for a Width x Height client; colours as 0xRRGGBB.
inline QRgb GaugePixel(const QImage& Image, int Width, int Height, double Degrees, double Radius)
{
    const gauge::Geometry G = gauge::ComputeGeometry(Width, Height);
    const double A = Degrees * std::numbers::pi / 180;
    const double Scale = Image.devicePixelRatio();
    const double X = (G.Centre.X + 0.5 + Radius * std::sin(A)) * Scale;
    const double Y = (G.Centre.Y + 0.5 - Radius * std::cos(A)) * Scale;
    return Image.pixel(static_cast<int>(X), static_cast<int>(Y)) & 0xFFFFFF;
}

inline QRgb Rgb(ColorValue C)
{
    return qRgb(static_cast<int>(C & 0xFF), static_cast<int>(C >> 8 & 0xFF), static_cast<int>(C >> 16 & 0xFF)) &
           0xFFFFFF;
}

} // namespace kibu::test
