#include "CorvaneCore/Foundation/LocaleFormatters.hpp"

#include <climits>
#include <vector>

#include <gtest/gtest.h>

#include "Support/ScopedEnvironment.hpp"

namespace corvane {
namespace {

struct BinarySizeCase { int64_t bytes; const char* enUS; const char* deDE; };

TEST(FormatBinaryByteCount, MemoryStyleFixtureTable) {
    const std::vector<BinarySizeCase> cases{
        {0, "Zero KB", "Zero KB"},
        {1, "0 KB", "0 KB"},                        // no bytes unit: below 1 KB reads in KB
        {512, "0 KB", "0 KB"},                      // half-to-even: 0.5 -> 0
        {513, "1 KB", "1 KB"},
        {1000, "1 KB", "1 KB"},
        {1024, "1 KB", "1 KB"},
        {1536, "2 KB", "2 KB"},                     // 1.5 -> 2
        {2560, "2 KB", "2 KB"},                     // 2.5 -> 2
        {1024000, "1,000 KB", "1.000 KB"},          // still below 1,024 KB
        {1048063, "1,023 KB", "1.023 KB"},
        {1048575, "1 MB", "1 MB"},                  // rounds to 1,024 KB: shown in the next unit
        {1048576, "1 MB", "1 MB"},
        {1572864, "1.5 MB", "1,5 MB"},
        {1100000, "1 MB", "1 MB"},                  // 1.049 -> 1.0, trailing zero dropped
        {1288490189, "1.2 GB", "1,2 GB"},
        {6442450944, "6 GB", "6 GB"},
        {1325598706, "1.23 GB", "1,23 GB"},
        {1099511627776, "1 TB", "1 TB"},
        {1125899906842624, "1,024 TB", "1.024 TB"}, // no unit past TB
        {LLONG_MAX, "8,388,608 TB", "8.388.608 TB"},
        {-1536, "-2 KB", "-2 KB"},                  // negative counts keep their sign
        {-1, "0 KB", "0 KB"},                       // ... unless they round to nothing
        {LLONG_MIN, "-8,388,608 TB", "-8.388.608 TB"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatBinaryByteCount(c.bytes, "en_US"), c.enUS) << c.bytes;
        EXPECT_EQ(formatBinaryByteCount(c.bytes, "de_DE"), c.deDE) << c.bytes;
    }
}

TEST(FormatBinaryByteCount, DigitsFollowTheSystemLocale) {
    testing::ScopedEnvironment environment;
    environment.set("LC_ALL", nullptr);
    environment.set("LC_NUMERIC", nullptr);
    environment.set("LANG", "de_DE.UTF-8");
    EXPECT_EQ(formatBinaryByteCount(1572864), "1,5 MB");
    environment.set("LANG", "C");
    EXPECT_EQ(formatBinaryByteCount(1572864), "1.5 MB");
}

} // namespace
} // namespace corvane
