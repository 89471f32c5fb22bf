#pragma once
// The small value types the window code is written in, and the lookup of the
// system's colours. Backend-neutral: no toolkit or system header here.

#include "Font.h"
#include "Gauge.h"

#include <cstdint>

// The plain colour a system colour stands for on this system; others unchanged.
kibu::ColorValue ColorToRGB(TColor Color);

struct TPoint {
    std::int32_t X = 0, Y = 0;
    bool operator==(const TPoint&) const = default;
};

struct TSize {
    std::int32_t Width = 0, Height = 0;
    bool operator==(const TSize&) const = default;
};

// A control's place in its window's client area.
struct TBounds {
    std::int32_t Left = 0, Top = 0, Width = 0, Height = 0;
    bool operator==(const TBounds&) const = default;
};
