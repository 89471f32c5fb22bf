#pragma once
// Builds package files byte by byte, so every byte a test depends on is
// visible in the test, and a scratch folder that cleans up after itself.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace kibu::test {

class PackageImage {
public:
    // Both signatures and the version text, padded with zeros to Size bytes.
    static PackageImage Valid(std::string_view VersionText = "2.00", std::size_t Size = 132);

    PackageImage& Put(std::size_t Offset, std::string_view Text);
    PackageImage& PutInt32(std::size_t Offset, std::int32_t Value);
    PackageImage& Resize(std::size_t Size);
    // A 2.00 or 1.10 package with the given count, date and batch counts.
    PackageImage& Fields(std::int32_t FruitCount, std::string_view Date,
                         std::vector<std::int32_t> Batches = {});

    void WriteTo(const std::filesystem::path& Path) const;
    const std::vector<char>& Bytes() const { return Bytes_; }

private:
    std::vector<char> Bytes_;
};

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& Path() const { return Path_; }
    std::filesystem::path operator/(std::string_view Name) const { return Path_ / Name; }

private:
    std::filesystem::path Path_;
};

// Holds the file open for writing with an exclusive lock (on Windows: sharing
// nothing), as a writer that shares nothing would, until destroyed.
class WriterLock {
public:
    explicit WriterLock(const std::filesystem::path& Path);
    ~WriterLock();
    WriterLock(const WriterLock&) = delete;
    WriterLock& operator=(const WriterLock&) = delete;
    bool Held() const { return Held_; }

private:
#ifdef _WIN32
    void* Handle_ = nullptr;
#else
    int Fd_ = -1;
#endif
    bool Held_ = false;
};

// True when another open file description can take an exclusive lock at once
// (on Windows: open the file sharing nothing): nobody holds it open.
bool CanLockExclusively(const std::filesystem::path& Path);

} // namespace kibu::test
