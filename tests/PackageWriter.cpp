/*
 * Builds package files byte by byte for the tests, gives them a temporary folder that goes away
 * with its object, and takes or probes flock locks on them. An image starts from the valid header
 * and is patched by chained calls, which fill with zero bytes when they reach past the end, before
 * WriteTo puts it on disk. Failing to write or to make a folder throws, while a refused lock just
 * gives false.
 */
#include "PackageWriter.h"

#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <stdexcept>
#include <sys/file.h>
#include <unistd.h>

namespace kibu::test {

PackageImage PackageImage::Valid(std::string_view VersionText, std::size_t Size)
{
    PackageImage Image;
    // A four-character version ends at byte 33 (29 + 4). Shorter sizes are built whole and then
    // cut by Resize, so a Size of 20 keeps the first text and Frui of the second.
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
    // Counts lie 8 bytes apart: the fifth is written at 92 + 8 * 4 = 124.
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
    std::string Pattern = (std::filesystem::temp_directory_path() / "kibu-test.XXXXXX").string();
    if (::mkdtemp(Pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    Path_ = Pattern;
}

TempDir::~TempDir()
{
    std::error_code Ec;
    std::filesystem::remove_all(Path_, Ec);
}

WriterLock::WriterLock(const std::filesystem::path& Path)
    : Fd_(::open(Path.c_str(), O_RDWR | O_CLOEXEC))
{
    // The lock belongs to the open file, so it also keeps out other opens in the same process.
    Held_ = Fd_ >= 0 && ::flock(Fd_, LOCK_EX | LOCK_NB) == 0;
}

WriterLock::~WriterLock()
{
    if (Fd_ >= 0)
        ::close(Fd_);
}

bool CanLockExclusively(const std::filesystem::path& Path)
{
    const int Fd = ::open(Path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (Fd < 0)
        return false;
    const bool Locked = ::flock(Fd, LOCK_EX | LOCK_NB) == 0;
    ::close(Fd);
    return Locked;
}

} // namespace kibu::test
