#pragma once
// A read-only stream over an existing regular file.
//
// The file is never created, written or truncated. While the stream is open it
// holds a shared lock, so a writer that locks the file cannot change it under us,
// and a file a writer holds locked cannot be opened (deny-write sharing).
// Opening never blocks: folders, FIFOs and devices fail at once.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace kibu {

class FileStream {
public:
    // Throws FileOpenError "Cannot open file "<full path>". <reason>".
    explicit FileStream(const std::string& FileName);
    ~FileStream();
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;

    // Moving past the end of the file is allowed; the next read then fails.
    void Seek(std::int64_t Offset);
    void Skip(std::int64_t Count);

    // Fills Buffer completely or throws StreamError "Stream read error".
    void ReadExact(std::span<std::byte> Buffer);
    std::int32_t ReadInt32();

private:
    std::int64_t Position_ = 0;
#ifdef _WIN32
    void* Handle_ = nullptr;
#else
    int Fd_ = -1;
#endif
};

// File names are UTF-8 on every system.
inline std::filesystem::path PathFromUtf8(const std::string& FileName)
{
    return std::filesystem::path(std::u8string(FileName.begin(), FileName.end()));
}

// The absolute form of FileName, as shown in messages.
std::string FullPath(const std::string& FileName);

#ifdef _WIN32
// The system's own wording of a Windows error code, in UTF-8, without its closing full stop.
std::string SystemErrorText(unsigned long Code);
#endif

} // namespace kibu
