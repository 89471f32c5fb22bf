#pragma once
// Colours and the font, as the window and its pictures name them. Plain values:
// which colour a system colour is, and which typeface a name gets, is each
// backend's to say.

#include <cstdint>
#include <string>

// A colour as 0x00BBGGRR, or one of the system's colours as 0xFF0000NN, NN
// naming it; a system colour is looked up when it is drawn with.
using TColor = std::uint32_t;

inline constexpr TColor clWindowText = 0xFF000008;
inline constexpr TColor clBtnFace = 0xFF00000F;

struct TFont {
    std::string Name = "MS Sans Serif";
    // Pixels at 96 dots per inch; negative: the character height, leading excluded.
    std::int32_t Height = -11;
    TColor Color = clWindowText;

    // Points, as the platform derives them: -Height * 72 / 96, rounded.
    std::int32_t Size() const { return ((Height < 0 ? -Height : Height) * 72 + 48) / 96; }
    bool operator==(const TFont&) const = default;
};
