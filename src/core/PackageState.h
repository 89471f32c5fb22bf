#pragma once
// What the viewer knows of a loaded package: the record's type and the versions
// it tells apart. The viewer's window unit holds the one record; the loader
// fills it, the counters and stages extend it, the gauge reads it.

#include <array>
#include <cstdint>
#include <string>

namespace kibu {

inline constexpr std::uint16_t Version110 = 0x010A; // 266
inline constexpr std::uint16_t Version200 = 0x0200; // 512

// The two numbers a version is shown as: 2 and 0 for 2.00.
inline constexpr int VersionMajor(std::uint16_t PackageVersion) { return PackageVersion >> 8; }
inline constexpr int VersionMinor(std::uint16_t PackageVersion) { return PackageVersion & 0xFF; }
// The versions the viewer reads; others are refused after the file test.
inline constexpr bool IsKnownVersion(std::uint16_t PackageVersion)
{
    return PackageVersion == Version200 || PackageVersion == Version110;
}

inline constexpr int StageCount = 7;
// Indexed by ripeness stage. Wider than a count: five counts of a package
// may add up past 32 bits, and a sum must never wrap to a wrong number.
using StageArray = std::array<std::int64_t, StageCount>;
using BatchArray = std::array<std::int32_t, 5>;

struct PackageState {
    std::uint16_t PackageVersion = 0;       // major in the high byte, minor in the low byte
    std::int32_t FruitCount = 0;            // fruit remaining
    std::string OpenDateText;               // raw date bytes; emptied once DaysOpen is known
    std::int32_t DaysOpen = 0;              // 0..999 once computed
    BatchArray BatchCounts{};
    StageArray StageTotals{};

    bool operator==(const PackageState&) const = default;
};

} // namespace kibu
