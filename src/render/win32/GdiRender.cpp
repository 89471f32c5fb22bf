#include "GdiRender.h"

#include "WideText.h"

std::wstring Wide(const std::string& Utf8)
{
    return kibu::WideFromUtf8(Utf8);
}

std::string Narrow(const std::wstring& Text)
{
    return kibu::Utf8FromWide(Text);
}

HFONT CreateGdiFont(const TFont& Face, int Dpi)
{
    // At 96 dpi the height as given; elsewhere its points at that resolution.
    const int Height = Dpi == 96 ? Face.Height : -MulDiv(Face.Size(), Dpi, 72);
    return CreateFontW(Height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, Wide(Face.Name).c_str());
}

HBITMAP CreateTopDownDib(HDC Dc, int Width, int Height, void** Bits)
{
    BITMAPINFO Info{};
    Info.bmiHeader.biSize = sizeof Info.bmiHeader;
    Info.bmiHeader.biWidth = Width;
    Info.bmiHeader.biHeight = -Height;
    Info.bmiHeader.biPlanes = 1;
    Info.bmiHeader.biBitCount = 32;
    Info.bmiHeader.biCompression = BI_RGB;
    return CreateDIBSection(Dc, &Info, DIB_RGB_COLORS, Bits, nullptr, 0);
}
