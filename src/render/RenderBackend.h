#pragma once
// What a drawing backend supplies (src/render/<name>/): the canvas the gauge
// and the chart are drawn with, and a picture in memory that the canvas draws
// on and that becomes PNG bytes. The window layer paints with the same canvas;
// kibu-info uses this floor alone, with no windows.
//
// The backend derives its canvas from kibu::Canvas (Canvas.h) and its picture
// from render::Picture, and defines render::MakePicture. A method it leaves
// out stops its own MakePicture from compiling, with the compiler naming the
// method; a missing MakePicture is named by the linker.

#include "Font.h"
#include "Canvas.h"

#include <cstdint>
#include <memory>
#include <string>

namespace render {

class Picture {
public:
    virtual ~Picture() = default;
    // Draws in logical pixels; the picture holds Scale device pixels for each.
    virtual kibu::Canvas& Canvas() = 0;
    // Ends the drawing and gives the picture as the bytes of a PNG file.
    // Throws std::runtime_error with a message for the user on failure.
    virtual std::string EncodePng() = 0;
};

// Width x Height logical pixels at Scale device pixels each, filled with
// Background; the canvas writes text in Font, in black. Throws
// std::runtime_error with a message for the user when there is no room for it.
std::unique_ptr<Picture> MakePicture(std::int32_t Width, std::int32_t Height, std::int32_t Scale,
                                     kibu::ColorValue Background, const TFont& Font);

// The message for a picture too large to hold.
std::string NoRoomForPicture(std::int64_t DeviceWidth, std::int64_t DeviceHeight);

} // namespace render
