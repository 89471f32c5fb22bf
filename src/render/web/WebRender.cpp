#include "WebRender.h"

#include <cstdio>

std::string CssColor(kibu::ColorValue Color)
{
    char Text[8];
    std::snprintf(Text, sizeof Text, "#%02x%02x%02x", Color & 0xFF, Color >> 8 & 0xFF, Color >> 16 & 0xFF);
    return Text;
}

std::string CssFont(const TFont& Font)
{
    const std::string Family =
        Font.Name == "MS Sans Serif" ? "\"Liberation Sans\", Arial, sans-serif" : "\"" + Font.Name + "\", sans-serif";
    return std::to_string(Font.Size()) + "pt " + Family;
}
