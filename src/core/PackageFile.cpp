#include "PackageFile.h"

#include "FileStream.h"
#include "IntConv.h"
#include "StringTable.h"

#include <array>

namespace kibu {

namespace {

bool ReadAndCompare(FileStream& Stream, std::string_view Expected)
{
    std::array<char, 16> Buffer{};
    Stream.ReadExact(std::as_writable_bytes(std::span(Buffer.data(), Expected.size())));
    return std::string_view(Buffer.data(), Expected.size()) == Expected;
}

} // namespace

std::uint16_t VersionFromText(std::string_view VersionText) noexcept
{
    const std::int32_t Major = StrToIntDef(VersionText.substr(0, 1), 0);
    const std::int32_t Minor = StrToIntDef(VersionText.substr(2, 2), 0);
    return static_cast<std::uint16_t>(static_cast<std::uint32_t>(Major) << 8 | static_cast<std::uint32_t>(Minor));
}

bool CheckPackageFile(const std::string& FileName, std::uint16_t& PackageVersion) noexcept
{
    try {
        FileStream Stream(FileName);
        Stream.Seek(layout::Signature1Offset);
        bool Matches = ReadAndCompare(Stream, strings::PackageSignature1);
        // Signature 2 is read in any case: the version text follows it.
        Stream.Seek(layout::Signature2Offset);
        Matches = ReadAndCompare(Stream, strings::PackageSignature2) && Matches;
        char VersionText[layout::VersionTextLength];
        Stream.ReadExact(std::as_writable_bytes(std::span(VersionText)));
        PackageVersion = VersionFromText(std::string_view(VersionText, sizeof VersionText));
        return Matches;
    } catch (...) {
        return false;
    }
}

void ReadPackageFields(const std::string& FileName, PackageState& State)
{
    FileStream Stream(FileName);
    Stream.Seek(layout::FruitCountOffset);
    State.FruitCount = Stream.ReadInt32();
    char DateText[layout::OpenDateLength];
    Stream.ReadExact(std::as_writable_bytes(std::span(DateText)));
    State.OpenDateText.assign(DateText, sizeof DateText);
    if (State.PackageVersion == Version110) {
        State.BatchCounts[4] = State.FruitCount;
    } else if (State.PackageVersion == Version200) {
        Stream.Seek(layout::BatchRecordsOffset);
        for (auto& Count : State.BatchCounts) {
            Count = Stream.ReadInt32();
            Stream.Skip(layout::BatchRecordLength - 4);
        }
    }
}

} // namespace kibu
