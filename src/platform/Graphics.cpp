#include "Graphics.h"

#include "Backend.h"

kibu::ColorValue ColorToRGB(TColor Color)
{
    if ((Color & 0xFF000000) == 0)
        return Color;
    return backend::Instance().SystemColor(Color);
}
