/*
 * Pins the text that formatBinaryByteCount produces for counts from LLONG_MIN to LLONG_MAX, first
 * with an explicit locale and then with the locale taken from the environment. Each table row
 * gives one count and its English and German text, so only the separators may differ between the
 * two columns.
 */
#include "CorvaneCore/Foundation/LocaleFormatters.hpp"

#include <climits>
#include <vector>

#include <gtest/gtest.h>

#include "Support/ScopedEnvironment.hpp"

namespace corvane {
namespace {

struct BinarySizeCase { int64_t bytes; const char* enUS; const char* deDE; };

// The rows show the precision growing with the unit: whole KiB, one decimal for MiB, two for GiB.
// 1325598706 / 1024^3 is 1.2346 and reads 1.23 GiB, while 1572864 / 1024^2 reads 1.5 MiB.
TEST(FormatBinaryByteCount, MemoryStyleFixtureTable) {
    const std::vector<BinarySizeCase> cases{
        {0, "Zero KiB", "Zero KiB"},
        {1, "0 KiB", "0 KiB"},                        // no bytes unit: below 1 KiB reads in KiB
        {512, "0 KiB", "0 KiB"},                      // half-to-even: 0.5 -> 0
        {513, "1 KiB", "1 KiB"},
        {1000, "1 KiB", "1 KiB"},
        {1024, "1 KiB", "1 KiB"},
        {1536, "2 KiB", "2 KiB"},                     // 1.5 -> 2
        {2560, "2 KiB", "2 KiB"},                     // 2.5 -> 2
        {1024000, "1,000 KiB", "1.000 KiB"},          // still below 1,024 KiB
        {1048063, "1,023 KiB", "1.023 KiB"},
        {1048575, "1 MiB", "1 MiB"},                  // rounds to 1,024 KiB: shown in the next unit
        {1048576, "1 MiB", "1 MiB"},
        {1572864, "1.5 MiB", "1,5 MiB"},
        {1100000, "1 MiB", "1 MiB"},                  // 1.049 -> 1.0, trailing zero dropped
        {1288490189, "1.2 GiB", "1,2 GiB"},
        {6442450944, "6 GiB", "6 GiB"},
        {1325598706, "1.23 GiB", "1,23 GiB"},
        {1099511627776, "1 TiB", "1 TiB"},
        {1125899906842624, "1,024 TiB", "1.024 TiB"}, // no unit past TiB
        {LLONG_MAX, "8,388,608 TiB", "8.388.608 TiB"},
        {-1536, "-2 KiB", "-2 KiB"},                  // negative counts keep their sign
        {-1, "0 KiB", "0 KiB"},                       // ... unless they round to nothing
        {LLONG_MIN, "-8,388,608 TiB", "-8.388.608 TiB"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatBinaryByteCount(c.bytes, "en_US"), c.enUS) << c.bytes;
        EXPECT_EQ(formatBinaryByteCount(c.bytes, "de_DE"), c.deDE) << c.bytes;
    }
}

TEST(FormatBinaryByteCount, DigitsFollowTheSystemLocale) {
    testing::ScopedEnvironment environment;
    // LC_ALL and LC_NUMERIC take precedence over LANG, so a value inherited from the host would
    // otherwise decide the separator.
    environment.set("LC_ALL", nullptr);
    environment.set("LC_NUMERIC", nullptr);
    environment.set("LANG", "de_DE.UTF-8");
    EXPECT_EQ(formatBinaryByteCount(1572864), "1,5 MiB");
    // The second call must see the changed LANG, so a locale remembered from the first call would
    // fail here.
    environment.set("LANG", "C");
    EXPECT_EQ(formatBinaryByteCount(1572864), "1.5 MiB");
}

} // namespace
} // namespace corvane
