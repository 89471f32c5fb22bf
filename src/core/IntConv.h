#pragma once
// The program's text-to-integer conversions.
//
// Accepted: leading blanks (spaces only), one optional '+' or '-', then either
// decimal digits or at least one hexadecimal digit after "$", "x", "X", "0x"
// or "0X". A zero byte ends the text. The value must fit a signed 32-bit integer.

#include <cstdint>
#include <optional>
#include <string_view>

namespace kibu {

// The value of Text, or nothing when Text is not an integer as above.
std::optional<std::int32_t> ParseInteger(std::string_view Text);

// The value of Text, or Default when Text is not an integer.
std::int32_t StrToIntDef(std::string_view Text, std::int32_t Default) noexcept;

// The value of Text; throws ConvertError "'<Text>' is not a valid integer value",
// naming Text up to a zero byte, read as code page 1252, in UTF-8.
std::int32_t StrToInt(std::string_view Text);

} // namespace kibu
