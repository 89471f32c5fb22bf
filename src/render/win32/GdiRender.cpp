#include "GdiRender.h"

std::wstring Wide(const std::string& Utf8)
{
    if (Utf8.empty())
        return {};
    const int Length = MultiByteToWideChar(CP_UTF8, 0, Utf8.data(), static_cast<int>(Utf8.size()), nullptr, 0);
    std::wstring Out(static_cast<std::size_t>(Length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, Utf8.data(), static_cast<int>(Utf8.size()), Out.data(), Length);
    return Out;
}

std::string Narrow(const std::wstring& Text)
{
    if (Text.empty())
        return {};
    const int Length = WideCharToMultiByte(CP_UTF8, 0, Text.data(), static_cast<int>(Text.size()), nullptr, 0,
                                           nullptr, nullptr);
    std::string Out(static_cast<std::size_t>(Length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, Text.data(), static_cast<int>(Text.size()), Out.data(), Length, nullptr,
                        nullptr);
    return Out;
}

HFONT CreateGdiFont(const TFont& Face, int Dpi)
{
    // At 96 dpi the height as given; elsewhere its points at that resolution.
    const int Height = Dpi == 96 ? Face.Height : -MulDiv(Face.Size(), Dpi, 72);
    return CreateFontW(Height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, Wide(Face.Name).c_str());
}
