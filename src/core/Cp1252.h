#pragma once
// Package files hold their texts in code page 1252, one byte a character;
// the program's own texts and messages are UTF-8.

#include <string>
#include <string_view>

namespace kibu {

// The character of one byte. The five bytes the code page leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) are the C1 controls of the same number, as
// Windows maps them; a zero byte is U+0000.
char32_t Cp1252CodePoint(unsigned char Byte);

// Bytes in code page 1252 as UTF-8, every byte a character.
std::string Cp1252ToUtf8(std::string_view Bytes);

} // namespace kibu
