#pragma once
// Writing a whole file at once, for the pictures kibu-info makes.

#include <string>
#include <string_view>

namespace kibu {

// Creates or replaces FileName (UTF-8) with Bytes; false when it cannot.
bool WriteWholeFile(const std::string& FileName, std::string_view Bytes);

} // namespace kibu
