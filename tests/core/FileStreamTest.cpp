#include "Errors.h"
#include "FileStream.h"
#include "PackageWriter.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace {

using kibu::FileStream;
using kibu::test::PackageImage;
using kibu::test::TempDir;
namespace fs = std::filesystem;

std::string OpenErrorOf(const fs::path& Path)
{
    try {
        FileStream Stream(Path.string());
    } catch (const kibu::FileOpenError& E) {
        return E.what();
    }
    return "opened";
}

TEST(FileStream, ReadsLittleEndianAndSeeks)
{
    TempDir Dir;
    PackageImage::Valid().PutInt32(68, -2).PutInt32(72, 0x01020304).WriteTo(Dir / "f");
    FileStream Stream((Dir / "f").string());
    Stream.Seek(72);
    EXPECT_EQ(Stream.ReadInt32(), 0x01020304);
    Stream.Seek(68);
    EXPECT_EQ(Stream.ReadInt32(), -2);
    Stream.Skip(-8);
    EXPECT_EQ(Stream.ReadInt32(), 0);
}

TEST(FileStream, ShortReadFailsAndSeekPastEndIsAllowed)
{
    TempDir Dir;
    PackageImage::Valid("2.00", 40).WriteTo(Dir / "f");
    FileStream Stream((Dir / "f").string());
    std::array<std::byte, 8> Buffer{};
    Stream.Seek(36);
    EXPECT_THROW(Stream.ReadExact(Buffer), kibu::StreamError);
    Stream.Seek(1000);
    Stream.Skip(1000);
    try {
        Stream.ReadInt32();
        ADD_FAILURE() << "read past the end succeeded";
    } catch (const kibu::StreamError& E) {
        EXPECT_STREQ(E.what(), "Stream read error");
    }
}

#ifdef _WIN32
std::string U8(const fs::path& Path)
{
    const std::u8string Text = fs::absolute(Path).u8string();
    return std::string(Text.begin(), Text.end());
}
#endif

#ifndef _WIN32
TEST(FileStream, OpenErrorsNameFullPathAndReason)
{
    TempDir Dir;
    fs::create_directory(Dir / "folder");
    ASSERT_EQ(::mkfifo((Dir / "fifo").c_str(), 0600), 0);
    const std::string Base = "Cannot open file \"" + Dir.Path().string();
    EXPECT_EQ(OpenErrorOf(Dir / "missing"), Base + "/missing\". No such file or directory");
    EXPECT_EQ(OpenErrorOf(Dir / "folder"), Base + "/folder\". Is a directory");
    EXPECT_EQ(OpenErrorOf(Dir / "fifo"), Base + "/fifo\". Not a regular file");
    EXPECT_FALSE(fs::exists(Dir / "missing")) << "opening must never create the file";

    // A relative name is reported with its absolute path.
    const fs::path Old = fs::current_path();
    fs::current_path(Dir.Path());
    EXPECT_EQ(OpenErrorOf("gone.dat"), Base + "/gone.dat\". No such file or directory");
    fs::current_path(Old);
}
#else
// The reason is the system's own wording, which differs between Windows
// versions: what is fixed is the full path, and one sentence without its full stop.
TEST(FileStream, OpenErrorsNameFullPathAndReason)
{
    TempDir Dir;
    fs::create_directory(Dir / "folder");
    const fs::path Old = fs::current_path();
    fs::current_path(Dir.Path());
    for (const fs::path& Name : {fs::path("missing"), fs::path("folder"), Dir / "gone.dat"}) {
        const std::string Prefix = "Cannot open file \"" + U8(Dir.Path() / Name.filename()) + "\". ";
        const std::string Message = OpenErrorOf(Name);
        EXPECT_TRUE(Message.starts_with(Prefix)) << Message;
        EXPECT_GT(Message.size(), Prefix.size() + 3) << Message;
        EXPECT_NE(Message.back(), '.') << Message;
    }
    fs::current_path(Old);
    EXPECT_FALSE(fs::exists(Dir / "missing")) << "opening must never create the file";
}
#endif

TEST(FileStream, SharesWithReadersButNotWithALockingWriter)
{
    TempDir Dir;
    const fs::path File = Dir / "f";
    PackageImage::Valid().WriteTo(File);

    {
        kibu::test::WriterLock Writer(File);
        ASSERT_TRUE(Writer.Held());
#ifndef _WIN32
        EXPECT_EQ(OpenErrorOf(File),
                  "Cannot open file \"" + File.string() + "\". Resource temporarily unavailable");
#else
        EXPECT_TRUE(OpenErrorOf(File).starts_with("Cannot open file \"" + U8(File) + "\". "));
#endif
    }

    {
        FileStream First(File.string());
        FileStream Second(File.string()); // readers share
        EXPECT_FALSE(kibu::test::CanLockExclusively(File)) << "a writer must be kept out while open";
    }
    EXPECT_TRUE(kibu::test::CanLockExclusively(File)) << "closing must release the lock";
}

TEST(FileStream, LeavesTheFileUnchanged)
{
    TempDir Dir;
    const fs::path File = Dir / "f";
    PackageImage::Valid().WriteTo(File);
    const auto SizeBefore = fs::file_size(File);
    const auto TimeBefore = fs::last_write_time(File);
    {
        FileStream Stream(File.string());
        std::array<std::byte, 33> Buffer{};
        Stream.ReadExact(Buffer);
    }
    EXPECT_EQ(fs::file_size(File), SizeBefore);
    EXPECT_EQ(fs::last_write_time(File), TimeBefore);
}

} // namespace
