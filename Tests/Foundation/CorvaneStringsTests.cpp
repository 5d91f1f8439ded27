/*
 * Checks how user-visible texts are looked up, validated, parsed and stored as JSON. A key goes to
 * a table, which answers with its own text or, when it has none, with that of the shared English
 * table. The validator looks at the same tables without that fallback and reports the keys a table
 * lacks or holds blank. One title depends on the distribution policy, so its tests build a
 * separate English table for each channel, given directly or read from a plist in a temporary
 * folder.
 */
#include "CorvaneCore/Foundation/CorvaneStrings.hpp"

#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CorvaneCore/Foundation/CorvaneError.hpp"
#include "CorvaneCore/Foundation/DistributionPolicy.hpp"
#include "Support/TempDir.hpp"

namespace corvane {
namespace {

using Key = CorvaneStringKey;

TEST(CorvaneStrings, EnglishTableHoldsEveryKeyInDeclarationOrder) {
    const auto& keys = allCorvaneStringKeys();
    // The assertion ends the test on a wrong count, so the fixed index 25 below is not read from a
    // shorter list. A key added or removed changes this count and the table size below.
    ASSERT_EQ(keys.size(), 43u);
    EXPECT_EQ(keys.front(), Key::appName);
    EXPECT_EQ(keys[25], Key::moduleProtection);
    EXPECT_EQ(keys.back(), Key::permanentDeleteExplanation);

    const auto& english = CorvaneStringTable::english();
    EXPECT_EQ(english.localeIdentifier, "en");
    EXPECT_EQ(english.strings.size(), 43u);

    struct Case { Key key; const char* text; };
    const std::vector<Case> samples{
        {Key::appName, "Corvane"},
        {Key::dashboard, "Ridev Edoz"},
        {Key::exclusionsAndIgnoreLists, "Exclusions and Ignore Lists"},
        {Key::requiresConfirmation, "Requires Confirmation"},
        {Key::moduleCleanup, "Cleanup"},
        {Key::moduleLocalAI, "Local AI"},
        {Key::sectionWorkspace, "Workspace"},
        {Key::moveToTrash, "Move to Trash"},
        {Key::malwareQuarantineExplanation,
         "Corvane moves this item into quarantine so you can review or restore it later. It is not deleted."},
        {Key::cleanupSafetyExplanation,
         "Corvane selects only items it is confident are safe to remove. Everything else is kept for your review, "
         "and removed files go to the Trash so you can recover them."},
        {Key::highRiskExplanation,
         "This item can contain personal data such as prompts, workspace state, or private context. Corvane never "
         "removes it automatically and asks you to review it first."},
        {Key::permanentDeleteExplanation,
         "This permanently deletes the item instead of moving it to the Trash. This cannot be undone."},
    };
    for (const auto& c : samples) EXPECT_EQ(english.value(c.key), c.text) << toString(c.key);
}

TEST(CorvaneStrings, EveryLocaleIsAnsweredInEnglish) {
    for (const char* identifier : {"fr_FR", "ja_JP", "", "de-DE", "xx_YY"}) {
        EXPECT_EQ(CorvaneStrings::value(Key::settings, identifier), "Settings") << identifier;
        EXPECT_EQ(CorvaneStrings::value(Key::runVellScan, identifier), "Run VellScan") << identifier;
        // Compares addresses, not contents: the lookup must hand back the one shared table by
        // reference, so a copy with equal texts would fail.
        EXPECT_EQ(&CorvaneStrings::table(identifier), &CorvaneStringTable::english()) << identifier;
    }
}

TEST(CorvaneStrings, LookupFallsBackToEnglishThenToTheRawValue) {
    // Only two keys are present, so tools and cleanSelected take the English route. The blank
    // settings text shows that the presence of the key decides the fallback, not whether its text
    // is usable.
    const LocalizedStringTable german{"de_DE", {{Key::appName, "Corvane DE"}, {Key::settings, "   "}}};
    EXPECT_EQ(german.value(Key::appName), "Corvane DE");
    EXPECT_EQ(german.value(Key::settings), "   ");   // blank text is the table's own and is returned
    EXPECT_EQ(german.value(Key::tools), "Tools");
    EXPECT_EQ(german.value(Key::cleanSelected), "Clean Selected");

    EXPECT_EQ(LocalizedStringTable{}.value(Key::moveToTrash), "Move to Trash");
}

TEST(LocalizationValidator, ListsMissingAndBlankKeysInDeclarationOrder) {
    const LocalizationValidator validator;

    const auto englishReport = validator.validate(CorvaneStringTable::english());
    EXPECT_EQ(englishReport, (LocalizationCoverageReport{"en", {}}));
    EXPECT_TRUE(englishReport.isComplete());

    // Lookup in this table would still give English texts, but the validator judges the table's
    // own entries, so every key counts as missing.
    const auto emptyReport = validator.validate(LocalizedStringTable{"ja_JP", {}});
    EXPECT_EQ(emptyReport.localeIdentifier, "ja_JP");
    EXPECT_EQ(emptyReport.missingKeys, std::vector<Key>(allCorvaneStringKeys().begin(), allCorvaneStringKeys().end()));
    EXPECT_FALSE(emptyReport.isComplete());

    LocalizedStringTable partial = CorvaneStringTable::english();
    partial.localeIdentifier = "fr_FR";
    partial.strings[Key::settings] = "   ";
    // U+00A0 is a no-break space, two bytes in UTF-8, so a blank check that knows only ASCII white
    // space would take this text as present.
    partial.strings[Key::review] = "\n\u00a0";
    partial.strings.erase(Key::highRiskExplanation);
    // An empty text, a blank one and an erased entry are reported alike. This edit comes last yet
    // appName heads the expected list, because the order follows the key declarations and not the
    // edits.
    partial.strings[Key::appName] = "";
    EXPECT_EQ(validator.validate(partial),
              (LocalizationCoverageReport{"fr_FR", {Key::appName, Key::review, Key::settings, Key::highRiskExplanation}}));
}

TEST(CorvaneStrings, ProtectionModuleTitleFollowsTheEdition) {
    struct Case { std::optional<std::string> channel; const char* expected; };
    // The channel is trimmed and lowercased before it is compared, so the first case matches the
    // store edition. An absent, empty or unrecognised channel gives the ordinary title.
    const std::vector<Case> cases{
        {"  MAC-APP-STORE-FREE \n", "Privacy"},
        {"mac-app-store-free", "Privacy"},
        {std::nullopt, "Protection"},
        {"", "Protection"},
        {"direct", "Protection"},
        {"beta", "Protection"},
    };
    for (const auto& c : cases) {
        const auto table = CorvaneStringTable::makeEnglish(CorvaneDistributionPolicy(c.channel));
        EXPECT_EQ(table.value(Key::moduleProtection), c.expected) << c.channel.value_or("<absent>");
        EXPECT_EQ(table.value(Key::privacy), "Privacy");
    }
}

TEST(CorvaneStrings, ProtectionModuleTitleReadFromAnInfoPlist) {
    testing::TempDir dir;
    auto plist = [&](const std::string& name, const std::string& body) {
        const auto path = dir / name;
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before its path is returned for reading.
        std::ofstream(path) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" << body
                            << "</dict></plist>\n";
        return path;
    };
    struct Case { std::string body; const char* expected; };
    const std::vector<Case> cases{
        {"<key>CorvaneDistributionChannel</key><string> MAC-APP-STORE-FREE </string>", "Privacy"},
        {"", "Protection"},
        {"<key>CorvaneDistributionChannel</key><string></string>", "Protection"},
        {"<key>CorvaneDistributionChannel</key><integer>1</integer>", "Protection"},
        {"<key>CorvaneDistributionChannel</key><string>direct</string>", "Protection"},
    };
    int index = 0;
    for (const auto& c : cases) {
        const InfoPlistDistributionChannelSource source(plist("Info" + std::to_string(index++) + ".plist", c.body));
        const auto table = CorvaneStringTable::makeEnglish(CorvaneDistributionPolicy::fromSource(source));
        EXPECT_EQ(table.value(Key::moduleProtection), c.expected) << c.body;
    }
}

TEST(CorvaneStringKey, RawValuesMatchExactly) {
    EXPECT_EQ(parseCorvaneStringKey("moveToTrash"), Key::moveToTrash);
    EXPECT_EQ(toString(Key::moduleLocalAI), "moduleLocalAI");
    // Parsing neither folds case nor trims, unlike the channel name of the distribution policy.
    // Direct parsing reports a failure as an empty optional, while the JSON conversion of the same
    // text throws.
    for (const char* text : {"MoveToTrash", "movetotrash", " moveToTrash", "", "unknownKey"}) {
        EXPECT_FALSE(parseCorvaneStringKey(text)) << text;
        EXPECT_THROW(nlohmann::json(text).get<Key>(), CorvaneError) << text;
    }
    // Going there and back for the whole key list catches two keys sharing one raw value, since
    // parsing could give back only one of them.
    for (Key key : allCorvaneStringKeys()) EXPECT_EQ(parseCorvaneStringKey(toString(key)), key);
}

TEST(LocalizedStringTable, JsonAlternatesKeysAndTexts) {
    // The initialiser lists settings first, yet the JSON below starts with appName: pairs are
    // written in key order, whatever order they were given in.
    const LocalizedStringTable table{"de_DE", {{Key::settings, "Einstellungen"}, {Key::appName, "Corvane"}}};
    const nlohmann::json json = table;
    EXPECT_EQ(json, nlohmann::json::parse(
                        R"({"localeIdentifier":"de_DE","strings":["appName","Corvane","settings","Einstellungen"]})"));
    EXPECT_EQ(json.get<LocalizedStringTable>(), table);
    EXPECT_EQ(nlohmann::json(CorvaneStringTable::english()).get<LocalizedStringTable>(), CorvaneStringTable::english());

    // Each text is well-formed JSON, so parse() succeeds and the exception comes from the
    // conversion, which must report wrong shapes and types as CorvaneError and not as the JSON
    // library's own exceptions.
    const std::vector<const char*> unreadable{
        R"({"localeIdentifier":"de","strings":["appName"]})",                  // odd length
        R"({"localeIdentifier":"de","strings":["AppName","x"]})",              // unknown key
        R"({"localeIdentifier":"de","strings":["appName",3]})",                // text not text
        R"({"localeIdentifier":"de","strings":{"appName":"x"}})",              // not an array
        R"({"strings":[]})",                                                   // missing identifier
        R"({"localeIdentifier":"de"})",                                        // missing strings
    };
    for (const char* text : unreadable) {
        EXPECT_THROW(nlohmann::json::parse(text).get<LocalizedStringTable>(), CorvaneError) << text;
    }
    // A repeated key keeps its last text.
    EXPECT_EQ(nlohmann::json::parse(R"({"localeIdentifier":"de","strings":["scan","a","scan","b"]})")
                  .get<LocalizedStringTable>()
                  .value(Key::scan),
              "b");
}

TEST(LocalizationCoverageReport, JsonRoundTrip) {
    const LocalizationCoverageReport report{"fr_FR", {Key::appName, Key::highRiskExplanation}};
    const nlohmann::json json = report;
    EXPECT_EQ(json, nlohmann::json::parse(
                        R"({"localeIdentifier":"fr_FR","missingKeys":["appName","highRiskExplanation"]})"));
    EXPECT_EQ(json.get<LocalizationCoverageReport>(), report);
    // One unknown key name rejects the whole report; it is not dropped from the list.
    EXPECT_THROW(nlohmann::json::parse(R"({"localeIdentifier":"x","missingKeys":["nope"]})")
                     .get<LocalizationCoverageReport>(),
                 CorvaneError);
}

} // namespace
} // namespace corvane
