#include "StringTable.h"
#include "TextFormat.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using kibu::FormatText;
namespace strings = kibu::strings;

TEST(TextFormat, FillsTheProgramTexts)
{
    EXPECT_EQ(FormatText(strings::InvalidFileMessage, {strings::DefaultPackageFileName}),
              "Error! File \"DIVODODA.DAT\" does not exist or is invalid!");
    EXPECT_EQ(FormatText(strings::WrongVersionMessage, {strings::DefaultPackageFileName, 1, 0}),
              "Error! File \"DIVODODA.DAT\" has wrong version number: \"1.00\"");
    EXPECT_EQ(FormatText(strings::WrongVersionMessage, {strings::DefaultPackageFileName, 3, 5}),
              "Error! File \"DIVODODA.DAT\" has wrong version number: \"3.05\"");
    EXPECT_EQ(FormatText(strings::VersionCaptionFormat, {2, 0}), "Zubba Kibu package V2.00");
    EXPECT_EQ(FormatText(strings::VersionCaptionFormat, {1, 10}), "Zubba Kibu package V1.10");
    EXPECT_EQ(FormatText(strings::OpenDialogFilterFormat, {strings::DefaultPackageFileName}),
              "DIVODODA.DAT|DIVODODA.DAT|All files (*.*)|*.*");
    EXPECT_EQ(FormatText(strings::CannotOpenFileError, {"/tmp/a b", "No such file or directory"}),
              "Cannot open file \"/tmp/a b\". No such file or directory");
}

TEST(TextFormat, FollowsPrintfPrecision)
{
    EXPECT_EQ(FormatText("%.2d", {5}), "05");
    EXPECT_EQ(FormatText("%.2d", {255}), "255");
    EXPECT_EQ(FormatText("%.2d", {-5}), "-05");
    EXPECT_EQ(FormatText("%d", {INT64_MIN}), "-9223372036854775808");
    EXPECT_EQ(FormatText("%.3s|%s", {"abcdef", "x"}), "abc|x");
    EXPECT_EQ(FormatText("100%%", {}), "100%");
    EXPECT_EQ(FormatText("%s-%1:s-%0:s-%s", {"a", "b"}), "a-b-a-b");
}

TEST(TextFormat, RejectsMismatchedArguments)
{
    EXPECT_THROW(FormatText("%s %s", {"one"}), std::invalid_argument);
    EXPECT_THROW(FormatText("%d", {"text"}), std::invalid_argument);
    EXPECT_THROW(FormatText("%s", {7}), std::invalid_argument);
    EXPECT_THROW(FormatText("%x", {7}), std::invalid_argument);
    EXPECT_THROW(FormatText("ends %", {}), std::invalid_argument);
}

} // namespace
