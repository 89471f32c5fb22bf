#pragma once
// The canvas carried out on an image in memory, with no toolkit: the smallest
// drawing backend. Shapes are rasterised plainly, without antialiasing; text
// is a row of blocks in a fixed cell, one per character, so that where text is
// drawn and how large it is can be seen in the picture.

#include "Canvas.h"
#include "Font.h"

#include <cstdint>
#include <vector>

// Pixels as 0x00RRGGBB, row by row.
class THeadlessImage {
public:
    THeadlessImage() = default;
    THeadlessImage(std::int32_t Width, std::int32_t Height, std::uint32_t Fill = 0);

    std::int32_t Width() const { return Width_; }
    std::int32_t Height() const { return Height_; }
    std::uint32_t Pixel(std::int32_t X, std::int32_t Y) const;
    // Nothing outside the image.
    void Plot(std::int32_t X, std::int32_t Y, std::uint32_t Rgb);

private:
    std::int32_t Width_ = 0, Height_ = 0;
    std::vector<std::uint32_t> Pixels_;
};

class THeadlessCanvas final : public kibu::Canvas {
public:
    // The size of a character's cell at 8 points; text scales with the font.
    static constexpr std::int32_t CellWidth = 6, CellHeight = 13;

    // Drawing goes to Target, in Font, from here on.
    void Begin(THeadlessImage& Target, const TFont& Font, kibu::ColorValue TextColor);

    void SetPenColor(kibu::ColorValue Color) override { PenColor_ = Color; }
    void SetPenWidth(std::int32_t Width) override { PenWidth_ = Width; }
    void SetBrushColor(kibu::ColorValue Color) override { BrushColor_ = Color; }
    void SetBrushStyle(kibu::BrushStyle Style) override { BrushStyle_ = Style; }
    void Pie(const kibu::Rect& Bounds, kibu::Point First, kibu::Point Second) override;
    void Ellipse(const kibu::Rect& Bounds) override;
    void FillRect(const kibu::Rect& R) override;
    void MoveTo(kibu::Point To) override { At_ = To; }
    void LineTo(kibu::Point To) override;
    kibu::Size TextExtent(std::string_view Text) override;
    void TextOut(kibu::Point At, std::string_view Text) override;
    std::int32_t FontSize() override { return Font_.Size(); }

    // The extent of Text in Font: a cell per character.
    static kibu::Size TextExtent(const TFont& Font, std::string_view Text);
    // Text in Font and Color with its top-left corner at At, on no background.
    static void DrawText(THeadlessImage& Target, const TFont& Font, kibu::ColorValue Color, kibu::Point At,
                         std::string_view Text);

private:
    void Fill(const kibu::Rect& R, kibu::ColorValue Color);
    // The ellipse in Bounds, or the wedge of it from the radial through First
    // counter-clockwise to the one through Second.
    void Oval(const kibu::Rect& Bounds, const kibu::Point* First, const kibu::Point* Second);
    void Line(kibu::Point From, kibu::Point To, kibu::ColorValue Color, std::int32_t Width);

    THeadlessImage* Target_ = nullptr;
    TFont Font_;
    kibu::ColorValue TextColor_ = 0;
    kibu::ColorValue PenColor_ = 0;
    std::int32_t PenWidth_ = 1;
    kibu::ColorValue BrushColor_ = 0xFFFFFF;
    kibu::BrushStyle BrushStyle_ = kibu::BrushStyle::Solid;
    kibu::Point At_;
};
