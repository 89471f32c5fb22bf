#pragma once
// printf-style formatting of the string table's texts.
//
// Supported: %s, %d, a precision (%.2d pads with zeros to two digits, %.3s cuts),
// an argument index ("%0:s" takes the first argument again) and %%.
// Arguments are consumed in order; an index moves the position, as in the
// format strings this program's texts were written for.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

namespace kibu {

using FormatArg = std::variant<std::string_view, std::int64_t>;

// Throws std::invalid_argument when the format and the arguments do not match.
std::string FormatText(std::string_view Format, std::initializer_list<FormatArg> Args);

} // namespace kibu
