/*
 * Checks the file-size text in KB, MB and GB, with decimal units and the separators of two
 * locales.
 */
#include "CorvaneCore/Foundation/FileSizeKBToGB.hpp"

#include <climits>
#include <vector>

#include <gtest/gtest.h>

namespace corvane {
namespace {

struct KBToGBCase { int64_t bytes; const char* enUS; const char* deDE; };

TEST(FormatFileSizeKBToGB, FileStyleWithoutBytesOrTerabytes) {
    // Units step by 1,000. KB shows no decimals, MB up to one and GB up to two, with trailing
    // zeros dropped: 2,048,000 bytes are 2.048 MB, rounded to 2.0 and shown as 2 MB. A tie goes to
    // the even number, so 1,500 bytes give 2 KB.
    const std::vector<KBToGBCase> cases{
        {0, "Zero KB", "Zero KB"},
        {1, "0 KB", "0 KB"},                        // no bytes unit
        {500, "0 KB", "0 KB"},                      // half-to-even: 0.5 -> 0
        {501, "1 KB", "1 KB"},
        {999, "1 KB", "1 KB"},
        {1500, "2 KB", "2 KB"},
        {999'499, "999 KB", "999 KB"},
        {999'500, "1 MB", "1 MB"},                  // rounds to 1,000 KB: the next unit
        {3'100'000, "3.1 MB", "3,1 MB"},
        {2'048'000, "2 MB", "2 MB"},
        {1'234'567'890, "1.23 GB", "1,23 GB"},
        {1'000'000'000'000, "1,000 GB", "1.000 GB"}, // no unit past GB
        {LLONG_MAX, "9,223,372,036.85 GB", "9.223.372.036,85 GB"},
        {-1500, "-2 KB", "-2 KB"},
        {-1, "0 KB", "0 KB"},                       // nothing left: no sign
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatFileSizeKBToGB(c.bytes, "en_US"), c.enUS) << c.bytes;
        EXPECT_EQ(formatFileSizeKBToGB(c.bytes, "de_DE"), c.deDE) << c.bytes;
    }
}

} // namespace
} // namespace corvane
