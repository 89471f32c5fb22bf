#include "Gauge.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace kibu {

namespace {

// 32-bit results of wider arithmetic wrap as the 32-bit arithmetic would,
// without signed overflow, for any client size.
std::int32_t Wrap(std::int64_t Value)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(Value));
}

std::int32_t Div(std::int64_t A, std::int64_t B)
{
    return Wrap(A / B);
}

Point OffsetFromCentre(const gauge::Geometry& G, std::int64_t Dx, std::int64_t Dy)
{
    return {Wrap(G.Centre.X + Dx), Wrap(G.Centre.Y - Dy)};
}

// The tick point at radius R, from the sine and cosine held in 32 bits.
Point TickPoint(const gauge::Geometry& G, std::int64_t R, float Sin, float Cos)
{
    return OffsetFromCentre(G, gauge::RoundHalfEven(static_cast<double>(R) * Sin),
                            gauge::RoundHalfEven(static_cast<double>(R) * Cos));
}

Rect Square(Point Centre, std::int32_t Radius)
{
    return {Wrap(std::int64_t{Centre.X} - Radius), Wrap(std::int64_t{Centre.Y} - Radius),
            Wrap(std::int64_t{Centre.X} + Radius + 1), Wrap(std::int64_t{Centre.Y} + Radius + 1)};
}

} // namespace

Rect InflateRect(Rect R, std::int32_t Dx, std::int32_t Dy)
{
    return {Wrap(std::int64_t{R.Left} - Dx), Wrap(std::int64_t{R.Top} - Dy), Wrap(std::int64_t{R.Right} + Dx),
            Wrap(std::int64_t{R.Bottom} + Dy)};
}

namespace gauge {

std::int64_t RoundHalfEven(double X)
{
    // Only radii times sines reach here: far inside the 64-bit range.
    const double Floor = std::floor(X);
    const double Fraction = X - Floor;
    auto Result = static_cast<std::int64_t>(Floor);
    if (Fraction > 0.5 || (Fraction == 0.5 && Result % 2 != 0))
        ++Result;
    return Result;
}

Point RimPoint(const Geometry& G, std::int32_t R, double A)
{
    return OffsetFromCentre(G, RoundHalfEven(R * std::sin(A)), RoundHalfEven(R * std::cos(A)));
}

Geometry ComputeGeometry(std::int32_t ClientWidth, std::int32_t ClientHeight)
{
    Geometry G;
    G.Centre = {Div(ClientWidth, 2), Wrap(std::int64_t{Div(ClientHeight, 2)} - 20)};
    G.Radius = Wrap(std::int64_t{std::min(G.Centre.X, G.Centre.Y)} - GaugeMargin);
    G.HubRadius = Div(G.Radius, HubDivisor);
    G.Dial = Square(G.Centre, G.Radius);
    G.Hub = Square(G.Centre, G.HubRadius);
    G.Gap = InflateRect(G.Dial, RimWidth / 2, RimWidth / 2);
    G.O5 = RimPoint(G, G.Radius, GapStartAngle);
    G.O355 = RimPoint(G, G.Radius, GapEndAngle);
    G.I5 = RimPoint(G, G.HubRadius, GapStartAngle);
    G.I355 = RimPoint(G, G.HubRadius, GapEndAngle);
    return G;
}

} // namespace gauge

void DrawGauge(Canvas& Target, std::int32_t ClientWidth, std::int32_t ClientHeight, const StageArray& Totals,
               ColorValue FormColor, ColorValue ScaleColor)
{
    using namespace gauge;
    const Geometry G = ComputeGeometry(ClientWidth, ClientHeight);

    Target.SetPenWidth(1);

    // Sectors, clockwise from the start angle, each as many steps wide as its total.
    float Angle = StartAngle;
    for (std::size_t Stage = 0; Stage < Totals.size(); ++Stage) {
        Target.SetPenColor(StageColors[Stage]);
        Target.SetBrushColor(StageColors[Stage]);
        if (Totals[Stage] <= 0)
            continue;
        const auto End = static_cast<float>(static_cast<double>(Totals[Stage]) * StepAngle + Angle);
        // Counter-clockwise from the end radial back to the start covers a to e clockwise.
        Target.Pie(G.Dial, RimPoint(G, G.Radius, End), RimPoint(G, G.Radius, Angle));
        Angle = End;
    }

    // Rim.
    Target.SetPenColor(ScaleColor);
    Target.SetPenWidth(RimWidth);
    Target.SetBrushStyle(BrushStyle::Clear);
    Target.Ellipse(G.Dial);

    // Hub.
    Target.SetPenColor(ScaleColor);
    Target.SetBrushColor(FormColor);
    Target.SetBrushStyle(BrushStyle::Solid);
    Target.Ellipse(G.Hub);

    // The notch at the top: the sweep from 5 to 355 degrees counter-clockwise passes over the top.
    Target.SetPenColor(FormColor);
    Target.SetPenWidth(1);
    Target.SetBrushColor(FormColor);
    Target.Pie(G.Gap, G.O5, G.O355);

    // Its two sides.
    Target.SetPenColor(ScaleColor);
    Target.SetPenWidth(RimWidth);
    Target.SetBrushStyle(BrushStyle::Clear);
    Target.MoveTo(G.I5);
    Target.LineTo(G.O5);
    Target.MoveTo(G.I355);
    Target.LineTo(G.O355);

    // Scale: ticks on the 32-bit running sum of steps, every fifth one labelled.
    Angle = StartAngle;
    for (std::int32_t Tick = 0; Tick <= ScaleSteps; ++Tick) {
        const auto Sin = static_cast<float>(std::sin(static_cast<double>(Angle)));
        const auto Cos = static_cast<float>(std::cos(static_cast<double>(Angle)));
        const bool Major = Tick % LabelEvery == 0;
        const std::int64_t TickEnd = std::int64_t{G.Radius} + (Major ? MajorTickLength : MinorTickLength) + 1;
        Target.MoveTo(TickPoint(G, G.Radius, Sin, Cos));
        Target.LineTo(TickPoint(G, TickEnd, Sin, Cos));
        if (Major) {
            const std::string Label = std::to_string(Tick);
            const Size Size = Target.TextExtent(Label);
            const std::int64_t LabelRadius = TickEnd + Target.FontSize() + RimWidth / 2;
            const Point At = TickPoint(G, LabelRadius, Sin, Cos);
            Target.TextOut({Wrap(std::int64_t{At.X} - Size.Width / 2), Wrap(std::int64_t{At.Y} - Size.Height / 2)},
                           Label);
        }
        Angle = static_cast<float>(static_cast<double>(Angle) + StepAngle);
    }

    Target.SetBrushStyle(BrushStyle::Solid);
}

} // namespace kibu
