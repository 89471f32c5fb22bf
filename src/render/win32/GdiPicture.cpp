// Pictures drawn by GDI into a DIB section, encoded as PNG by the Windows
// Imaging Component, which every Windows has.

#include "GdiCanvas.h"
#include "GdiRender.h"
#include "RenderBackend.h"

#include <initguid.h>
#include <wincodec.h>

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace {

template <class T>
class ComPtr {
public:
    ComPtr() = default;
    ~ComPtr()
    {
        if (P_ != nullptr)
            P_->Release();
    }
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    T** operator&() { return &P_; }
    T* operator->() const { return P_; }
    T* Get() const { return P_; }

private:
    T* P_ = nullptr;
};

// COM for the length of one encoding; a caller's own apartment is left as it is.
class ComScope {
public:
    ComScope() : Result_(CoInitializeEx(nullptr, COINIT_MULTITHREADED)) {}
    ~ComScope()
    {
        if (SUCCEEDED(Result_))
            CoUninitialize();
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;

private:
    HRESULT Result_;
};

// Top-down 32-bit pixels, rows of Width * 4 bytes, as PNG bytes.
std::string EncodePixels(const std::uint8_t* Pixels, int Width, int Height)
{
    // The PNG encoder takes 24-bit BGR on every Windows version; rows padded to 4 bytes.
    const UINT Stride = (static_cast<UINT>(Width) * 3 + 3) & ~3u;
    std::vector<BYTE> Rows(std::size_t{Stride} * static_cast<std::size_t>(Height));
    for (int Y = 0; Y < Height; ++Y) {
        const std::uint8_t* From = Pixels + std::size_t(Y) * std::size_t(Width) * 4;
        BYTE* To = Rows.data() + std::size_t(Y) * Stride;
        for (int X = 0; X < Width; ++X, From += 4, To += 3)
            std::memcpy(To, From, 3);
    }

    const std::runtime_error Fail("Cannot encode the image as PNG");
    ComScope Com;
    ComPtr<IWICImagingFactory> Factory;
    ComPtr<IStream> Stream;
    ComPtr<IWICBitmapEncoder> Encoder;
    ComPtr<IWICBitmapFrameEncode> Frame;
    ComPtr<IPropertyBag2> Options;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                reinterpret_cast<void**>(&Factory))))
        throw std::runtime_error("Cannot make PNG images here: the Windows Imaging Component is missing");
    if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &Stream)))
        throw Fail;
    WICPixelFormatGUID Format = GUID_WICPixelFormat24bppBGR;
    if (FAILED(Factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, &Encoder)) ||
        FAILED(Encoder->Initialize(Stream.Get(), WICBitmapEncoderNoCache)) ||
        FAILED(Encoder->CreateNewFrame(&Frame, &Options)) || FAILED(Frame->Initialize(Options.Get())) ||
        FAILED(Frame->SetSize(static_cast<UINT>(Width), static_cast<UINT>(Height))) ||
        FAILED(Frame->SetPixelFormat(&Format)) || !IsEqualGUID(Format, GUID_WICPixelFormat24bppBGR) ||
        FAILED(Frame->WritePixels(static_cast<UINT>(Height), Stride, static_cast<UINT>(Rows.size()), Rows.data())) ||
        FAILED(Frame->Commit()) || FAILED(Encoder->Commit()))
        throw Fail;
    STATSTG Stat{};
    HGLOBAL Memory = nullptr;
    if (FAILED(Stream->Stat(&Stat, STATFLAG_NONAME)) || FAILED(GetHGlobalFromStream(Stream.Get(), &Memory)))
        throw Fail;
    const void* Bytes = GlobalLock(Memory);
    if (Bytes == nullptr)
        throw Fail;
    std::string Png(static_cast<const char*>(Bytes), static_cast<std::size_t>(Stat.cbSize.QuadPart));
    GlobalUnlock(Memory);
    return Png;
}

// A memory device context with a 32-bit DIB section selected, freed as a whole.
struct DibSection {
    HDC Dc = nullptr;
    HBITMAP Bitmap = nullptr;
    HGDIOBJ OldBitmap = nullptr;
    void* Bits = nullptr;

    DibSection(std::int64_t Width, std::int64_t Height)
    {
        Dc = CreateCompatibleDC(nullptr);
        if (Dc != nullptr && Width <= INT32_MAX && Height <= INT32_MAX)
            Bitmap = CreateTopDownDib(Dc, static_cast<int>(Width), static_cast<int>(Height), &Bits);
        if (Bitmap != nullptr)
            OldBitmap = SelectObject(Dc, Bitmap);
    }
    ~DibSection()
    {
        if (OldBitmap != nullptr)
            SelectObject(Dc, OldBitmap);
        if (Bitmap != nullptr)
            DeleteObject(Bitmap);
        if (Dc != nullptr)
            DeleteDC(Dc);
    }
    DibSection(const DibSection&) = delete;
    DibSection& operator=(const DibSection&) = delete;
};

class TGdiPicture final : public render::Picture {
public:
    TGdiPicture(std::int64_t DeviceWidth, std::int64_t DeviceHeight, std::int32_t Scale,
                kibu::ColorValue Background, const TFont& Font)
        : Width_(DeviceWidth), Height_(DeviceHeight), Dib_(DeviceWidth, DeviceHeight)
    {
        if (Dib_.Bits == nullptr)
            throw std::runtime_error(render::NoRoomForPicture(DeviceWidth, DeviceHeight));
        const HBRUSH Face = CreateSolidBrush(Background & 0xFFFFFF);
        const RECT All{0, 0, static_cast<LONG>(DeviceWidth), static_cast<LONG>(DeviceHeight)};
        FillRect(Dib_.Dc, &All, Face);
        DeleteObject(Face);
        // Drawn at the device's resolution, as the window at that scale is:
        // figures, pens and text Scale times the size, not magnified.
        Font_ = CreateGdiFont(Font, 96 * Scale);
        Canvas_.Begin(Dib_.Dc, Font_, RGB(0, 0, 0), Scale);
    }
    ~TGdiPicture() override
    {
        Canvas_.End();
        DeleteObject(Font_);
    }
    TGdiPicture(const TGdiPicture&) = delete;
    TGdiPicture& operator=(const TGdiPicture&) = delete;

    kibu::Canvas& Canvas() override { return Canvas_; }

    std::string EncodePng() override
    {
        Canvas_.End();
        GdiFlush();
        return EncodePixels(static_cast<const std::uint8_t*>(Dib_.Bits), static_cast<int>(Width_),
                            static_cast<int>(Height_));
    }

private:
    std::int64_t Width_, Height_;
    DibSection Dib_;
    HFONT Font_ = nullptr;
    TGdiCanvas Canvas_;
};

} // namespace

namespace render {

std::unique_ptr<Picture> MakePicture(std::int32_t Width, std::int32_t Height, std::int32_t Scale,
                                     kibu::ColorValue Background, const TFont& Font)
{
    return std::make_unique<TGdiPicture>(std::int64_t{Width} * Scale, std::int64_t{Height} * Scale, Scale,
                                         Background, Font);
}

} // namespace render
