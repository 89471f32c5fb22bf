#include "TextFormat.h"

#include <charconv>
#include <stdexcept>
#include <vector>

namespace kibu {

namespace {

bool IsDigit(char C) { return C >= '0' && C <= '9'; }

// Reads a run of decimal digits at Pos; returns -1 when there is none.
int ReadNumber(std::string_view Text, std::size_t& Pos)
{
    int Value = -1;
    while (Pos < Text.size() && IsDigit(Text[Pos])) {
        Value = (Value < 0 ? 0 : Value * 10) + (Text[Pos] - '0');
        if (Value > 1000)
            throw std::invalid_argument("format number too large");
        ++Pos;
    }
    return Value;
}

} // namespace

std::string FormatText(std::string_view Format, std::initializer_list<FormatArg> Args)
{
    const std::vector<FormatArg> Arguments(Args);
    std::string Out;
    std::size_t Next = 0;
    std::size_t Pos = 0;
    while (Pos < Format.size()) {
        const char C = Format[Pos++];
        if (C != '%') {
            Out += C;
            continue;
        }
        if (Pos < Format.size() && Format[Pos] == '%') {
            Out += '%';
            ++Pos;
            continue;
        }
        int Number = ReadNumber(Format, Pos);
        if (Number >= 0 && Pos < Format.size() && Format[Pos] == ':') {
            Next = static_cast<std::size_t>(Number);
            ++Pos;
            Number = -1;
        }
        if (Number >= 0)
            throw std::invalid_argument("widths are not supported in formats");
        int Precision = -1;
        if (Pos < Format.size() && Format[Pos] == '.') {
            ++Pos;
            Precision = ReadNumber(Format, Pos);
            if (Precision < 0)
                Precision = 0;
        }
        if (Pos >= Format.size())
            throw std::invalid_argument("format ends inside a placeholder");
        const char Conversion = Format[Pos++];
        if (Next >= Arguments.size())
            throw std::invalid_argument("too few format arguments");
        const FormatArg& Arg = Arguments[Next++];
        if (Conversion == 's') {
            const auto* Text = std::get_if<std::string_view>(&Arg);
            if (Text == nullptr)
                throw std::invalid_argument("%s needs a text");
            Out += Precision < 0 ? *Text : Text->substr(0, static_cast<std::size_t>(Precision));
        } else if (Conversion == 'd') {
            const auto* Value = std::get_if<std::int64_t>(&Arg);
            if (Value == nullptr)
                throw std::invalid_argument("%d needs an integer");
            char Digits[24];
            // Magnitude first, so the zero padding goes after the sign.
            const std::uint64_t Magnitude = *Value < 0 ? 0 - static_cast<std::uint64_t>(*Value)
                                                       : static_cast<std::uint64_t>(*Value);
            const auto End = std::to_chars(Digits, Digits + sizeof Digits, Magnitude).ptr;
            const std::string_view DigitText(Digits, static_cast<std::size_t>(End - Digits));
            if (*Value < 0)
                Out += '-';
            if (Precision > static_cast<int>(DigitText.size()))
                Out.append(static_cast<std::size_t>(Precision) - DigitText.size(), '0');
            Out += DigitText;
        } else {
            throw std::invalid_argument("unsupported conversion in format");
        }
    }
    return Out;
}

} // namespace kibu
