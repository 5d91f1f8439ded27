#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "CorvaneCore/Foundation/AsciiText.hpp"

namespace corvane {
namespace {

// Only A-Z and a-z change; UTF-8 sequences (whose bytes are all above 0x7F), digits and
// punctuation come back byte for byte, whatever the process locale.
TEST(AsciiText, FoldsOnlyAsciiLetters) {
    struct Case {
        std::string text;
        std::string lower;
        std::string upper;
    };
    const std::vector<Case> cases{
        {"", "", ""},
        {"Mixed-Case_42.DMG", "mixed-case_42.dmg", "MIXED-CASE_42.DMG"},
        {"@[`{", "@[`{", "@[`{"}, // the neighbours of the letter ranges
        {"\xC3\x89tude", "\xC3\x89tude", "\xC3\x89TUDE"},
        {"\xC4\xB0stanbul I", "\xC4\xB0stanbul i", "\xC4\xB0STANBUL I"},
        {std::string("A\0b", 3), std::string("a\0b", 3), std::string("A\0B", 3)},
        {"\xFF\x80Z", "\xFF\x80z", "\xFF\x80Z"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(asciiLowercased(c.text), c.lower) << c.text;
        EXPECT_EQ(asciiUppercased(c.text), c.upper) << c.text;
    }
    for (int byte = 0; byte < 256; ++byte) {
        const char c = static_cast<char>(byte);
        const bool upper = byte >= 'A' && byte <= 'Z';
        const bool lower = byte >= 'a' && byte <= 'z';
        EXPECT_EQ(asciiLowercase(c), upper ? static_cast<char>(byte + 32) : c) << byte;
        EXPECT_EQ(asciiUppercase(c), lower ? static_cast<char>(byte - 32) : c) << byte;
    }
}

TEST(AsciiText, ComparesIgnoringAsciiCase) {
    struct Case {
        std::string_view a;
        std::string_view b;
        bool equal;
        bool aStartsWithB;
    };
    const std::vector<Case> cases{
        {"", "", true, true},
        {"LocalHost", "localhost", true, true},
        {"HTTP/1.1 200 OK", "http/", false, true},
        {"Location: /next", "location:", false, true},
        {"http", "http/", false, false},
        {"file", "fil\xC3\xA9", false, false},
        {"\xC3\x89", "\xC3\xA9", false, false}, // non-ASCII letters are not folded
        {"a@", "A`", false, false},             // '@' and '`' differ by the case bit but are no letters
        {"x-Y", "X-y", true, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(asciiEqualsIgnoringCase(c.a, c.b), c.equal) << c.a << " / " << c.b;
        EXPECT_EQ(asciiEqualsIgnoringCase(c.b, c.a), c.equal) << c.b << " / " << c.a;
        EXPECT_EQ(asciiStartsWithIgnoringCase(c.a, c.b), c.aStartsWithB) << c.a << " / " << c.b;
    }
    static_assert(asciiEqualsIgnoringCase("SHA256", "sha256"));
}

} // namespace
} // namespace corvane
