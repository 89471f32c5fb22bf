#pragma once
// The main window's client size as designed: the size its layout and the
// gauge's worked example refer to, and the size of kibu-info's gauge pictures.

#include <cstdint>

namespace kibu {

inline constexpr std::int32_t DesignClientWidth = 352;
inline constexpr std::int32_t DesignClientHeight = 326;

} // namespace kibu
