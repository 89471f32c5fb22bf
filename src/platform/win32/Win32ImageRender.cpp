// Images drawn with the window's canvas: GDI into a DIB section, saved as PNG
// by the Windows Imaging Component, which every Windows has.

#include "FileStream.h"
#include "ImageRender.h"
#include "Win32Backend.h"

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

// COM for the length of one picture; a caller's own apartment is left as it is.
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

// Top-down 32-bit pixels, rows of Width * 4 bytes.
void SavePng(const std::uint8_t* Pixels, int Width, int Height, const std::string& FileName)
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

    const auto Fail = [&] { return std::runtime_error("Cannot write image \"" + FileName + "\""); };
    ComScope Com;
    ComPtr<IWICImagingFactory> Factory;
    ComPtr<IWICStream> Stream;
    ComPtr<IWICBitmapEncoder> Encoder;
    ComPtr<IWICBitmapFrameEncode> Frame;
    ComPtr<IPropertyBag2> Options;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                reinterpret_cast<void**>(&Factory))))
        throw std::runtime_error("Cannot make PNG images here: the Windows Imaging Component is missing");
    if (FAILED(Factory->CreateStream(&Stream)) ||
        FAILED(Stream->InitializeFromFilename(kibu::PathFromUtf8(FileName).c_str(), GENERIC_WRITE)))
        throw Fail();
    WICPixelFormatGUID Format = GUID_WICPixelFormat24bppBGR;
    if (FAILED(Factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, &Encoder)) ||
        FAILED(Encoder->Initialize(Stream.Get(), WICBitmapEncoderNoCache)) ||
        FAILED(Encoder->CreateNewFrame(&Frame, &Options)) || FAILED(Frame->Initialize(Options.Get())) ||
        FAILED(Frame->SetSize(static_cast<UINT>(Width), static_cast<UINT>(Height))) ||
        FAILED(Frame->SetPixelFormat(&Format)) || !IsEqualGUID(Format, GUID_WICPixelFormat24bppBGR) ||
        FAILED(Frame->WritePixels(static_cast<UINT>(Height), Stride, static_cast<UINT>(Rows.size()), Rows.data())) ||
        FAILED(Frame->Commit()) || FAILED(Encoder->Commit()))
        throw Fail();
}

// A memory device context with a 32-bit DIB section selected, freed as a whole.
struct DibPicture {
    HDC Dc = nullptr;
    HBITMAP Bitmap = nullptr;
    HGDIOBJ OldBitmap = nullptr;
    void* Bits = nullptr;

    DibPicture(std::int64_t Width, std::int64_t Height)
    {
        BITMAPINFO Info{};
        Info.bmiHeader.biSize = sizeof Info.bmiHeader;
        Info.bmiHeader.biWidth = static_cast<LONG>(Width);
        Info.bmiHeader.biHeight = -static_cast<LONG>(Height); // top-down
        Info.bmiHeader.biPlanes = 1;
        Info.bmiHeader.biBitCount = 32;
        Info.bmiHeader.biCompression = BI_RGB;
        Dc = CreateCompatibleDC(nullptr);
        if (Dc != nullptr && Width <= INT32_MAX && Height <= INT32_MAX)
            Bitmap = CreateDIBSection(Dc, &Info, DIB_RGB_COLORS, &Bits, nullptr, 0);
        if (Bitmap != nullptr)
            OldBitmap = SelectObject(Dc, Bitmap);
    }
    ~DibPicture()
    {
        if (OldBitmap != nullptr)
            SelectObject(Dc, OldBitmap);
        if (Bitmap != nullptr)
            DeleteObject(Bitmap);
        if (Dc != nullptr)
            DeleteDC(Dc);
    }
    DibPicture(const DibPicture&) = delete;
    DibPicture& operator=(const DibPicture&) = delete;
};

} // namespace

void RenderPng(std::int32_t Width, std::int32_t Height, std::int32_t Scale, kibu::ColorValue Background,
               const std::function<void(kibu::Canvas&)>& Draw, const std::string& FileName)
{
    const std::int64_t DeviceWidth = std::int64_t{Width} * Scale, DeviceHeight = std::int64_t{Height} * Scale;
    DibPicture Picture(DeviceWidth, DeviceHeight);
    if (Picture.Bits == nullptr)
        throw std::runtime_error("Not enough memory for a " + std::to_string(DeviceWidth) + "x" +
                                 std::to_string(DeviceHeight) + " image");
    const HDC Dc = Picture.Dc;
    const HBRUSH Face = CreateSolidBrush(Background & 0xFFFFFF);
    const RECT All{0, 0, static_cast<LONG>(DeviceWidth), static_cast<LONG>(DeviceHeight)};
    FillRect(Dc, &All, Face);
    DeleteObject(Face);
    // Scale as a mapping mode: the drawing keeps its logical pixels, pens and
    // the font grow with it, and GDI still leaves out each figure's right and
    // bottom device pixels, so Scale 1 is exactly what the window paints.
    if (Scale > 1) {
        SetMapMode(Dc, MM_ANISOTROPIC);
        SetWindowExtEx(Dc, 1, 1, nullptr);
        SetViewportExtEx(Dc, Scale, Scale, nullptr);
    }
    const HFONT Font = CreateGdiFont(TFont{});
    {
        TGdiCanvas Canvas;
        Canvas.Begin(Dc, Font, RGB(0, 0, 0));
        Draw(Canvas);
        Canvas.End();
    }
    DeleteObject(Font);
    GdiFlush();
    SavePng(static_cast<const std::uint8_t*>(Picture.Bits), static_cast<int>(DeviceWidth),
            static_cast<int>(DeviceHeight), FileName);
}
