#pragma once
// Drawing into an image file, with the same canvas the window paints with.

#include "Canvas.h"

#include <cstdint>
#include <functional>
#include <string>

// Width x Height pixels at Scale device pixels each, filled with Background,
// then Draw, saved as PNG to FileName (UTF-8), whole or not at all
// (kibu::WriteWholeFile); text in the window's font. Throws
// std::runtime_error with a message for the user when the image cannot be
// made or written.
void RenderPng(std::int32_t Width, std::int32_t Height, std::int32_t Scale, kibu::ColorValue Background,
               const std::function<void(kibu::Canvas&)>& Draw, const std::string& FileName);
