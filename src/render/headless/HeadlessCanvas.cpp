#include "HeadlessCanvas.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace {

constexpr double TwoPi = 2 * std::numbers::pi;

// 0x00BBGGRR as 0x00RRGGBB.
std::uint32_t Rgb(kibu::ColorValue C)
{
    return (C & 0xFF) << 16 | (C & 0xFF00) | (C >> 16 & 0xFF);
}

// Angle of (Dx, Dy) counter-clockwise on screen from three o'clock; y grows downward.
double ScreenAngle(double Dx, double Dy)
{
    const double A = std::atan2(-Dy, Dx);
    return A < 0 ? A + TwoPi : A;
}

} // namespace

THeadlessImage::THeadlessImage(std::int32_t Width, std::int32_t Height, std::uint32_t Fill)
    : Width_(std::max(Width, 0)), Height_(std::max(Height, 0)),
      Pixels_(static_cast<std::size_t>(Width_) * static_cast<std::size_t>(Height_), Fill)
{
}

std::uint32_t THeadlessImage::Pixel(std::int32_t X, std::int32_t Y) const
{
    if (X < 0 || Y < 0 || X >= Width_ || Y >= Height_)
        throw std::out_of_range("a pixel outside the image");
    return Pixels_[static_cast<std::size_t>(Y) * static_cast<std::size_t>(Width_) + static_cast<std::size_t>(X)];
}

void THeadlessImage::Plot(std::int32_t X, std::int32_t Y, std::uint32_t Rgb)
{
    if (X >= 0 && Y >= 0 && X < Width_ && Y < Height_)
        Pixels_[static_cast<std::size_t>(Y) * static_cast<std::size_t>(Width_) + static_cast<std::size_t>(X)] = Rgb;
}

void THeadlessCanvas::Begin(THeadlessImage& Target, const TFont& Font, kibu::ColorValue TextColor)
{
    Target_ = &Target;
    Font_ = Font;
    TextColor_ = TextColor;
}

void THeadlessCanvas::Fill(const kibu::Rect& R, kibu::ColorValue Color)
{
    const std::uint32_t Value = Rgb(Color);
    for (std::int32_t Y = std::max(R.Top, 0); Y < std::min(R.Bottom, Target_->Height()); ++Y)
        for (std::int32_t X = std::max(R.Left, 0); X < std::min(R.Right, Target_->Width()); ++X)
            Target_->Plot(X, Y, Value);
}

void THeadlessCanvas::FillRect(const kibu::Rect& R)
{
    if (BrushStyle_ == kibu::BrushStyle::Solid)
        Fill(R, BrushColor_);
}

void THeadlessCanvas::Line(kibu::Point From, kibu::Point To, kibu::ColorValue Color, std::int32_t Width)
{
    // Bresenham's steps, the end point left out; each step a square of the pen's width.
    const std::uint32_t Value = Rgb(Color);
    const std::int32_t Pen = std::max(Width, 1);
    const std::int64_t Dx = std::abs(std::int64_t{To.X} - From.X), Dy = -std::abs(std::int64_t{To.Y} - From.Y);
    const std::int32_t Sx = From.X < To.X ? 1 : -1, Sy = From.Y < To.Y ? 1 : -1;
    std::int64_t Error = Dx + Dy;
    std::int64_t X = From.X, Y = From.Y;
    while (X != To.X || Y != To.Y) {
        for (std::int32_t Oy = -(Pen - 1) / 2; Oy <= Pen / 2; ++Oy)
            for (std::int32_t Ox = -(Pen - 1) / 2; Ox <= Pen / 2; ++Ox)
                Target_->Plot(static_cast<std::int32_t>(X + Ox), static_cast<std::int32_t>(Y + Oy), Value);
        const std::int64_t Twice = 2 * Error;
        if (Twice >= Dy) {
            Error += Dy;
            X += Sx;
        }
        if (Twice <= Dx) {
            Error += Dx;
            Y += Sy;
        }
    }
}

void THeadlessCanvas::LineTo(kibu::Point To)
{
    Line(At_, To, PenColor_, PenWidth_);
    At_ = To;
}

void THeadlessCanvas::Oval(const kibu::Rect& Bounds, const kibu::Point* First, const kibu::Point* Second)
{
    const double Left = std::min(Bounds.Left, Bounds.Right), Right = std::max(Bounds.Left, Bounds.Right);
    const double Top = std::min(Bounds.Top, Bounds.Bottom), Bottom = std::max(Bounds.Top, Bounds.Bottom);
    const double Cx = (Left + Right) / 2, Cy = (Top + Bottom) / 2, A = (Right - Left) / 2, B = (Bottom - Top) / 2;
    if (A <= 0 || B <= 0)
        return;
    // A point stands for its pixel's centre.
    const auto Direction = [&](kibu::Point P) { return ScreenAngle(P.X + 0.5 - Cx, P.Y + 0.5 - Cy); };
    const double From = First != nullptr ? Direction(*First) : 0;
    double Span = First != nullptr ? std::fmod(Direction(*Second) - From + TwoPi, TwoPi) : TwoPi;
    if (Span == 0)
        Span = TwoPi;
    // The pen runs along the last pixels inside the bounds, half its width to either side.
    const double HalfPen = std::max(PenWidth_, 1) / 2.0;
    const std::uint32_t Pen = Rgb(PenColor_), Brush = Rgb(BrushColor_);
    for (std::int32_t Y = std::max(static_cast<std::int32_t>(Top) - PenWidth_, 0);
         Y < std::min(static_cast<std::int32_t>(Bottom) + PenWidth_, Target_->Height()); ++Y) {
        for (std::int32_t X = std::max(static_cast<std::int32_t>(Left) - PenWidth_, 0);
             X < std::min(static_cast<std::int32_t>(Right) + PenWidth_, Target_->Width()); ++X) {
            const double Dx = X + 0.5 - Cx, Dy = Y + 0.5 - Cy;
            const double Angle = Span < TwoPi || A != B ? ScreenAngle(Dx, Dy) : 0;
            if (Span < TwoPi && std::fmod(Angle - From + TwoPi, TwoPi) > Span)
                continue;
            const double Reach = A == B ? A : A * B / std::hypot(B * std::cos(Angle), A * std::sin(Angle));
            const double Distance = std::hypot(Dx, Dy);
            if (std::abs(Distance - (Reach - 0.5)) <= HalfPen)
                Target_->Plot(X, Y, Pen);
            else if (Distance <= Reach && BrushStyle_ == kibu::BrushStyle::Solid)
                Target_->Plot(X, Y, Brush);
        }
    }
    if (First == nullptr)
        return;
    // The wedge's two sides, from the centre out to the arc.
    for (double Side : {From, From + Span}) {
        const double Reach = A * B / std::hypot(B * std::cos(Side), A * std::sin(Side)) - 0.5;
        const kibu::Point Centre{static_cast<std::int32_t>(std::floor(Cx)), static_cast<std::int32_t>(std::floor(Cy))};
        const kibu::Point End{static_cast<std::int32_t>(std::floor(Cx + Reach * std::cos(Side))),
                              static_cast<std::int32_t>(std::floor(Cy - Reach * std::sin(Side)))};
        Line(Centre, End, PenColor_, PenWidth_);
    }
}

void THeadlessCanvas::Pie(const kibu::Rect& Bounds, kibu::Point First, kibu::Point Second)
{
    Oval(Bounds, &First, &Second);
}

void THeadlessCanvas::Ellipse(const kibu::Rect& Bounds)
{
    Oval(Bounds, nullptr, nullptr);
}

kibu::Size THeadlessCanvas::TextExtent(const TFont& Font, std::string_view Text)
{
    const std::int32_t Size = std::max(Font.Size(), 1);
    const std::int32_t Width = (CellWidth * Size + 4) / 8, Height = (CellHeight * Size + 4) / 8;
    return {static_cast<std::int32_t>(Text.size()) * Width, Height};
}

kibu::Size THeadlessCanvas::TextExtent(std::string_view Text)
{
    return TextExtent(Font_, Text);
}

void THeadlessCanvas::DrawText(THeadlessImage& Target, const TFont& Font, kibu::ColorValue Color, kibu::Point At,
                               std::string_view Text)
{
    const kibu::Size Cell = TextExtent(Font, "x");
    const std::uint32_t Value = Rgb(Color);
    for (std::size_t I = 0; I < Text.size(); ++I) {
        if (Text[I] == ' ')
            continue;
        const std::int32_t Left = At.X + static_cast<std::int32_t>(I) * Cell.Width;
        for (std::int32_t Y = At.Y + Cell.Height / 4; Y < At.Y + Cell.Height - Cell.Height / 4; ++Y)
            for (std::int32_t X = Left + 1; X < Left + Cell.Width - 1; ++X)
                Target.Plot(X, Y, Value);
    }
}

void THeadlessCanvas::TextOut(kibu::Point At, std::string_view Text)
{
    if (BrushStyle_ == kibu::BrushStyle::Solid) {
        const kibu::Size Extent = TextExtent(Text);
        Fill(kibu::Bounds(At.X, At.Y, Extent.Width, Extent.Height), BrushColor_);
    }
    DrawText(*Target_, Font_, TextColor_, At, Text);
}
