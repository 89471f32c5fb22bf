#pragma once
// The package file, as far as the viewer reads it.
//
// Numbers are 32-bit two's-complement signed integers, least significant byte
// first; texts are fixed runs of single-byte characters with no terminator.

#include "PackageState.h"

#include <cstdint>
#include <string>

namespace kibu::layout {

inline constexpr std::int64_t Signature1Offset = 0;   // "RIRUZOZ TeO", 11 bytes
inline constexpr std::int64_t Signature2Offset = 16;  // "Fruit Rized V", 13 bytes
inline constexpr std::int64_t VersionTextOffset = 29; // "d.dd", follows signature 2 directly
inline constexpr std::int64_t VersionTextLength = 4;
inline constexpr std::int64_t HeaderLength = 33;      // the least a file needs to be tested
inline constexpr std::int64_t FruitCountOffset = 68;
inline constexpr std::int64_t OpenDateOffset = 72;
inline constexpr std::int64_t OpenDateLength = 10;
inline constexpr std::int64_t BatchRecordsOffset = 92; // five records: count, then 4 unread bytes
inline constexpr std::int64_t BatchRecordLength = 8;
inline constexpr int BatchRecordCount = 5;
inline constexpr std::int64_t Version110Length = 82;  // the least a 1.10 file needs to be read
inline constexpr std::int64_t Version200Length = 128; // the second half of the last record may be absent

} // namespace kibu::layout

namespace kibu {

// The version code of a version text: major digit in the high byte, minor
// digits in the low byte; character 2 is not looked at.
std::uint16_t VersionFromText(std::string_view VersionText) noexcept;

// True when FileName can be opened, holds at least 33 bytes and both
// signatures match. PackageVersion is assigned whenever the 33 bytes were read,
// whatever the signatures; otherwise it is left as it was. Never throws; the
// file is closed before returning.
bool CheckPackageFile(const std::string& FileName, std::uint16_t& PackageVersion) noexcept;

// Reads FruitCount, OpenDateText and, for version 2.00, the five batch counts
// (for 1.10 BatchCounts[4] takes FruitCount) according to State.PackageVersion.
// Throws FileOpenError or StreamError; fields read before a failure stay set.
void ReadPackageFields(const std::string& FileName, PackageState& State);

} // namespace kibu
