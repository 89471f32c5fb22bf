/*
 * Decodes a PNG into rows of 0xAARRGGBB values, with WIC on Windows and QImage elsewhere, so that
 * tests read pixels alike on both. The constructor fills in width, height and pixels together once
 * decoding has succeeded; a failed decode raises no error and leaves them as they were
 * initialised. The bounds check in pixel throws for a coordinate outside the image.
 */
#include "PngImage.h"

#include <stdexcept>
#include <string>

#ifdef _WIN32
#include <initguid.h>
#include <wincodec.h>
#include <windows.h>
#else
#include <QImage>
#include <QString>
#endif

namespace kibu::test {

#ifdef _WIN32

namespace {

template <class T>
struct ComPtr {
    T* P = nullptr;
    ~ComPtr()
    {
        if (P != nullptr)
            P->Release();
    }
    // Lends the address for a creation call to fill. A pointer already held would be overwritten
    // without a Release, so each holder is filled once.
    T** operator&() { return &P; }
    T* operator->() const { return P; }
};

} // namespace

PngImage::PngImage(const std::filesystem::path& Path)
{
    const HRESULT Init = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    {
        // The inner block ends before CoUninitialize, so that every COM object is released while
        // COM is still running.
        ComPtr<IWICImagingFactory> Factory;
        ComPtr<IWICBitmapDecoder> Decoder;
        ComPtr<IWICBitmapFrameDecode> Frame;
        ComPtr<IWICBitmapSource> Converted;
        UINT W = 0, H = 0;
        if (SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                       reinterpret_cast<void**>(&Factory))) &&
            SUCCEEDED(Factory->CreateDecoderFromFilename(Path.c_str(), nullptr, GENERIC_READ,
                                                         WICDecodeMetadataCacheOnDemand, &Decoder)) &&
            SUCCEEDED(Decoder->GetFrame(0, &Frame)) &&
            SUCCEEDED(WICConvertBitmapSource(GUID_WICPixelFormat32bppBGRA, Frame.P, &Converted)) &&
            SUCCEEDED(Converted->GetSize(&W, &H))) {
            std::vector<std::uint32_t> Pixels(std::size_t{W} * H);
            if (SUCCEEDED(Converted->CopyPixels(nullptr, W * 4, static_cast<UINT>(Pixels.size() * 4),
                                                reinterpret_cast<BYTE*>(Pixels.data())))) {
                Width_ = static_cast<int>(W);
                Height_ = static_cast<int>(H);
                Pixels_ = std::move(Pixels); // BGRA bytes: 0xAARRGGBB in memory order
            }
        }
    }
    // Each successful CoInitializeEx needs its own CoUninitialize; after a failed one, for
    // instance in a thread with another apartment model, there is nothing to undo.
    if (SUCCEEDED(Init))
        CoUninitialize();
}

#else

PngImage::PngImage(const std::filesystem::path& Path)
{
    const QImage Image = QImage(QString::fromStdString(Path.string())).convertToFormat(QImage::Format_ARGB32);
    if (Image.isNull())
        return;
    Width_ = Image.width();
    Height_ = Image.height();
    Pixels_.reserve(std::size_t(Width_) * Height_);
    for (int Y = 0; Y < Height_; ++Y)
        for (int X = 0; X < Width_; ++X)
            Pixels_.push_back(Image.pixel(X, Y));
}

#endif

std::uint32_t PngImage::pixel(int X, int Y) const
{
    if (X < 0 || Y < 0 || X >= Width_ || Y >= Height_)
        throw std::out_of_range("no pixel " + std::to_string(X) + "," + std::to_string(Y));
    return Pixels_[std::size_t(Y) * Width_ + X];
}

} // namespace kibu::test
