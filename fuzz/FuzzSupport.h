#pragma once
// What the fuzz targets share: reading values from the input, a canvas that
// only answers, and checkers of the output forms written apart from the code
// they check.

#include "Canvas.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace kibu::fuzz {

// Reads fixed-size values from the input, zeros once it runs out.
class Input {
public:
    Input(const std::uint8_t* Data, std::size_t Size) : Data_(Data), Size_(Size) {}

    template <class T>
    T Take()
    {
        T Value{};
        const std::size_t N = std::min(sizeof(T), Size_ - Pos_);
        std::memcpy(&Value, Data_ + Pos_, N);
        Pos_ += N;
        return Value;
    }
    // Up to Length bytes, fewer where the input ends.
    std::string_view TakeText(std::size_t Length)
    {
        const std::string_view Text = Rest().substr(0, Length);
        Pos_ += Text.size();
        return Text;
    }
    std::string_view Rest() const
    {
        return {reinterpret_cast<const char*>(Data_ + Pos_), Size_ - Pos_};
    }

private:
    const std::uint8_t* Data_;
    std::size_t Size_;
    std::size_t Pos_ = 0;
};

// Takes every operation, answers measurements as told; notes the brush style
// last set, which some drawings promise to leave solid.
class NullCanvas final : public Canvas {
public:
    NullCanvas(std::int32_t W, std::int32_t H, std::int32_t FontSize) : W_(W), H_(H), Size_(FontSize) {}
    void SetPenColor(ColorValue) override {}
    void SetPenWidth(std::int32_t) override {}
    void SetBrushColor(ColorValue) override {}
    void SetBrushStyle(BrushStyle Style) override { Brush = Style; }
    void Pie(const Rect&, Point, Point) override {}
    void Ellipse(const Rect&) override {}
    void FillRect(const Rect&) override {}
    void MoveTo(Point) override {}
    void LineTo(Point) override {}
    Size TextExtent(std::string_view) override { return {W_, H_}; }
    void TextOut(Point, std::string_view) override {}
    std::int32_t FontSize() override { return Size_; }

    BrushStyle Brush = BrushStyle::Clear;

private:
    std::int32_t W_, H_, Size_;
};

// Valid UTF-8: no overlong forms, surrogates or code points past U+10FFFF.
bool IsUtf8(std::string_view Text);
// Valid UTF-8 holding no control character (C0, DEL, C1) but those in Allowed.
bool IsCleanUtf8(std::string_view Text, std::string_view Allowed = {});

// Reads a JSON text strictly (RFC 8259): nothing before or after the one
// value but white space. Strings may be decoded to UTF-8.
class JsonReader {
public:
    explicit JsonReader(std::string_view Text) : Text_(Text) {}
    // The whole text is one value.
    bool Document();
    // The whole text is one string, decoded into Utf8.
    bool OnlyString(std::string& Utf8);

private:
    bool Value(int Depth);
    bool String(std::string* Utf8);
    bool Number();
    bool Word(std::string_view W);
    void Space();
    bool At(char C) const { return Pos_ < Text_.size() && Text_[Pos_] == C; }

    std::string_view Text_;
    std::size_t Pos_ = 0;
};

} // namespace kibu::fuzz
