#include "CaseName.h"
#include "Errors.h"
#include "IntConv.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace std::string_literals;

namespace {

struct IntCase {
    const char* Name;
    std::string Text;
    std::optional<std::int32_t> Expected; // nothing: not an integer
};

const IntCase IntCases[] = {
    {"plain digits", "2005", 2005},
    {"leading blanks", "  7", 7},
    {"two digit with zero", "07", 7},
    {"plus sign", "+5", 5},
    {"minus sign", "-5", -5},
    {"dollar hex", "$1F", 31},
    {"x hex lower", "x1f", 31},
    {"X hex", "X1F", 31},
    {"0x hex", "0x10", 16},
    {"0X hex", "0X10", 16},
    {"blank then sign then hex", " -$A", -10},
    {"zero byte ends text", "1\0x"s, 1},
    {"zero byte after blanks", " 3\0 "s, 3},
    {"bad text before zero byte", "x\0"s, std::nullopt},
    {"int32 max", "2147483647", 2147483647},
    {"int32 min", "-2147483648", INT32_MIN},
    {"lone zero", "0", 0},
    {"empty", "", std::nullopt},
    {"only a zero byte", "\0"s, std::nullopt},
    {"blanks only", "  ", std::nullopt},
    {"sign only", "-", std::nullopt},
    {"trailing blank", "3 ", std::nullopt},
    {"blank after sign", "- 5", std::nullopt},
    {"two signs", "+-5", std::nullopt},
    {"letter", "yy", std::nullopt},
    {"hex digit without prefix", "1a", std::nullopt},
    {"prefix without digits", "$", std::nullopt},
    {"0x without digits", "0x", std::nullopt},
    {"sign after prefix", "$-5", std::nullopt},
    {"tab is no blank", "\t5", std::nullopt},
    {"past int32 max", "2147483648", std::nullopt},
    {"past int32 min", "-2147483649", std::nullopt},
    {"dot", "1.5", std::nullopt},
};

void PrintTo(const IntCase& C, std::ostream* Out) { *Out << C.Name; }

class IntConvTest : public testing::TestWithParam<IntCase> {};

TEST_P(IntConvTest, BothConversionsAgree)
{
    const IntCase& C = GetParam();
    EXPECT_EQ(kibu::ParseInteger(C.Text), C.Expected);
    EXPECT_EQ(kibu::StrToIntDef(C.Text, -77), C.Expected.value_or(-77));
    if (C.Expected) {
        EXPECT_EQ(kibu::StrToInt(C.Text), *C.Expected);
    } else {
        try {
            kibu::StrToInt(C.Text);
            ADD_FAILURE() << "no error for '" << C.Text << "'";
        } catch (const kibu::ConvertError& E) {
            const std::string Named = C.Text.substr(0, C.Text.find('\0'));
            EXPECT_EQ(E.what(), "'" + Named + "' is not a valid integer value");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, IntConvTest, testing::ValuesIn(IntCases), kibu::test::CaseName());

// Package texts are code page 1252; the message is UTF-8 like every other.
TEST(IntConv, ErrorNamesTheTextAsCodePage1252InUtf8)
{
    struct Row {
        std::string Text;
        const char* Message;
    };
    const Row Rows[] = {
        {"\xE9\xE9", "'\u00E9\u00E9' is not a valid integer value"},
        {"1\x80", "'1\u20AC' is not a valid integer value"},
        {"\x81\x9D", "'\u0081\u009D' is not a valid integer value"},
        {"\xFF\0\xE9"s, "'\u00FF' is not a valid integer value"},
    };
    for (const Row& R : Rows) {
        try {
            kibu::StrToInt(R.Text);
            ADD_FAILURE() << "no error for " << R.Message;
        } catch (const kibu::ConvertError& E) {
            EXPECT_STREQ(E.what(), R.Message);
        }
    }
}

} // namespace
