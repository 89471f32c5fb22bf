#pragma once
// The ripeness gauge: the whole drawing sequence, computed from the client
// size, the stage totals, the form's colour and the canvas font, against a
// small abstract canvas.
//
// Angles are in radians from straight up, growing clockwise on screen (y grows
// downward).

#include "Canvas.h"
#include "PackageState.h"

#include <cstdint>

namespace kibu {

// Left and top move out by Dx and Dy, right and bottom too; negative amounts move them in.
Rect InflateRect(Rect R, std::int32_t Dx, std::int32_t Dy);

namespace gauge {

inline constexpr std::int32_t ScaleSteps = 100;
inline constexpr std::int32_t GaugeMargin = 32;
inline constexpr std::int32_t HubDivisor = 4;
// The scale's colour (rim, hub ring, notch sides, ticks) in the standard
// scheme; the window draws it in the system's text colour instead, so that a
// dark or high-contrast face does not swallow it.
inline constexpr ColorValue RimColor = 0;
inline constexpr std::int32_t MinorTickLength = 2;
inline constexpr std::int32_t MajorTickLength = 5;
inline constexpr std::int32_t LabelEvery = 5;
inline constexpr std::int32_t RimWidth = 2;
inline constexpr ColorValue StageColors[StageCount] = {
    0x0070BF20, 0x004FE0EF, 0x00B09FDF, 0x00308FFF, 0x00001FF0, 0x009F40FF, 0x0020104F,
};

// 5 degrees held in 32 bits, where the first sector and tick 0 begin.
inline constexpr float StartAngle = static_cast<float>(0.08726646259971648);
inline constexpr double ScaleArc = 6.1086523819801535;      // 350 degrees
inline constexpr double GapStartAngle = 0.08726646259971648; // 5 degrees, full precision
inline constexpr double GapEndAngle = 6.1959188445798700;    // 355 degrees, full precision
inline constexpr float StepAngle = static_cast<float>(ScaleArc / ScaleSteps);

// Everything that follows from the client size alone.
struct Geometry {
    Point Centre;
    std::int32_t Radius = 0;    // dial radius; not clamped, may be zero or negative
    std::int32_t HubRadius = 0;
    Rect Dial, Hub, Gap;
    Point O5, O355, I5, I355;   // ends of the gap lines on the rim and the hub
};

Geometry ComputeGeometry(std::int32_t ClientWidth, std::int32_t ClientHeight);

// x rounded to the nearest integer, halves to the even neighbour.
std::int64_t RoundHalfEven(double X);

// The rim point at radius R and angle A.
Point RimPoint(const Geometry& G, std::int32_t R, double A);

} // namespace gauge

// Draws the whole gauge. Leaves the brush solid and the pen at the scale's
// colour and the rim's width. The sectors rely on the brush being solid on entry.
void DrawGauge(Canvas& Target, std::int32_t ClientWidth, std::int32_t ClientHeight, const StageArray& Totals,
               ColorValue FormColor, ColorValue ScaleColor = gauge::RimColor);

} // namespace kibu
