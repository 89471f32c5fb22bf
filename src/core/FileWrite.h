#pragma once
// Writing a whole file at once, for the pictures kibu-info makes.

#include <string>
#include <string_view>

namespace kibu {

// Creates or replaces FileName (UTF-8) with Bytes, whole or not at all: the
// bytes go to a new file beside it, which takes the name only once they are
// all on disk. On failure nothing new is left, and a file that was there is
// as it was. Through a link, the file it points to is replaced; a device or a
// pipe, which cannot be replaced, is written as it stands. Throws
// FileWriteError with the reason.
void WriteWholeFile(const std::string& FileName, std::string_view Bytes);

// True when A and B (UTF-8) name the same existing file, by whatever path,
// spelling or link.
bool SameFile(const std::string& A, const std::string& B);

#ifdef _WIN32
// The whole of Bytes to the open handle H (a HANDLE), in pieces WriteFile
// takes; 0 when written, else the system's error code.
unsigned long WriteAll(void* H, std::string_view Bytes);
#else
// The whole of Bytes to the open descriptor Fd, going on after an
// interruption; 0 when written, else the errno value.
int WriteAll(int Fd, std::string_view Bytes);
#endif

} // namespace kibu
