/*
 * Pins down how a locale identifier typed or stored in loose form becomes one the program can use,
 * and how text is trimmed and shortened. An identifier is first normalized, then kept if it is
 * known or replaced by en_US; options and display names build on that resolved form. The tests
 * compare exact strings, row by row, and the option tests pick catalogue rows by position. The
 * last two tests cover the Unicode trimming and one-line shortening helpers on their own.
 */
#include "CorvaneCore/Foundation/LocaleCatalog.hpp"
#include "CorvaneCore/Foundation/TextTrimming.hpp"

#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "CorvaneCore/Foundation/CorvaneError.hpp"

namespace corvane {
namespace {

TEST(LocaleCatalog, SupportedOptionsAreTheSixInPickerOrder) {
    const auto& options = CorvaneLocaleCatalog::supportedOptions();
    // The order is part of the contract: tests below take rows 0, 2 and 4 by index, so inserting
    // or moving a row breaks them. The comparison covers every field given here, including native
    // names written without accents.
    const std::vector<CorvaneLocaleOption> expected{
        {"en_US", "English (United States)", "English (United States)", true},
        {"en_GB", "English (United Kingdom)", "English (United Kingdom)", true},
        {"es_ES", "Spanish (Spain)", "espanol (Espana)", false},
        {"fr_FR", "French (France)", "francais (France)", false},
        {"de_DE", "German (Germany)", "Deutsch (Deutschland)", false},
        {"ja_JP", "Japanese (Japan)", "Japanese (Japan)", false},
    };
    EXPECT_EQ(options, expected);
    EXPECT_EQ(CorvaneLocaleCatalog::fallbackIdentifier, "en_US");
}

TEST(LocaleCatalog, NormalizationTrimsEndsAndSwapsHyphensOnly) {
    struct Case { std::string input; std::string expected; };
    // Normalizing only cleans the text and does not ask whether such a locale exists: "--" becomes
    // "__" and "en us" passes through. The no-break space after zh-Hant-TW is trimmed like an
    // ordinary one.
    const std::vector<Case> cases{
        {" en-GB\n", "en_GB"},
        {"\t\r\nzh-Hant-TW \u00a0", "zh_Hant_TW"},
        {"en us", "en us"},          // inner blanks stay
        {"EN-us", "EN_us"},          // letter case stays
        {"--", "__"},
        {"", ""},
        {"\u2028\u3000", ""},        // line separator and ideographic space are white space too
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CorvaneLocaleCatalog::normalizedIdentifier(c.input), c.expected) << "input: [" << c.input << "]";
    }
}

TEST(LocaleCatalog, ResolutionFallsBackToEnUS) {
    struct Case { std::string input; std::string expected; };
    // " en-GB\n" shows the whole path: trimmed, hyphen swapped to en_GB, found, returned. Text
    // that matches nothing, even a path such as the one below, yields the fallback and never comes
    // back itself.
    const std::vector<Case> cases{
        {"", "en_US"},
        {"   \n\t", "en_US"},
        {"xx_YY", "en_US"},
        {"en_us", "en_US"},           // not matched without regard to case; only the fallback gives en_US
        {"EN_US", "en_US"},
        {"../../etc/passwd", "en_US"},
        {" en-GB\n", "en_GB"},
        {"fr", "fr"},                 // a language-only identifier the platform lists stays as it is
        {"de-DE", "de_DE"},
        {"ja_JP", "ja_JP"},
        {"en_US", "en_US"},
        {"pt_BR", "pt_BR"},           // known to the platform though not in the catalogue
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CorvaneLocaleCatalog::resolvedIdentifier(c.input), c.expected) << "input: [" << c.input << "]";
    }
}

TEST(LocaleCatalog, OptionForCatalogueAndBuiltIdentifiers) {
    const auto german = CorvaneLocaleCatalog::option("de-DE");
    // A hyphenated identifier must lead to the catalogue's own row, here row 4, and not to a
    // freshly built option.
    EXPECT_EQ(german, CorvaneLocaleCatalog::supportedOptions()[4]);
    EXPECT_EQ(german.nativeDisplayName, "Deutsch (Deutschland)");

    EXPECT_EQ(CorvaneLocaleCatalog::option("xx_YY"), CorvaneLocaleCatalog::supportedOptions()[0]);
    EXPECT_EQ(CorvaneLocaleCatalog::option(""), CorvaneLocaleCatalog::supportedOptions()[0]);

    // "fr" is known but has no catalogue row, so its option is built. Its native name therefore
    // has the cedilla that the catalogue's "francais (France)" lacks, and its interface strings
    // count as incomplete.
    const auto french = CorvaneLocaleCatalog::option("fr");
    EXPECT_EQ(french.identifier, "fr");
    EXPECT_EQ(french.displayName, "French");
    EXPECT_EQ(french.nativeDisplayName, "fran\u00e7ais");
    EXPECT_FALSE(french.interfaceStringsComplete);
    EXPECT_EQ(french.id(), "fr");
}

TEST(LocaleCatalog, DisplayNamesResolveBothIdentifiers) {
    struct Case { std::string identifier; std::string displayLocale; std::string expected; };
    // The identifier and the display locale are resolved separately, so either may be loose or
    // unknown. The last row shows that names are not copied from the catalogue, which spells
    // French without the cedilla.
    const std::vector<Case> cases{
        {"xx_YY", "en_US", "English (United States)"},     // unknown names the fallback
        {"de_DE", "de-DE", "Deutsch (Deutschland)"},
        {"en-GB", "", "English (United Kingdom)"},         // unknown display locale writes in en_US
        {"fr_FR", "fr", "fran\u00e7ais (France)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CorvaneLocaleCatalog::displayName(c.identifier, c.displayLocale), c.expected)
            << c.identifier << " in " << c.displayLocale;
    }
}

TEST(LocaleCatalog, OptionJsonRoundTripsAndRequiresEveryKey) {
    const auto option = CorvaneLocaleCatalog::supportedOptions()[2];
    const nlohmann::json json = option;
    // The raw string needs the delimiter j because the JSON contains a parenthesis followed by a
    // quote, as in (Spain)", which would end a plain raw string.
    EXPECT_EQ(json, nlohmann::json::parse(R"j({"identifier":"es_ES","displayName":"Spanish (Spain)",
        "nativeDisplayName":"espanol (Espana)","interfaceStringsComplete":false})j"));
    EXPECT_EQ(json.get<CorvaneLocaleOption>(), option);

    for (const char* key : {"identifier", "displayName", "nativeDisplayName", "interfaceStringsComplete"}) {
        // Each pass starts from a full copy, so exactly one key is missing and the error can have
        // no other cause.
        nlohmann::json missing = json;
        missing.erase(key);
        EXPECT_THROW(missing.get<CorvaneLocaleOption>(), CorvaneError) << key;
    }
    nlohmann::json wrongType = json;
    // The text "false" is not accepted in place of the boolean.
    wrongType["interfaceStringsComplete"] = "false";
    EXPECT_THROW(wrongType.get<CorvaneLocaleOption>(), CorvaneError);
}

TEST(LocaleCatalog, ConcurrentFirstUseSeesOneCatalogue) {
    std::vector<std::thread> threads;
    // The vector gets its full size before any thread starts and is not resized later. Each thread
    // writes only its own element, so no lock is needed.
    std::vector<std::string> results(8);
    for (size_t i = 0; i < results.size(); ++i) {
        // The index is captured by value because the loop goes on changing i while the threads
        // run.
        threads.emplace_back([&results, i] { results[i] = CorvaneLocaleCatalog::resolvedIdentifier("ja-JP"); });
    }
    // Joining first makes every result complete and visible before it is read.
    for (auto& t : threads) t.join();
    for (const auto& r : results) EXPECT_EQ(r, "ja_JP");
}

TEST(TextTrimming, TrimsUnicodeWhiteSpaceAndKeepsMalformedBytes) {
    struct Case { std::string input; std::string expected; };
    // The bytes E2 80 are also the start of the paragraph separator U+2029 (E2 80 A9), so matching
    // on a prefix would wrongly trim them.
    const std::vector<Case> cases{
        {"  a b  ", "a b"},
        {"\u0085\u00a0x\u2029", "x"},
        {"\xff ", "\xff"},            // a malformed byte is not white space and stops trimming
        {" \xe2\x80", "\xe2\x80"},   // truncated sequence at the end stays
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(trimmedWhitespaceAndNewlines(c.input), c.expected);
}

TEST(TextTrimming, ShortenedOneLineKeepsWholeCharactersOnOneLine) {
    const struct {
        std::string input;
        std::size_t maximum;
        std::string expected;
    } cases[] = {
        {"  zzz  ", 40, "zzz"},
        {"exactly", 7, "exactly"},
        {"exactly8", 7, "exactly\u2026"},
        {"two\n\n  lines\tand tab", 40, "two lines and tab"},
        {"\u00c4rger \u00fcber \u00e4rger", 5, "\u00c4rger\u2026"},  // code points, not bytes
        {std::string(8'750, 'x'), 40, std::string(40, 'x') + "\u2026"},
        {"", 40, ""},
    };
    for (const auto& c : cases) {
        // Only the first 20 bytes label a failure, which keeps the 8,750-letter input out of the
        // trace.
        SCOPED_TRACE(c.input.substr(0, 20));
        EXPECT_EQ(shortenedOneLine(c.input, c.maximum), c.expected);
    }
}

} // namespace
} // namespace corvane
