#include "IntConv.h"

#include "Cp1252.h"
#include "Errors.h"
#include "StringTable.h"
#include "TextFormat.h"

#include <limits>

namespace kibu {

namespace {

int DigitValue(char C, int Base)
{
    int Value = 99;
    if (C >= '0' && C <= '9')
        Value = C - '0';
    else if (C >= 'a' && C <= 'f')
        Value = C - 'a' + 10;
    else if (C >= 'A' && C <= 'F')
        Value = C - 'A' + 10;
    return Value < Base ? Value : -1;
}

} // namespace

std::optional<std::int32_t> ParseInteger(std::string_view Text)
{
    if (const auto Nul = Text.find('\0'); Nul != std::string_view::npos)
        Text = Text.substr(0, Nul);

    std::size_t Pos = 0;
    while (Pos < Text.size() && Text[Pos] == ' ')
        ++Pos;
    bool Negative = false;
    if (Pos < Text.size() && (Text[Pos] == '+' || Text[Pos] == '-')) {
        Negative = Text[Pos] == '-';
        ++Pos;
    }
    int Base = 10;
    const std::string_view Rest = Text.substr(Pos);
    if (Rest.starts_with("0x") || Rest.starts_with("0X")) {
        Base = 16;
        Pos += 2;
    } else if (Rest.starts_with('$') || Rest.starts_with('x') || Rest.starts_with('X')) {
        Base = 16;
        Pos += 1;
    }
    if (Pos >= Text.size())
        return std::nullopt;

    // Accumulated as a magnitude wide enough to see the 32-bit limit pass.
    const std::int64_t Limit = Negative ? std::int64_t{1} << 31 : (std::int64_t{1} << 31) - 1;
    std::int64_t Magnitude = 0;
    for (; Pos < Text.size(); ++Pos) {
        const int Digit = DigitValue(Text[Pos], Base);
        if (Digit < 0)
            return std::nullopt;
        Magnitude = Magnitude * Base + Digit;
        if (Magnitude > Limit)
            return std::nullopt;
    }
    return static_cast<std::int32_t>(Negative ? -Magnitude : Magnitude);
}

std::int32_t StrToIntDef(std::string_view Text, std::int32_t Default) noexcept
{
    return ParseInteger(Text).value_or(Default);
}

std::int32_t StrToInt(std::string_view Text)
{
    if (const auto Value = ParseInteger(Text))
        return *Value;
    // Named up to a zero byte, where the text ends for the conversion and the reader alike.
    // The text comes from a package file; messages are UTF-8.
    throw ConvertError(FormatText(strings::InvalidIntegerError, {Cp1252ToUtf8(Text.substr(0, Text.find('\0')))}));
}

} // namespace kibu
