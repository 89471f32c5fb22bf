// kibu-info's escaping of texts for the terminal and for JSON.

#include "InfoOutput.h"

#include <gtest/gtest.h>

#include <string>

using namespace std::string_literals;

namespace {

struct EscapeCase {
    const char* Name;
    std::string Utf8;
    std::string Shown;
};

const EscapeCase TerminalCases[] = {
    {"plain ASCII", "abc 123", "abc 123"},
    {"backslash doubled", "a\\b", "a\\\\b"},
    {"letters kept", "\u00E9\u20AC\u2122", "\u00E9\u20AC\u2122"},
    {"four-byte character kept", "\U0001F34D", "\U0001F34D"},
    {"C0 controls", "\x1B[2J\n\0"s, "\\x1B[2J\\x0A\\x00"},
    {"DEL", "\x7F", "\\x7F"},
    {"C1 controls by code point", "\u0081\u009D\u009F", "\\x81\\x9D\\x9F"},
    {"first after C1 kept", "\u00A0", "\u00A0"},
    {"lone continuation byte", "a\x80z", "a\\x80z"},
    {"lone lead byte", "\xFF", "\\xFF"},
    {"truncated sequence", "\xE2\x82z", "\\xE2\\x82z"},
    {"truncated at the end", "\xE2\x82", "\\xE2\\x82"},
    {"overlong slash", "\xC0\xAF", "\\xC0\\xAF"},
    {"overlong three bytes", "\xE0\x80\xAF", "\\xE0\\x80\\xAF"},
    {"surrogate", "\xED\xA0\x80", "\\xED\\xA0\\x80"},
    {"past U+10FFFF", "\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},
};

void PrintTo(const EscapeCase& C, std::ostream* Out) { *Out << C.Name; }

class TerminalEscape : public testing::TestWithParam<EscapeCase> {};

TEST_P(TerminalEscape, KeepsValidTextAndEscapesTheRest)
{
    EXPECT_EQ(kibu::info::EscapeForTerminal(GetParam().Utf8), GetParam().Shown);
}

INSTANTIATE_TEST_SUITE_P(Texts, TerminalEscape, testing::ValuesIn(TerminalCases),
                         [](const auto& Info) {
                             std::string Name = Info.param.Name;
                             for (char& C : Name)
                                 if (!std::isalnum(static_cast<unsigned char>(C)))
                                     C = '_';
                             return Name;
                         });

TEST(JsonString, IsAsciiWithCodePage1252CharactersAsUnicodeEscapes)
{
    EXPECT_EQ(kibu::info::JsonString("2026.12.06"), "\"2026.12.06\"");
    EXPECT_EQ(kibu::info::JsonString("\"\\"), R"("\"\\")");
    EXPECT_EQ(kibu::info::JsonString("\x80\x81\x99\xE9\xFF"), R"("\u20AC\u0081\u2122\u00E9\u00FF")");
    EXPECT_EQ(kibu::info::JsonString("\x1B\x7F\0"s), R"("\u001B\u007F\u0000")");
}

} // namespace
