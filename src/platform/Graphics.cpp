/*
 * Resolves system colours against one shared copy of the scheme; a change is stored before the
 * forms are told, so whatever they look up in response is already new.
 */
#include "Graphics.h"

#include "Backend.h"

namespace {

// As the backend last handed them in.
backend::SystemColors Current;

} // namespace

kibu::ColorValue ColorToRGB(TColor Color)
{
    if (!IsSystemColor(Color))
        return Color;
    switch (Color) {
    case clWindowText: return Current.WindowText;
    case clBtnFace: return Current.BtnFace;
    default: return Current.Window;
    }
}

namespace backend {

void SystemEvents::ColorsChanged(const SystemColors& Colors)
{
    if (Colors == Current)
        return;
    Current = Colors;
    TForm::SystemColorsChanged();
}

} // namespace backend
