#pragma once
// UTF-8, the program's text everywhere, to and from the UTF-16 of Windows'
// wide functions. By the system itself: std::filesystem's conversion would
// bring the C++ library's locales and file streams into every program.

#ifdef _WIN32

#include <string>
#include <string_view>

namespace kibu {

std::wstring WideFromUtf8(std::string_view Text);
std::string Utf8FromWide(std::wstring_view Text);

} // namespace kibu

#endif
