#pragma once
// The font as CSS names it, for the canvas and the page alike. Colours go to
// the page as numbers (Module.kibuCss in WebCanvas.js).

#include "Font.h"

#include <string>

// The font a TFont names, in the CSS font shorthand: the design's sans serif is
// served by Liberation Sans where the system has it, else by its metric twin Arial.
std::string CssFont(const TFont& Font);
