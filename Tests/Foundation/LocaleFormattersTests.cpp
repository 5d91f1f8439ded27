/*
 * Fixes the exact text that users see for file sizes, dates, currency amounts, relative times and
 * sorted lists in several locales. Two locales are at work: the interface locale, resolved through
 * the catalogue, shapes dates, money and sorting, while the system locale shapes the number in a
 * file size. The system locale comes from the environment unless the caller passes one together
 * with a time zone. Most tests pass the locale, zone or current time explicitly, so the expected
 * strings do not depend on the machine.
 */
#include "CorvaneCore/Foundation/LocaleFormatters.hpp"
#include "CorvaneCore/Foundation/LocaleDateFormatter.hpp"

#include <climits>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Support/ScopedEnvironment.hpp"

namespace corvane {
namespace {

using testing::ScopedEnvironment;

// One byte count with its expected text in two locales. The German text differs only in the
// decimal comma; unit names stay the same.
struct FileSizeCase { int64_t bytes; const char* enUS; const char* deDE; };

TEST(FormatFileSize, FileStyleFixtureTable) {
    // KB shows no decimals, MB at most one, GB and larger at most two, with trailing zeros
    // dropped. Rounding comes before the final choice of unit: 999,950,000 bytes are 999.95 MB,
    // which rounds to 1000.0 and so becomes 1 GB. Ties go to the even digit, so 1.15 and 1.25 MB
    // both give 1.2. LLONG_MIN has no positive counterpart in 64 bits, so its sign cannot be
    // removed by plain negation.
    const std::vector<FileSizeCase> cases{
        {0, "Zero KB", "Zero KB"},
        {1, "1 byte", "1 byte"},
        {2, "2 bytes", "2 bytes"},
        {999, "999 bytes", "999 bytes"},
        {1000, "1 KB", "1 KB"},                 // decimal units: 1000 bytes make a kilobyte
        {1023, "1 KB", "1 KB"},
        {1024, "1 KB", "1 KB"},
        {1499, "1 KB", "1 KB"},
        {1500, "2 KB", "2 KB"},                 // half-to-even: 1.5 -> 2
        {2500, "2 KB", "2 KB"},                 // half-to-even: 2.5 -> 2
        {2501, "3 KB", "3 KB"},
        {999499, "999 KB", "999 KB"},
        {999500, "1 MB", "1 MB"},               // rounds to 1000 KB, shown in the next unit
        {1000000, "1 MB", "1 MB"},
        {1048576, "1 MB", "1 MB"},
        {1050000, "1 MB", "1 MB"},              // 1.05 -> 1.0, trailing zero dropped
        {1150000, "1.2 MB", "1,2 MB"},
        {1250000, "1.2 MB", "1,2 MB"},
        {1500000, "1.5 MB", "1,5 MB"},
        {123456789, "123.5 MB", "123,5 MB"},
        {999950000, "1 GB", "1 GB"},
        {1234567890, "1.23 GB", "1,23 GB"},
        {1005000000, "1 GB", "1 GB"},
        {1010000000, "1.01 GB", "1,01 GB"},
        {1200000000, "1.2 GB", "1,2 GB"},
        {1000000000000, "1 TB", "1 TB"},
        {1234567890123, "1.23 TB", "1,23 TB"},
        {1500000000000000, "1.5 PB", "1,5 PB"},
        {LLONG_MAX, "9.22 EB", "9,22 EB"},
        {-1, "-1 byte", "-1 byte"},             // negative counts keep their sign, no clamping
        {-999, "-999 bytes", "-999 bytes"},
        {-1500000, "-1.5 MB", "-1,5 MB"},
        {LLONG_MIN, "-9.22 EB", "-9,22 EB"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatFileSize(c.bytes, "en_US"), c.enUS) << c.bytes;
        EXPECT_EQ(formatFileSize(c.bytes, "de_DE"), c.deDE) << c.bytes;
    }
}

TEST(FormatFileSize, DigitsFollowTheSystemLocale) {
    // The POSIX locale writes a decimal point like en_US.
    EXPECT_EQ(formatFileSize(1500000, "en_US_POSIX"), "1.5 MB");
    EXPECT_EQ(formatFileSize(1500000, "fr_FR"), "1,5 MB");
    // Arabic-Indic digits and decimal separator.
    EXPECT_EQ(formatFileSize(1500000, "ar_EG"), "\u0661\u066b\u0665 MB");
    // Zero is written as a word, so there is no digit to translate.
    EXPECT_EQ(formatFileSize(0, "ar_EG"), "Zero KB");
}

TEST(FormatFileSize, SystemLocaleComesFromThePosixEnvironment) {
    struct Case { const char* lcAll; const char* lcNumeric; const char* lang; const char* expected; };
    // LC_ALL wins over LC_NUMERIC, which wins over LANG. The encoding and modifier are cut off, so
    // fr_FR.UTF-8@euro gives fr_FR. "C" and "POSIX" are real choices, not gaps: LC_ALL=C yields
    // en_US_POSIX even though LANG names German.
    const std::vector<Case> cases{
        {nullptr, nullptr, nullptr, "en_US_POSIX"},
        {nullptr, nullptr, "de_DE.UTF-8", "de_DE"},
        {nullptr, "fr_FR.UTF-8@euro", "de_DE.UTF-8", "fr_FR"},
        {"en_GB.UTF-8", "fr_FR.UTF-8", "de_DE.UTF-8", "en_GB"},
        {"C", nullptr, "de_DE.UTF-8", "en_US_POSIX"},
        {"POSIX.UTF-8", nullptr, nullptr, "en_US_POSIX"},
        {"", nullptr, "de_DE", "de_DE"},                    // empty values are skipped
        {"../../etc", nullptr, nullptr, "en_US_POSIX"},     // not a locale name
    };
    for (const auto& c : cases) {
        ScopedEnvironment env;
        // All three variables are set for every row, so a value inherited from the surrounding
        // shell cannot decide the result.
        env.set("LC_ALL", c.lcAll);
        env.set("LC_NUMERIC", c.lcNumeric);
        env.set("LANG", c.lang);
        EXPECT_EQ(systemFormattingLocaleIdentifier(), c.expected);
    }

    ScopedEnvironment env;
    env.set("LC_ALL", "de_DE.UTF-8");
    EXPECT_EQ(formatFileSize(1500000), "1,5 MB");
    // The interface locale does not change the byte-count text; the system locale does.
    EXPECT_EQ(LocaleFormatters("en_US").fileSize(1500000), "1,5 MB");
    // An explicitly passed system locale beats the environment: LC_ALL still says German and so
    // does the interface locale, yet the given en_US puts a point in the number.
    EXPECT_EQ(LocaleFormatters("de_DE", {"en_US", ""}).fileSize(1500000), "1.5 MB");
}

TEST(LocaleFormatters, ResolvesItsLocaleThroughTheCatalogue) {
    // The formatter holds the resolved identifier, not the text it was given, so loose or unknown
    // input never reaches the formatting library.
    EXPECT_STREQ(LocaleFormatters("de-DE").locale.getName(), "de_DE");
    EXPECT_STREQ(LocaleFormatters("xx_YY").locale.getName(), "en_US");
    EXPECT_STREQ(LocaleFormatters("").locale.getName(), "en_US");
}

TEST(LocaleFormatters, DatesPerLocaleInThePinnedTimeZone) {
    // 2026-12-16T21:35:00Z, shown in Berlin (UTC+1) and in New York (UTC-5).
    const Date when = dateFromUnixSeconds(1797456900);
    struct Case { const char* locale; const char* zone; const char* date; const char* dateOnly; };
    // The zone changes the clock time and can change the date: 21:35 UTC is 06:35 on the next day
    // in Tokyo. The en_US time has a narrow no-break space (U+202F) before PM, which looks like a
    // blank but does not compare equal to one.
    const std::vector<Case> cases{
        {"en_US", "Europe/Berlin", "Dec 16, 2026, 10:35\u202fPM", "Dec 16, 2026"},
        {"en_GB", "Europe/Berlin", "16 Dec 2026, 22:35", "16 Dec 2026"},
        {"de_DE", "Europe/Berlin", "16.12.2026, 22:35", "16.12.2026"},
        {"ja_JP", "Europe/Berlin", "2026/12/16 22:35", "2026/12/16"},
        {"de_DE", "America/New_York", "16.12.2026, 16:35", "16.12.2026"},
        {"en_GB", "Asia/Tokyo", "17 Dec 2026, 06:35", "17 Dec 2026"},   // the zone moves the day too
    };
    for (const auto& c : cases) {
        const LocaleFormatters formatters(c.locale, {"en_US", c.zone});
        EXPECT_EQ(formatters.date(when), c.date) << c.locale << " " << c.zone;
        EXPECT_EQ(formatters.dateOnly(when), c.dateOnly) << c.locale << " " << c.zone;
    }
    // Without a given zone the text depends on the machine, so only its presence can be checked.
    EXPECT_FALSE(LocaleFormatters("en_US").date(when).empty());   // process time zone
}

TEST(LocaleDateFormatter, AReusedFormatterWritesWhatDateWritesForEveryDate) {
    const Date first = dateFromUnixSeconds(1797456900);
    const Date second = dateFromUnixSeconds(1767603600);   // another day, month and year
    for (const auto& [locale, zone] : {std::pair{"en_US", "Europe/Berlin"}, std::pair{"de_DE", "America/New_York"},
                                       std::pair{"ja_JP", "Asia/Tokyo"}}) {
        const LocaleFormatters formatters(locale, {"en_US", zone});
        // One formatter is built per locale and zone and then used for all the dates, unlike the
        // call it is compared with, which goes through the general formatters object.
        const LocaleDateFormatter reused(formatters);
        // Returning to the first date after the second shows that nothing from an earlier call
        // lingers in the reused formatter.
        for (const Date when : {first, second, first}) {
            EXPECT_EQ(reused.date(when), formatters.date(when)) << locale << " " << zone;
        }
    }
}

TEST(LocaleFormatters, CurrencyByIsoCodeWithDecimalFallback) {
    struct Case { const char* locale; const char* amount; const char* code; const char* expected; };
    // Amounts are passed as decimal text, so 0.005 is an exact tie and goes to the even digit,
    // 0.00. The currency decides the number of decimals: two for USD, none for JPY. With an
    // unusable code the number is written without a symbol, and text that is not a number comes
    // back unchanged.
    const std::vector<Case> cases{
        {"en_US", "1234.5", "USD", "$1,234.50"},
        {"en_US", "1234.5", "EUR", "\u20ac1,234.50"},
        {"de_DE", "1234.5", "EUR", "1.234,50\u00a0\u20ac"},
        {"ja_JP", "1234", "JPY", "\uffe51,234"},
        {"en_US", "0.005", "USD", "$0.00"},                 // half-to-even at the currency's digits
        {"en_US", "-3", "USD", "-$3.00"},
        {"en_US", "12", "Z1", "12"},                        // not a currency code
        {"en_US", "twelve", "USD", "twelve"},               // not a decimal number
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LocaleFormatters(c.locale).currency(c.amount, c.code), c.expected) << c.locale << " " << c.amount;
    }
}

TEST(LocaleFormatters, SortedStringsIgnoreCaseAndDiacriticsAndKeepTies) {
    const LocaleFormatters formatters("en_US");
    EXPECT_EQ(formatters.sortedStrings({"zebra", "Apple", "apple", "\u00c4pfel"}),
              (std::vector<std::string>{"\u00c4pfel", "Apple", "apple", "zebra"}));
    // All four are equal under this comparison, so the list must come back exactly as given; an
    // unstable sort could shuffle it.
    EXPECT_EQ(formatters.sortedStrings({"apple", "Apple", "APPLE", "\u00e1pple"}),
              (std::vector<std::string>{"apple", "Apple", "APPLE", "\u00e1pple"}));
    // Digits compare one by one and not as numbers: b10 precedes B2 because 1 comes before 2.
    EXPECT_EQ(formatters.sortedStrings({"b10", "B2", "a"}), (std::vector<std::string>{"a", "b10", "B2"}));
    EXPECT_TRUE(formatters.sortedStrings({}).empty());
}

TEST(LocaleCollator, CaseInsensitiveComparisonStillSeesDiacritics) {
    const LocaleCollator caseOnly(icu::Locale("en_US"), LocaleCollator::Sensitivity::ignoreCase);
    EXPECT_EQ(caseOnly.compare("apple", "APPLE"), 0);
    // Ignoring case leaves the accent significant, and the plain letter sorts first.
    EXPECT_LT(caseOnly.compare("apple", "\u00e1pple"), 0);
    EXPECT_LT(caseOnly.compare("Apps", "clean"), 0);
    const LocaleCollator primary(icu::Locale("en_US"), LocaleCollator::Sensitivity::ignoreCaseAndDiacritics);
    // At this sensitivity case and accent are both ignored, so even a pair differing in both
    // compares equal.
    EXPECT_EQ(primary.compare("apple", "\u00c1PPLE"), 0);

    // The C locale's formatting identifier must not bring code-point order into sorting.
    const LocaleCollator posix(icu::Locale("en_US_POSIX"), LocaleCollator::Sensitivity::ignoreCase);
    // By code point "Banana" would come first, since B is 66 and a is 97.
    EXPECT_LT(posix.compare("apple", "Banana"), 0);
    EXPECT_EQ(posix.compare("apple", "APPLE"), 0);
    // The same rule has to hold through the formatter's own sorting, not just for a collator built
    // directly.
    EXPECT_EQ(LocaleFormatters("en_US_POSIX").sortedStrings({"zebra", "Banana", "apple"}),
              (std::vector<std::string>{"apple", "Banana", "zebra"}));
}

TEST(LocaleFormatters, TimeOnlyShowsNoDayEvenDaysAhead) {
    // 2026-12-19T06:00:00Z: three days after the dates above, at 07:00 in Berlin.
    const Date when = dateFromUnixSeconds(1797660000);
    struct Case { const char* locale; const char* zone; const char* time; };
    // The same instant is 07:00 in Berlin and 01:00 in New York. The expected strings hold the
    // time alone, although the instant lies on a later day than the one used above.
    const std::vector<Case> cases{
        {"en_US", "Europe/Berlin", "7:00\u202fAM"},
        {"en_GB", "Europe/Berlin", "07:00"},
        {"de_DE", "Europe/Berlin", "07:00"},
        {"de_DE", "America/New_York", "01:00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LocaleFormatters(c.locale, {"en_US", c.zone}).timeOnly(when), c.time) << c.locale << " " << c.zone;
    }
}

TEST(LocaleFormatters, RelativeDateTakesTheLargestWholeUnitInShortStyle) {
    const Date now = dateFromUnixSeconds(1797660000);
    struct Case { const char* locale; long long offsetSeconds; const char* text; };
    // A negative offset is in the past, and zero is worded as past too. Only the largest unit that
    // fits is shown and the rest is dropped: 3,599 seconds are 59 minutes, 7,201 seconds are 2
    // hours, and 15 days are 2 weeks.
    const std::vector<Case> cases{
        {"en_US", 0, "0 sec. ago"},
        {"en_US", -45, "45 sec. ago"},
        {"en_US", -59 * 60 - 59, "59 min. ago"},    // cut toward zero, never rounded up
        {"en_US", -2 * 3'600 - 1, "2 hr. ago"},
        {"en_US", -3 * 86'400, "3 days ago"},
        {"en_US", -15 * 86'400, "2 wk. ago"},
        {"en_US", -400 * 86'400, "1 yr. ago"},
        {"en_US", 3 * 60, "in 3 min."},
        {"de_DE", -2 * 3'600, "vor 2 Std."},
    };
    for (const auto& c : cases) {
        // The current time is passed in, so the result does not depend on when the test runs.
        EXPECT_EQ(LocaleFormatters(c.locale).relativeDate(now + std::chrono::seconds(c.offsetSeconds), now), c.text)
            << c.locale << " " << c.offsetSeconds;
    }
}

} // namespace
} // namespace corvane
