#pragma once
// Colours, fonts and the small value types the window code is written in.
// Backend-neutral: no toolkit or system header here.

#include "Gauge.h"

#include <cstdint>
#include <string>

// A colour as 0x00BBGGRR, or one of the system's colours as 0xFF0000NN, NN
// naming it; a system colour is looked up when it is drawn with.
using TColor = std::uint32_t;

inline constexpr TColor clBlack = 0x00000000;
inline constexpr TColor clWhite = 0x00FFFFFF;
inline constexpr TColor clWindowText = 0xFF000008;
inline constexpr TColor clBtnFace = 0xFF00000F;

// The plain colour a system colour stands for on this system; others unchanged.
kibu::ColorValue ColorToRGB(TColor Color);

struct TFont {
    std::string Name = "MS Sans Serif";
    // Pixels at 96 dots per inch; negative: the character height, leading excluded.
    std::int32_t Height = -11;
    TColor Color = clWindowText;

    // Points, as the platform derives them: -Height * 72 / 96, rounded.
    std::int32_t Size() const { return ((Height < 0 ? -Height : Height) * 72 + 48) / 96; }
    bool operator==(const TFont&) const = default;
};

struct TPoint {
    std::int32_t X = 0, Y = 0;
    bool operator==(const TPoint&) const = default;
};

// A control's place in its window's client area.
struct TBounds {
    std::int32_t Left = 0, Top = 0, Width = 0, Height = 0;
    bool operator==(const TBounds&) const = default;
};
