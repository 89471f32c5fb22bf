#include "InfoOutput.h"

#include "StringTable.h"
#include "TextFormat.h"

#include <cstdio>

namespace kibu::info {

namespace {

bool Printable(unsigned char C)
{
    return C >= 0x20 && C < 0x7F;
}

template <class Array>
std::string Join(const Array& Values, std::string_view Separator)
{
    std::string Out;
    for (std::size_t I = 0; I < Values.size(); ++I) {
        if (I > 0)
            Out += Separator;
        Out += std::to_string(Values[I]);
    }
    return Out;
}

} // namespace

std::string EscapeForTerminal(std::string_view Bytes)
{
    std::string Out;
    for (const char Ch : Bytes) {
        const auto C = static_cast<unsigned char>(Ch);
        if (C == '\\') {
            Out += "\\\\";
        } else if (Printable(C)) {
            Out += Ch;
        } else {
            char Hex[5];
            std::snprintf(Hex, sizeof Hex, "\\x%02X", C);
            Out += Hex;
        }
    }
    return Out;
}

std::string JsonString(std::string_view Bytes)
{
    std::string Out = "\"";
    for (const char Ch : Bytes) {
        const auto C = static_cast<unsigned char>(Ch);
        if (C == '"' || C == '\\') {
            Out += '\\';
            Out += Ch;
        } else if (Printable(C)) {
            Out += Ch;
        } else {
            char Escape[7];
            std::snprintf(Escape, sizeof Escape, "\\u%04X", C);
            Out += Escape;
        }
    }
    return Out + "\"";
}

std::string VersionText(std::uint16_t PackageVersion)
{
    return FormatText("%d.%.2d", {VersionMajor(PackageVersion), VersionMinor(PackageVersion)});
}

std::string TextReport(const PackageState& State, std::string_view OpenedText)
{
    std::string Out;
    Out += "Version:     " + VersionText(State.PackageVersion) + "\n";
    Out += "Remaining:   " + std::to_string(State.FruitCount) + "\n";
    Out += "Opened:      " + EscapeForTerminal(OpenedText) + "\n";
    Out += "Days open:   " + std::to_string(State.DaysOpen) + "\n";
    Out += "Batches:     " + Join(State.BatchCounts, " ") + "\n";
    Out += "Stages 0-6:  " + Join(State.StageTotals, " ") + "\n";
    return Out;
}

std::string JsonReport(const PackageState& State, std::string_view OpenedText)
{
    return "{\"version\":" + JsonString(VersionText(State.PackageVersion)) +
           ",\"remaining\":" + std::to_string(State.FruitCount) + ",\"opened\":" + JsonString(OpenedText) +
           ",\"days_open\":" + std::to_string(State.DaysOpen) + ",\"batch_counts\":[" +
           Join(State.BatchCounts, ",") + "],\"stage_totals\":[" + Join(State.StageTotals, ",") + "]}\n";
}

} // namespace kibu::info
