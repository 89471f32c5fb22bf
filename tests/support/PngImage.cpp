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
    T** operator&() { return &P; }
    T* operator->() const { return P; }
};

// Decodes with the decoder that Open makes from the factory.
template <class OpenDecoder>
void Decode(OpenDecoder Open, int& Width, int& Height, std::vector<std::uint32_t>& Out)
{
    const HRESULT Init = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    {
        ComPtr<IWICImagingFactory> Factory;
        ComPtr<IWICBitmapDecoder> Decoder;
        ComPtr<IWICBitmapFrameDecode> Frame;
        ComPtr<IWICBitmapSource> Converted;
        UINT W = 0, H = 0;
        if (SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                       reinterpret_cast<void**>(&Factory))) &&
            SUCCEEDED(Open(Factory.P, &Decoder)) && SUCCEEDED(Decoder->GetFrame(0, &Frame)) &&
            SUCCEEDED(WICConvertBitmapSource(GUID_WICPixelFormat32bppBGRA, Frame.P, &Converted)) &&
            SUCCEEDED(Converted->GetSize(&W, &H))) {
            std::vector<std::uint32_t> Pixels(std::size_t{W} * H);
            if (SUCCEEDED(Converted->CopyPixels(nullptr, W * 4, static_cast<UINT>(Pixels.size() * 4),
                                                reinterpret_cast<BYTE*>(Pixels.data())))) {
                Width = static_cast<int>(W);
                Height = static_cast<int>(H);
                Out = std::move(Pixels); // BGRA bytes: 0xAARRGGBB in memory order
            }
        }
    }
    if (SUCCEEDED(Init))
        CoUninitialize();
}

} // namespace

PngImage::PngImage(const std::filesystem::path& Path)
{
    Decode(
        [&](IWICImagingFactory* Factory, IWICBitmapDecoder** Decoder) {
            return Factory->CreateDecoderFromFilename(Path.c_str(), nullptr, GENERIC_READ,
                                                      WICDecodeMetadataCacheOnDemand, Decoder);
        },
        Width_, Height_, Pixels_);
}

PngImage PngImage::FromBytes(const std::string& Png)
{
    PngImage Image;
    Decode(
        [&](IWICImagingFactory* Factory, IWICBitmapDecoder** Decoder) {
            ComPtr<IWICStream> Stream; // the decoder holds on to it
            HRESULT Result = Factory->CreateStream(&Stream);
            if (SUCCEEDED(Result))
                Result = Stream->InitializeFromMemory(reinterpret_cast<BYTE*>(const_cast<char*>(Png.data())),
                                                      static_cast<DWORD>(Png.size()));
            if (SUCCEEDED(Result))
                Result = Factory->CreateDecoderFromStream(Stream.P, nullptr, WICDecodeMetadataCacheOnDemand, Decoder);
            return Result;
        },
        Image.Width_, Image.Height_, Image.Pixels_);
    return Image;
}

#else

namespace {

void Copy(const QImage& Read, int& Width, int& Height, std::vector<std::uint32_t>& Out)
{
    const QImage Image = Read.convertToFormat(QImage::Format_ARGB32);
    if (Image.isNull())
        return;
    Width = Image.width();
    Height = Image.height();
    Out.reserve(std::size_t(Width) * Height);
    for (int Y = 0; Y < Height; ++Y)
        for (int X = 0; X < Width; ++X)
            Out.push_back(Image.pixel(X, Y));
}

} // namespace

PngImage::PngImage(const std::filesystem::path& Path)
{
    Copy(QImage(QString::fromStdString(Path.string())), Width_, Height_, Pixels_);
}

PngImage PngImage::FromBytes(const std::string& Png)
{
    PngImage Image;
    Copy(QImage::fromData(QByteArray::fromRawData(Png.data(), static_cast<qsizetype>(Png.size())), "PNG"),
         Image.Width_, Image.Height_, Image.Pixels_);
    return Image;
}

#endif

std::uint32_t PngImage::pixel(int X, int Y) const
{
    if (X < 0 || Y < 0 || X >= Width_ || Y >= Height_)
        throw std::out_of_range("no pixel " + std::to_string(X) + "," + std::to_string(Y));
    return Pixels_[std::size_t(Y) * Width_ + X];
}

} // namespace kibu::test
