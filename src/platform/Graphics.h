#pragma once
// The small value types the window code is written in, and the lookup of the
// system's colours. Backend-neutral: no toolkit or system header here.

#include "Color.h"
#include "ColorValue.h"
#include "Font.h"
#include "PixelGeometry.h"

// The plain colour a system colour stands for on this system; others unchanged.
kibu::ColorValue ColorToRGB(TColor Color);

// The drawings' own pixel vocabulary, by the names the window code uses.
using TPoint = kibu::Point;
using TSize = kibu::Size;
using TRect = kibu::Rect;
using kibu::Bounds;
