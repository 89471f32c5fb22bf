#pragma once
// The program's string table: every text a user or a package file sees, in one place.

#include <string_view>

namespace kibu::strings {

inline constexpr std::string_view DefaultPackageFileName = "DIVODODA.DAT";
inline constexpr std::string_view PackageSignature1 = "RIRUZOZ TeO";
inline constexpr std::string_view PackageSignature2 = "Fruit Rized V";
inline constexpr std::string_view InvalidFileMessage = "Error! File \"%s\" does not exist or is invalid!";
inline constexpr std::string_view WrongVersionMessage = "Error! File \"%s\" has wrong version number: \"%d.%.2d\"";
inline constexpr std::string_view VersionCaptionFormat = "Zubba Kibu package V%d.%.2d";
inline constexpr std::string_view OpenDialogFilterFormat = "%s|%0:s|All files (*.*)|*.*";

// What a screen reader hears of the gauge: its name, then one sentence per
// stage that holds fruit. A negative total (a sum that wrapped) is read as the
// number it is and said to be left off the gauge, which draws only positive ones.
inline constexpr std::string_view GaugeAccessibleName = "Ripeness";
inline constexpr std::string_view StageFruitFormat = "Stage %d: %d fruit.";
inline constexpr std::string_view StageNegativeFormat = "Stage %d: invalid count %d, not on the gauge.";
inline constexpr std::string_view NoFruitText = "No fruit";

// Texts of the platform's errors, as the user reads them.
inline constexpr std::string_view StreamReadError = "Stream read error";
inline constexpr std::string_view CannotOpenFileError = "Cannot open file \"%s\". %s";
inline constexpr std::string_view InvalidIntegerError = "'%s' is not a valid integer value";
inline constexpr std::string_view InvalidDateError = "Invalid argument to date encode";

} // namespace kibu::strings
