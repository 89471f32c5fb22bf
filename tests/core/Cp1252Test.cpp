#include "Cp1252.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>
#endif

#include <optional>
#include <set>
#include <string>

using namespace std::string_literals;

namespace {

struct ByteCase {
    unsigned char Byte;
    const char* Utf8;
};

// Spot checks across the table: ASCII, the Euro sign, the letters and signs
// of 0x80-0x9F, the five bytes Windows maps onto the C1 controls, Latin-1.
const ByteCase ByteCases[] = {
    {0x41, "A"},          {0x7F, "\x7F"},       {0x80, "\u20AC"},     {0x81, "\u0081"},
    {0x82, "\u201A"},     {0x83, "\u0192"},     {0x8A, "\u0160"},     {0x8D, "\u008D"},
    {0x8E, "\u017D"},     {0x8F, "\u008F"},     {0x90, "\u0090"},     {0x91, "\u2018"},
    {0x99, "\u2122"},     {0x9D, "\u009D"},     {0x9E, "\u017E"},     {0x9F, "\u0178"},
    {0xA0, "\u00A0"},     {0xE9, "\u00E9"},     {0xFF, "\u00FF"},
};

TEST(Cp1252, DecodesEachByteToItsCharacter)
{
    for (const ByteCase& C : ByteCases)
        EXPECT_EQ(kibu::Cp1252ToUtf8(std::string(1, static_cast<char>(C.Byte))), C.Utf8)
            << "byte 0x" << std::hex << int(C.Byte);
}

TEST(Cp1252, DecodesTextsWhole)
{
    EXPECT_EQ(kibu::Cp1252ToUtf8(""), "");
    EXPECT_EQ(kibu::Cp1252ToUtf8("2005.03.\xE9\xE9"), "2005.03.\u00E9\u00E9");
    EXPECT_EQ(kibu::Cp1252ToUtf8("a\0b\x80"s), "a\0b\u20AC"s) << "a zero byte is a character like any other";
}

bool Undefined(int Byte)
{
    return Byte == 0x81 || Byte == 0x8D || Byte == 0x8F || Byte == 0x90 || Byte == 0x9D;
}

// The system's own converter, an independent copy of the table: one byte as
// UTF-8, or nothing where it knows no character.
std::optional<std::string> SystemDecodes(int Byte)
{
    const char In = static_cast<char>(Byte);
#ifdef _WIN32
    wchar_t Wide[4] = {};
    const int WideLength = MultiByteToWideChar(1252, 0, &In, 1, Wide, 4);
    char Out[8] = {};
    const int Length = WideCharToMultiByte(CP_UTF8, 0, Wide, WideLength, Out, sizeof Out, nullptr, nullptr);
    return Length > 0 ? std::optional(std::string(Out, static_cast<std::size_t>(Length))) : std::nullopt;
#else
    // glibc knows no characters for the five undefined bytes.
    if (Undefined(Byte))
        return std::nullopt;
    const iconv_t Converter = iconv_open("UTF-8", "CP1252");
    if (Converter == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    char InCopy = In;
    char Out[8] = {};
    char* InPtr = &InCopy;
    char* OutPtr = Out;
    std::size_t InLeft = 1, OutLeft = sizeof Out;
    const bool Converted = iconv(Converter, &InPtr, &InLeft, &OutPtr, &OutLeft) != static_cast<std::size_t>(-1);
    iconv_close(Converter);
    return Converted ? std::optional(std::string(Out, sizeof Out - OutLeft)) : std::nullopt;
#endif
}

TEST(Cp1252, AgreesWithTheSystemConverter)
{
    std::set<std::string> Seen;
    int Compared = 0;
    for (int B = 0; B < 256; ++B) {
        const std::string Decoded = kibu::Cp1252ToUtf8(std::string(1, static_cast<char>(B)));
        EXPECT_TRUE(Seen.insert(Decoded).second) << "byte " << B << " decodes like another";
        const std::optional<std::string> System = SystemDecodes(B);
        if (!System) {
            EXPECT_TRUE(Undefined(B)) << "the system cannot decode byte " << B;
            continue;
        }
        EXPECT_EQ(Decoded, *System) << "byte " << B;
        ++Compared;
    }
    EXPECT_GE(Compared, 251) << "the converter was not there to compare with";
}

TEST(Cp1252, CodePointsMatchTheUtf8Text)
{
    EXPECT_EQ(kibu::Cp1252CodePoint(0x41), U'A');
    EXPECT_EQ(kibu::Cp1252CodePoint(0x80), U'\u20AC');
    EXPECT_EQ(kibu::Cp1252CodePoint(0x9D), U'\u009D');
    EXPECT_EQ(kibu::Cp1252CodePoint(0xE9), U'\u00E9');
}

} // namespace
