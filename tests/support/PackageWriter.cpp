#include "PackageWriter.h"

#include <cstdlib>
#include <fstream>
#include <random>
#include <stdexcept>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace kibu::test {

PackageImage PackageImage::Valid(std::string_view VersionText, std::size_t Size)
{
    PackageImage Image;
    Image.Bytes_.assign(Size < 33 ? 33 : Size, '\0');
    Image.Put(0, "RIRUZOZ TeO").Put(16, "Fruit Rized V").Put(29, VersionText);
    Image.Resize(Size);
    return Image;
}

PackageImage& PackageImage::Put(std::size_t Offset, std::string_view Text)
{
    if (Bytes_.size() < Offset + Text.size())
        Bytes_.resize(Offset + Text.size(), '\0');
    std::copy(Text.begin(), Text.end(), Bytes_.begin() + static_cast<std::ptrdiff_t>(Offset));
    return *this;
}

PackageImage& PackageImage::PutInt32(std::size_t Offset, std::int32_t Value)
{
    const auto U = static_cast<std::uint32_t>(Value);
    const char Le[4] = {static_cast<char>(U & 0xFF), static_cast<char>(U >> 8 & 0xFF),
                        static_cast<char>(U >> 16 & 0xFF), static_cast<char>(U >> 24 & 0xFF)};
    return Put(Offset, std::string_view(Le, 4));
}

PackageImage& PackageImage::Resize(std::size_t Size)
{
    Bytes_.resize(Size, '\0');
    return *this;
}

PackageImage& PackageImage::Fields(std::int32_t FruitCount, std::string_view Date,
                                   std::vector<std::int32_t> Batches)
{
    PutInt32(68, FruitCount).Put(72, Date);
    for (std::size_t I = 0; I < Batches.size(); ++I)
        PutInt32(92 + 8 * I, Batches[I]);
    return *this;
}

void PackageImage::WriteTo(const std::filesystem::path& Path) const
{
    std::ofstream Out(Path, std::ios::binary | std::ios::trunc);
    Out.write(Bytes_.data(), static_cast<std::streamsize>(Bytes_.size()));
    if (!Out)
        throw std::runtime_error("cannot write " + Path.string());
}

TempDir::TempDir()
{
    std::random_device Seed;
    std::mt19937 Random(Seed());
    for (int Attempt = 0; Attempt < 100; ++Attempt) {
        const auto Candidate = std::filesystem::temp_directory_path() / ("kibu-test." + std::to_string(Random()));
        if (std::filesystem::create_directory(Candidate)) {
            Path_ = Candidate;
            return;
        }
    }
    throw std::runtime_error("cannot make a scratch folder");
}

TempDir::~TempDir()
{
    std::error_code Ec;
    std::filesystem::remove_all(Path_, Ec);
}

#ifdef _WIN32

// A writer that shares nothing: nobody else may open the file while it is held.
WriterLock::WriterLock(const std::filesystem::path& Path)
{
    Handle_ = CreateFileW(Path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, nullptr);
    Held_ = Handle_ != INVALID_HANDLE_VALUE;
}

WriterLock::~WriterLock()
{
    if (Held_)
        CloseHandle(Handle_);
}

bool CanLockExclusively(const std::filesystem::path& Path)
{
    const HANDLE H = CreateFileW(Path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    if (H == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(H);
    return true;
}

#else

WriterLock::WriterLock(const std::filesystem::path& Path)
    : Fd_(::open(Path.c_str(), O_RDWR | O_CLOEXEC))
{
    Held_ = Fd_ >= 0 && ::flock(Fd_, LOCK_EX | LOCK_NB) == 0;
}

WriterLock::~WriterLock()
{
    if (Fd_ >= 0)
        ::close(Fd_);
}

#ifdef __EMSCRIPTEN__

// Locks are not kept in a browser's file system: no file is held while none of
// the program's own streams has it open.
EM_JS(int, KibuOpenStreamsOf, (const char* Path), {
    const path = UTF8ToString(Path);
    return FS.streams.filter(function (stream) { return stream && stream.path === path; }).length;
});

bool CanLockExclusively(const std::filesystem::path& Path)
{
    return std::filesystem::exists(Path) && KibuOpenStreamsOf(std::filesystem::absolute(Path).c_str()) == 0;
}

#else

bool CanLockExclusively(const std::filesystem::path& Path)
{
    const int Fd = ::open(Path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (Fd < 0)
        return false;
    const bool Locked = ::flock(Fd, LOCK_EX | LOCK_NB) == 0;
    ::close(Fd);
    return Locked;
}

#endif // __EMSCRIPTEN__

#endif

} // namespace kibu::test
