#pragma once
// The conversions every browser file of the program uses: colours and the font
// as CSS names them.

#include "Font.h"
#include "Gauge.h"

#include <string>

// "#rrggbb".
std::string CssColor(kibu::ColorValue Color);
// The font a TFont names, in the CSS font shorthand: the design's sans serif is
// served by Liberation Sans where the system has it, else by its metric twin Arial.
std::string CssFont(const TFont& Font);
