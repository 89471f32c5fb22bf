#pragma once
// The conversions every Win32 file of the program uses: texts and the font.

#include "Font.h"

#include "Win32Api.h"

#include <string>

std::wstring Wide(const std::string& Utf8);
std::string Narrow(const std::wstring& Text);
// The font a TFont names, for a device of Dpi dots per inch: its size in
// points kept, as Windows sizes its own fonts for a display scale (and as Qt
// does); the caller deletes it.
HFONT CreateGdiFont(const TFont& Face, int Dpi = 96);
// A 32-bit DIB section of Width x Height pixels, top row first, for Dc (null:
// the screen), its pixels at *Bits; the caller deletes it.
HBITMAP CreateTopDownDib(HDC Dc, int Width, int Height, void** Bits);
