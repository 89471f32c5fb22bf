#include "CaseName.h"
#include "Errors.h"
#include "PackageFile.h"
#include "PackageWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace {

using kibu::CheckPackageFile;
using kibu::PackageState;
using kibu::test::PackageImage;
using kibu::test::TempDir;
using namespace std::string_literals;
namespace fs = std::filesystem;

// --- The version text -------------------------------------------------------

struct VersionCase {
    const char* Name;
    std::string Text;
    std::uint16_t Expected;
};

const VersionCase VersionCases[] = {
    {"version 2.00", "2.00", 512},
    {"version 1.10", "1.10", 266},
    {"version 1.00", "1.00", 256},
    {"version 3.05", "3.05", 773},
    {"comma not examined", "2,00", 512},
    {"letter not examined", "2x00", 512},
    {"blank after minor digit", "1.1 ", 256},
    {"blank before minor digit", "1. 5", 261},
    {"letter as major", "A.05", 5},
    {"zero byte ends minor", "1.1\0"s, 257},
    {"zero byte as major", "\0.10"s, 10},
    {"hex minor", "1.$F", 271},
    {"negative minor keeps low bits", "1.-1", 0xFFFF},
    {"blank major", " .10", 10},
    {"letters everywhere", "v.xy", 0},
};

void PrintTo(const VersionCase& C, std::ostream* Out) { *Out << C.Name; }

class VersionTextTest : public testing::TestWithParam<VersionCase> {};

TEST_P(VersionTextTest, GivesVersionCode)
{
    EXPECT_EQ(kibu::VersionFromText(GetParam().Text), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(Texts, VersionTextTest, testing::ValuesIn(VersionCases), kibu::test::CaseName());

// --- CheckPackageFile on files ----------------------------------------------

struct CheckCase {
    const char* Name;
    PackageImage Image;
    bool Passes;
    std::uint16_t Version; // what PackageVersion holds afterwards; it starts at 0xBEEF
};

PackageImage Valid(std::string_view Version = "2.00", std::size_t Size = 132)
{
    return PackageImage::Valid(Version, Size);
}

const std::uint16_t Kept = 0xBEEF;

std::vector<CheckCase> CheckCases()
{
    return {
        {"2.00 of 33 bytes", Valid("2.00", 33), true, 512},
        {"1.10 of 33 bytes", Valid("1.10", 33), true, 266},
        {"3.05 passes, version judged later", Valid("3.05"), true, 773},
        {"32 bytes keeps version", Valid("2.00", 32), false, Kept},
        {"empty file keeps version", Valid("2.00", 0), false, Kept},
        {"bytes 11 to 15 not read", Valid().Put(11, "\xff\x01zz\x7f"), true, 512},
        {"signature 1 lower case", Valid().Put(0, "riruzoz TeO"), false, 512},
        {"signature 1 blank missing", Valid().Put(0, "RIRUZOZTeO "), false, 512},
        {"signature 2 upper case", Valid().Put(16, "FRUIT Rized V"), false, 512},
        {"signature 2 blank missing", Valid().Put(16, "FruitRized V2"), false, 512},
        {"signature 2 lower v", Valid().Put(16, "Fruit Rized v"), false, 512},
        {"wrong signature 1 still sets version", Valid("1.10").Put(0, "XXXXXXXXXXX"), false, 266},
        {"both wrong, 33 bytes", Valid("3.05", 33).Put(0, "RIRUZOZ TeX").Put(16, "fruit Rized V"),
         false, 773},
    };
}

void PrintTo(const CheckCase& C, std::ostream* Out) { *Out << C.Name; }

class CheckPackageFileTest : public testing::TestWithParam<CheckCase> {};

TEST_P(CheckPackageFileTest, PassesAndSetsVersion)
{
    TempDir Dir;
    const fs::path File = Dir / "DIVODODA.DAT";
    GetParam().Image.WriteTo(File);
    std::uint16_t Version = Kept;
    EXPECT_EQ(CheckPackageFile(File.string(), Version), GetParam().Passes);
    EXPECT_EQ(Version, GetParam().Version);
    EXPECT_TRUE(kibu::test::CanLockExclusively(File)) << "file left open";
}

INSTANTIATE_TEST_SUITE_P(Files, CheckPackageFileTest, testing::ValuesIn(CheckCases()), kibu::test::CaseName());

TEST(CheckPackageFile, NamesThatAreNoFileFailAtOnce)
{
    TempDir Dir;
    fs::create_directory(Dir / "folder");
#ifndef _WIN32
    ASSERT_EQ(::mkfifo((Dir / "fifo").c_str(), 0600), 0); // no writer: a blocking open would hang
#endif
    for (const fs::path& Name : {Dir / "missing", Dir / "folder", Dir / "fifo", fs::path()}) {
        std::uint16_t Version = Kept;
        EXPECT_FALSE(CheckPackageFile(Name.string(), Version)) << Name;
        EXPECT_EQ(Version, Kept) << Name;
    }
    EXPECT_FALSE(fs::exists(Dir / "missing"));
}

TEST(CheckPackageFile, FileLockedByAWriterFails)
{
    TempDir Dir;
    const fs::path File = Dir / "DIVODODA.DAT";
    Valid().WriteTo(File);
    std::uint16_t Version = Kept;
    {
        kibu::test::WriterLock Writer(File);
        ASSERT_TRUE(Writer.Held());
        EXPECT_FALSE(CheckPackageFile(File.string(), Version));
        EXPECT_EQ(Version, Kept);
    }
    EXPECT_TRUE(CheckPackageFile(File.string(), Version));
}

// --- Reading the fields -----------------------------------------------------

PackageState StateOfVersion(std::uint16_t Version)
{
    PackageState State;
    State.PackageVersion = Version;
    return State;
}

TEST(ReadPackageFields, Version200ReadsCountDateAndFiveBatches)
{
    TempDir Dir;
    const fs::path File = Dir / "p";
    Valid("2.00", 128).Fields(77, "2024.01.31", {1, -2, 300, 4, 0x7FFFFFFF}).WriteTo(File);
    PackageState State = StateOfVersion(512);
    kibu::ReadPackageFields(File.string(), State);
    EXPECT_EQ(State.FruitCount, 77);
    EXPECT_EQ(State.OpenDateText, "2024.01.31");
    EXPECT_EQ(State.BatchCounts, (std::array<std::int32_t, 5>{1, -2, 300, 4, 0x7FFFFFFF}));
    EXPECT_EQ(State.DaysOpen, 0);
    EXPECT_EQ(State.StageTotals, kibu::StageArray{});
    EXPECT_TRUE(kibu::test::CanLockExclusively(File));
}

TEST(ReadPackageFields, Version110TakesFruitCountAsLastBatch)
{
    TempDir Dir;
    const fs::path File = Dir / "p";
    // Batch records in a 1.10 file are ignored.
    Valid("1.10", 132).Fields(-1, "0000.00.00", {9, 9, 9, 9, 9}).PutInt32(68, -1).WriteTo(File);
    PackageState State = StateOfVersion(266);
    kibu::ReadPackageFields(File.string(), State);
    EXPECT_EQ(State.FruitCount, -1);
    EXPECT_EQ(State.OpenDateText, "0000.00.00");
    EXPECT_EQ(State.BatchCounts, (std::array<std::int32_t, 5>{0, 0, 0, 0, -1}));
}

TEST(ReadPackageFields, CountBytesFFGiveMinusOne)
{
    TempDir Dir;
    Valid("2.00", 128).Put(68, "\xff\xff\xff\xff").Put(92, "\x00\x00\x00\x80"s).WriteTo(Dir / "p");
    PackageState State = StateOfVersion(512);
    kibu::ReadPackageFields((Dir / "p").string(), State);
    EXPECT_EQ(State.FruitCount, -1);
    EXPECT_EQ(State.BatchCounts[0], INT32_MIN);
}

TEST(ReadPackageFields, DateBytesAreTakenRaw)
{
    TempDir Dir;
    const std::string Raw = "\x00\x01\xff\x7f\n\r\t%s\""s;
    ASSERT_EQ(Raw.size(), 10u);
    Valid("1.10", 82).Put(72, Raw).WriteTo(Dir / "p");
    PackageState State = StateOfVersion(266);
    kibu::ReadPackageFields((Dir / "p").string(), State);
    EXPECT_EQ(State.OpenDateText, Raw);
}

// Every prefix shorter than a version needs fails with the read error; the
// full length loads.
TEST(ReadPackageFields, TruncatedFilesFailUntilLongEnough)
{
    TempDir Dir;
    const fs::path File = Dir / "p";
    for (const auto& [Version, Text, Needed] : {std::tuple{std::uint16_t{512}, "2.00", std::size_t{128}},
                                                std::tuple{std::uint16_t{266}, "1.10", std::size_t{82}}}) {
        for (std::size_t Size = 33; Size <= Needed; ++Size) {
            Valid(Text, Size).WriteTo(File);
            PackageState State = StateOfVersion(Version);
            if (Size < Needed) {
                try {
                    kibu::ReadPackageFields(File.string(), State);
                    ADD_FAILURE() << Text << " loaded from " << Size << " bytes";
                } catch (const kibu::StreamError& E) {
                    EXPECT_STREQ(E.what(), "Stream read error");
                }
            } else {
                EXPECT_NO_THROW(kibu::ReadPackageFields(File.string(), State)) << Text << " " << Size;
            }
            EXPECT_TRUE(kibu::test::CanLockExclusively(File)) << "left open at " << Size;
        }
    }
}

TEST(ReadPackageFields, BytesOutsideTheFieldsChangeNothing)
{
    TempDir Dir;
    PackageImage Plain = Valid("2.00", 160).Fields(5, "2020.02.02", {1, 2, 3, 4, 5});
    PackageImage Noisy = Plain;
    for (std::size_t Offset : {std::size_t{11}, std::size_t{33}, std::size_t{82}, std::size_t{132}})
        Noisy.Put(Offset, "\xA5\xA5\xA5\xA5\xA5\xA5\xA5\xA5\xA5\xA5");
    for (int I = 0; I < 5; ++I)
        Noisy.PutInt32(96 + 8 * static_cast<std::size_t>(I), -999);
    Plain.WriteTo(Dir / "plain");
    Noisy.WriteTo(Dir / "noisy");
    PackageState A = StateOfVersion(512), B = StateOfVersion(512);
    kibu::ReadPackageFields((Dir / "plain").string(), A);
    kibu::ReadPackageFields((Dir / "noisy").string(), B);
    EXPECT_EQ(A, B);
}

TEST(ReadPackageFields, VanishedFileReportsOpenError)
{
    TempDir Dir;
    PackageState State = StateOfVersion(512);
    try {
        kibu::ReadPackageFields((Dir / "gone").string(), State);
        ADD_FAILURE() << "no error";
    } catch (const kibu::FileOpenError& E) {
        const std::string Prefix = "Cannot open file \"" + (Dir / "gone").string() + "\". ";
#ifdef _WIN32
        // The system's own wording of the reason, which differs between versions.
        EXPECT_TRUE(std::string(E.what()).starts_with(Prefix)) << E.what();
#else
        EXPECT_EQ(E.what(), Prefix + "No such file or directory");
#endif
    }
}

} // namespace
