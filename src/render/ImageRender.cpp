#include "ImageRender.h"

#include "Errors.h"
#include "FileWrite.h"
#include "RenderBackend.h"

#include <stdexcept>

void RenderPng(std::int32_t Width, std::int32_t Height, std::int32_t Scale, kibu::ColorValue Background,
               const std::function<void(kibu::Canvas&)>& Draw, const std::string& FileName)
{
    const auto Picture = render::MakePicture(Width, Height, Scale, Background, TFont{});
    Draw(Picture->Canvas());
    const std::string Png = Picture->EncodePng();
    try {
        kibu::WriteWholeFile(FileName, Png);
    } catch (const kibu::FileWriteError& Error) {
        throw std::runtime_error("Cannot write image \"" + FileName + "\": " + Error.what());
    }
}

namespace render {

std::string NoRoomForPicture(std::int64_t DeviceWidth, std::int64_t DeviceHeight)
{
    return "Not enough memory for a " + std::to_string(DeviceWidth) + "x" + std::to_string(DeviceHeight) + " image";
}

} // namespace render
