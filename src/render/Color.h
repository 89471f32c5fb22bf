#pragma once
// A colour as the window and its pictures name it: a plain colour, or one of
// the system's colours, which each backend says the plain colour of.

#include <cstdint>

// 0x00BBGGRR, or 0xFF0000NN for the system's colour NN (the window system's
// own numbering), looked up when it is drawn with.
using TColor = std::uint32_t;

inline constexpr TColor clWindow = 0xFF000005;
inline constexpr TColor clWindowText = 0xFF000008;
inline constexpr TColor clBtnFace = 0xFF00000F;

inline constexpr bool IsSystemColor(TColor Color) { return (Color & 0xFF000000) != 0; }
// The system's number of a system colour.
inline constexpr int SystemColorIndex(TColor Color) { return static_cast<int>(Color & 0xFF); }
