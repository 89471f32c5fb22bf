#include "FileWrite.h"

#include "FileStream.h"

#include <cstdio>

namespace kibu {

bool WriteWholeFile(const std::string& FileName, std::string_view Bytes)
{
#ifdef _WIN32
    std::FILE* File = _wfopen(PathFromUtf8(FileName).c_str(), L"wb");
#else
    std::FILE* File = std::fopen(FileName.c_str(), "wb");
#endif
    if (File == nullptr)
        return false;
    const bool Written = std::fwrite(Bytes.data(), 1, Bytes.size(), File) == Bytes.size();
    return std::fclose(File) == 0 && Written;
}

} // namespace kibu
