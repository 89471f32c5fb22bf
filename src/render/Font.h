#pragma once
// The font, as the window and its pictures name it. A plain value: which
// typeface a name gets is each backend's to say.

#include "Color.h"

#include <cstdint>
#include <string>

struct TFont {
    std::string Name = "MS Sans Serif";
    // Pixels at 96 dots per inch; negative: the character height, leading excluded.
    std::int32_t Height = -11;
    TColor Color = clWindowText;

    // Points, as the platform derives them: -Height * 72 / 96, rounded.
    std::int32_t Size() const { return ((Height < 0 ? -Height : Height) * 72 + 48) / 96; }
    bool operator==(const TFont&) const = default;
};
