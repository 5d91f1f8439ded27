#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CorvaneCore/Foundation/UnicodeText.hpp"

namespace corvane {
namespace {

// Lower-casing follows Unicode's rules in the root locale: letters beyond ASCII lower too, a
// capital sigma at a word's end becomes the final form, "I" is never a dotless i, and bytes that
// are not UTF-8 come back as U+FFFD rather than being passed through or dropping the rest.
TEST(UnicodeText, LowercasesInTheRootLocale) {
    struct Case {
        std::string text;
        std::string lower;
    };
    const std::vector<Case> cases{
        {"", ""},
        {"Google CHROME 2", "google chrome 2"},
        {"\xC3\x84RGER \xCE\xA9mega", "\xC3\xA4rger \xCF\x89mega"},                  // ÄRGER Ωmega
        {"\xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3", "\xCE\xBF\xCE\xB4\xCE\xBF\xCF\x82"},  // ΟΔΟΣ -> οδος
        {"\xC4\xB0stanbul I", "i\xCC\x87stanbul i"},                                 // İ -> i + combining dot
        {std::string("A\0B", 3), std::string("a\0b", 3)},
        {"\xFF" "AB", "\xEF\xBF\xBD" "ab"},
    };
    for (const auto& c : cases) EXPECT_EQ(lowercased(c.text), c.lower) << c.text;
}

} // namespace
} // namespace corvane
