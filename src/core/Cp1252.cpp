#include "Cp1252.h"

namespace kibu {

namespace {

// 0x80-0x9F; the rest of the code page is Latin-1.
constexpr char16_t High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Every character of the code page lies in the Basic Multilingual Plane.
void AppendUtf8(std::string& Out, char32_t Code)
{
    const auto Put = [&](char32_t Value) { Out += static_cast<char>(Value); };
    if (Code < 0x80) {
        Put(Code);
    } else if (Code < 0x800) {
        Put(0xC0 | Code >> 6);
        Put(0x80 | (Code & 0x3F));
    } else {
        Put(0xE0 | Code >> 12);
        Put(0x80 | (Code >> 6 & 0x3F));
        Put(0x80 | (Code & 0x3F));
    }
}

} // namespace

char32_t Cp1252CodePoint(unsigned char Byte)
{
    return Byte >= 0x80 && Byte < 0xA0 ? High[Byte - 0x80] : Byte;
}

std::string Cp1252ToUtf8(std::string_view Bytes)
{
    std::string Out;
    Out.reserve(Bytes.size());
    for (const char Byte : Bytes)
        AppendUtf8(Out, Cp1252CodePoint(static_cast<unsigned char>(Byte)));
    return Out;
}

} // namespace kibu
