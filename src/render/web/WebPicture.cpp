// Pictures on a canvas element of their own, outside the page, encoded by
// the browser's PNG writer.

#include "RenderBackend.h"
#include "WebCanvas.h"

#include <emscripten.h>

#include <limits>
#include <memory>
#include <stdexcept>

// clang-format off
EM_JS(int, KibuPictureMake, (int Width, int Height, int Background), {
    return Module.kibuCanvas.picture(Width, Height, Background);
});
EM_JS(int, KibuPictureEncode, (int Element), { return Module.kibuCanvas.encodePng(Element); });
EM_JS(void, KibuPictureCopy, (int Element, char* To), { Module.kibuCanvas.copyPng(Element, To); });
EM_JS(void, KibuPictureRelease, (int Element), { Module.kibuRemove(Element); });
// clang-format on

namespace {

// A canvas's side and area as browsers allow them.
constexpr std::int64_t LargestSide = 32767;
constexpr std::int64_t LargestArea = std::int64_t{16384} * 16384;

class TWebPicture final : public render::Picture {
public:
    TWebPicture(int Element, std::int32_t Scale, const TFont& Font) : Element_(Element)
    {
        Canvas_.Begin(Element_, Scale, Font, 0);
    }
    ~TWebPicture() override { KibuPictureRelease(Element_); }

    kibu::Canvas& Canvas() override { return Canvas_; }

    std::string EncodePng() override
    {
        Canvas_.End();
        const int Length = KibuPictureEncode(Element_);
        if (Length < 0)
            throw std::runtime_error("Cannot encode the image as PNG");
        std::string Bytes(static_cast<std::size_t>(Length), '\0');
        KibuPictureCopy(Element_, Bytes.data());
        return Bytes;
    }

private:
    int Element_;
    TWebCanvas Canvas_;
};

} // namespace

std::unique_ptr<render::Picture> render::MakePicture(std::int32_t Width, std::int32_t Height, std::int32_t Scale,
                                                     kibu::ColorValue Background, const TFont& Font)
{
    const std::int64_t DeviceWidth = std::int64_t{Width} * Scale, DeviceHeight = std::int64_t{Height} * Scale;
    if (Width <= 0 || Height <= 0 || Scale <= 0 || DeviceWidth > LargestSide || DeviceHeight > LargestSide ||
        DeviceWidth * DeviceHeight > LargestArea)
        throw std::runtime_error(NoRoomForPicture(DeviceWidth, DeviceHeight));
    const int Element = KibuPictureMake(static_cast<int>(DeviceWidth), static_cast<int>(DeviceHeight),
                                        static_cast<int>(Background & 0xFFFFFF));
    return std::make_unique<TWebPicture>(Element, Scale, Font);
}
