#include "WebRender.h"

std::string CssFont(const TFont& Font)
{
    const std::string Family =
        Font.Name == "MS Sans Serif" ? "\"Liberation Sans\", Arial, sans-serif" : "\"" + Font.Name + "\", sans-serif";
    return std::to_string(Font.Size()) + "pt " + Family;
}
