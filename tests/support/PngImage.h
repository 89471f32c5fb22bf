#pragma once
// A PNG file read back for its pixels: by Qt on Linux, by the Windows Imaging
// Component on Windows, so the same checks run on both programs' pictures.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace kibu::test {

class PngImage {
public:
    // An empty image (0 x 0) when the file cannot be read as an image.
    explicit PngImage(const std::filesystem::path& Path);
    // The image a PNG file's bytes hold; empty when they hold none.
    static PngImage FromBytes(const std::string& Png);

    // Named as QImage names them, so that either serves GaugePixel.
    int width() const { return Width_; }
    int height() const { return Height_; }
    // 0xAARRGGBB; throws std::out_of_range outside the image.
    std::uint32_t pixel(int X, int Y) const;
    double devicePixelRatio() const { return Ratio_; }
    void setDevicePixelRatio(double Ratio) { Ratio_ = Ratio; }

private:
    PngImage() = default;

    int Width_ = 0, Height_ = 0;
    double Ratio_ = 1;
    std::vector<std::uint32_t> Pixels_;
};

} // namespace kibu::test
