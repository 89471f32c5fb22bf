/*
 * Tests bytes for valid UTF-8 and reads JSON text by recursive descent, answering with true or
 * false only. One scan serves both UTF-8 checks, which differ just in whether control characters
 * are restricted. The JSON methods share Pos_, the index of the next unread byte: each moves it
 * past what it accepts, and a failure leaves it where reading stopped. Nothing sets it back, so a
 * reader is good for one call of Document or OnlyString.
 */
#include "FuzzSupport.h"

namespace kibu::fuzz {

namespace {

// Has no four-byte form: the caller passes four hex digits' worth, at most 0xFFFF, with surrogates
// already refused. U+00E9 becomes 0xC0 | 3 and 0x80 | 0x29, the bytes C3 A9.
void AppendUtf8(std::string& Out, char32_t Code)
{
    if (Code < 0x80) {
        Out += static_cast<char>(Code);
    } else if (Code < 0x800) {
        Out += static_cast<char>(0xC0 | Code >> 6);
        Out += static_cast<char>(0x80 | (Code & 0x3F));
    } else {
        Out += static_cast<char>(0xE0 | Code >> 12);
        Out += static_cast<char>(0x80 | (Code >> 6 & 0x3F));
        Out += static_cast<char>(0x80 | (Code & 0x3F));
    }
}

int HexDigit(char C)
{
    if (C >= '0' && C <= '9')
        return C - '0';
    if (C >= 'a' && C <= 'f')
        return C - 'a' + 10;
    if (C >= 'A' && C <= 'F')
        return C - 'A' + 10;
    return -1;
}

// Allowed: the controls let through; nullptr: all of them.
bool CheckUtf8(std::string_view Text, const std::string_view* Allowed)
{
    for (std::size_t I = 0; I < Text.size();) {
        const auto Lead = static_cast<unsigned char>(Text[I]);
        std::size_t Length = 0;
        char32_t Code = 0, Least = 0;
        if (Lead < 0x80)
            Length = 1, Code = Lead;
        else if ((Lead & 0xE0) == 0xC0)
            Length = 2, Code = Lead & 0x1Fu, Least = 0x80;
        else if ((Lead & 0xF0) == 0xE0)
            Length = 3, Code = Lead & 0x0Fu, Least = 0x800;
        else if ((Lead & 0xF8) == 0xF0)
            Length = 4, Code = Lead & 0x07u, Least = 0x10000;
        else
            return false;
        if (Text.size() - I < Length)
            return false;
        for (std::size_t K = 1; K < Length; ++K) {
            const auto Next = static_cast<unsigned char>(Text[I + K]);
            if ((Next & 0xC0) != 0x80)
                return false;
            Code = Code << 6 | (Next & 0x3Fu);
        }
        // Least refuses overlong forms: C0 80 decodes to 0, below the 0x80 that two bytes must
        // reach. The upper bound is needed because a four-byte lead leaves room for values up to
        // 0x1FFFFF.
        if (Code < Least || Code > 0x10FFFF || (Code >= 0xD800 && Code <= 0xDFFF))
            return false;
        const bool Control = Code < 0x20 || (Code >= 0x7F && Code < 0xA0);
        // C1 controls are refused whatever Allowed holds; cast to a single char they could match a
        // byte inside a longer sequence there.
        if (Control && Allowed && (Code >= 0x80 || Allowed->find(static_cast<char>(Code)) == std::string_view::npos))
            return false;
        I += Length;
    }
    return true;
}

} // namespace

bool IsUtf8(std::string_view Text)
{
    return CheckUtf8(Text, nullptr);
}

bool IsCleanUtf8(std::string_view Text, std::string_view Allowed)
{
    return CheckUtf8(Text, &Allowed);
}

bool JsonReader::Document()
{
    Space();
    if (!Value(0))
        return false;
    Space();
    return Pos_ == Text_.size();
}

bool JsonReader::OnlyString(std::string& Utf8)
{
    Utf8.clear();
    // Space is not called, so white space around the string fails too.
    return String(&Utf8) && Pos_ == Text_.size();
}

void JsonReader::Space()
{
    while (At(' ') || At('\t') || At('\n') || At('\r'))
        ++Pos_;
}

bool JsonReader::Word(std::string_view W)
{
    // substr shortens at the end of the text, so a cut-off word compares unequal. Pos_ moves only
    // on a match, which lets Value try one word after another.
    if (Text_.substr(Pos_, W.size()) != W)
        return false;
    Pos_ += W.size();
    return true;
}

bool JsonReader::Value(int Depth)
{
    // Bounds the recursion, so deeply nested input cannot exhaust the stack.
    if (Depth > 64)
        return false;
    if (At('{') || At('[')) {
        const char Close = At('{') ? '}' : ']';
        const bool Object = Close == '}';
        ++Pos_;
        Space();
        // Only here may a container close without a value; after a comma one must follow, so
        // "[1,]" fails.
        if (At(Close)) {
            ++Pos_;
            return true;
        }
        for (;;) {
            Space();
            if (Object) {
                if (!String(nullptr))
                    return false;
                Space();
                if (!At(':'))
                    return false;
                ++Pos_;
                Space();
            }
            if (!Value(Depth + 1))
                return false;
            Space();
            if (At(Close)) {
                ++Pos_;
                return true;
            }
            if (!At(','))
                return false;
            ++Pos_;
        }
    }
    if (At('"'))
        return String(nullptr);
    if (At('-') || (Pos_ < Text_.size() && Text_[Pos_] >= '0' && Text_[Pos_] <= '9'))
        return Number();
    return Word("true") || Word("false") || Word("null");
}

bool JsonReader::Number()
{
    const auto Digits = [&] {
        const std::size_t Start = Pos_;
        while (Pos_ < Text_.size() && Text_[Pos_] >= '0' && Text_[Pos_] <= '9')
            ++Pos_;
        return Pos_ - Start;
    };
    if (At('-'))
        ++Pos_;
    // A leading zero ends the integer part. For "01" this returns true with Pos_ on the 1, which
    // the caller then refuses.
    if (At('0'))
        ++Pos_;
    else if (Digits() == 0)
        return false;
    if (At('.')) {
        ++Pos_;
        if (Digits() == 0)
            return false;
    }
    if (At('e') || At('E')) {
        ++Pos_;
        if (At('+') || At('-'))
            ++Pos_;
        if (Digits() == 0)
            return false;
    }
    return true;
}

bool JsonReader::String(std::string* Utf8)
{
    if (!At('"'))
        return false;
    for (++Pos_; Pos_ < Text_.size(); ++Pos_) {
        const char C = Text_[Pos_];
        if (C == '"') {
            ++Pos_;
            return true;
        }
        if (static_cast<unsigned char>(C) < 0x20)
            return false;
        // Bytes from 0x20 up are copied as they stand, without a UTF-8 check.
        if (C != '\\') {
            if (Utf8)
                *Utf8 += C;
            continue;
        }
        if (++Pos_ == Text_.size())
            return false;
        const char E = Text_[Pos_];
        // The two strings run in parallel: the letter at index K of Simple stands for the
        // character at K of Meant.
        static constexpr std::string_view Simple = "\"\\/bfnrt", Meant = "\"\\/\b\f\n\r\t";
        if (const std::size_t K = Simple.find(E); K != std::string_view::npos) {
            if (Utf8)
                *Utf8 += Meant[K];
            continue;
        }
        // Pos_ is on the u, so five bytes must remain: it and four digits.
        if (E != 'u' || Text_.size() - Pos_ < 5)
            return false;
        char32_t Code = 0;
        for (std::size_t K = 1; K <= 4; ++K) {
            const int D = HexDigit(Text_[Pos_ + K]);
            if (D < 0)
                return false;
            Code = Code << 4 | static_cast<char32_t>(D);
        }
        // Stops on the last digit; the loop's own step moves past it.
        Pos_ += 4;
        // A pair of surrogates would be one character; the encoders here write none.
        if (Code >= 0xD800 && Code <= 0xDFFF)
            return false;
        if (Utf8)
            AppendUtf8(*Utf8, Code);
    }
    return false;
}

} // namespace kibu::fuzz
