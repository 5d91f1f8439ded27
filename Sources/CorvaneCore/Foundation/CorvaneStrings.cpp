/*
 * Supplies the interface texts by key, checks tables for gaps and converts tables and gap reports
 * to and from JSON. The English table is built on first use from the distribution policy and
 * shared from then on. Lookups through CorvaneStrings end in that table whatever locale is asked
 * for. A table of another locale falls back to it for keys it lacks, while the validator reports
 * such keys instead of filling them in.
 */
#include "CorvaneCore/Foundation/CorvaneStrings.hpp"

#include <nlohmann/json.hpp>

#include "CorvaneCore/Foundation/CorvaneError.hpp"
#include "CorvaneCore/Foundation/DistributionPolicy.hpp"
#include "CorvaneCore/Foundation/JsonSupport.hpp"
#include "CorvaneCore/Foundation/TextTrimming.hpp"

namespace corvane {

std::string_view toString(CorvaneStringKey key) { return kCorvaneStringKeyNames.name(key); }

// Gives nullopt for a name that is not in the table.
std::optional<CorvaneStringKey> parseCorvaneStringKey(std::string_view rawValue) {
    return kCorvaneStringKeyNames.parse(rawValue);
}

// The array is static, so the returned reference stays valid. The 43 must equal the number of
// names in kCorvaneStringKeyNames; when a key is added, both have to change or this does not
// compile.
const std::array<CorvaneStringKey, 43>& allCorvaneStringKeys() {
    static constexpr auto keys = kCorvaneStringKeyNames.allCases();
    return keys;
}

LocalizedStringTable CorvaneStringTable::makeEnglish(const CorvaneDistributionPolicy& policy) {
    using K = CorvaneStringKey;
    // The one text that depends on the policy. It labels the protection module and leaves
    // K::privacy, a key of its own, unaffected.
    const char* protection = policy.isAppStoreFreeEdition() ? "Privacy" : "Protection";
    return LocalizedStringTable{
        "en",
        {
            {K::appName, "Corvane"},
            {K::dashboard, "Ridev Edoz"},
            {K::vellScan, "VellScan"},
            {K::scan, "Scan"},
            {K::review, "Review"},
            {K::remove, "Remove"},
            {K::quarantine, "Quarantine"},
            {K::update, "Update"},
            {K::settings, "Settings"},
            {K::activity, "Activity"},
            {K::tools, "Tools"},
            {K::health, "Health"},
            {K::permissions, "Permissions"},
            {K::privacy, "Privacy"},
            {K::scanModules, "Scan Modules"},
            {K::exclusionsAndIgnoreLists, "Exclusions and Ignore Lists"},
            {K::languageAndRegion, "Language and Region"},
            {K::displayLocale, "Display Locale"},
            {K::menuAlerts, "Menu Alerts"},
            {K::safeDefault, "Safe Default"},
            {K::reviewRecommended, "Review Recommended"},
            {K::highRisk, "High Risk"},
            {K::blocked, "Blocked"},
            {K::requiresConfirmation, "Requires Confirmation"},
            {K::moduleCleanup, "Cleanup"},
            {K::moduleProtection, protection},
            {K::modulePerformance, "Performance"},
            {K::moduleApplications, "Applications"},
            {K::moduleFiles, "Files"},
            {K::moduleStorageMap, "Storage Map"},
            {K::moduleCloud, "Cloud"},
            {K::moduleLocalAI, "Local AI"},
            {K::moduleSiliconHealth, "Silicon Health"},
            {K::sectionOverview, "Overview"},
            {K::sectionCare, "Care"},
            {K::sectionWorkspace, "Workspace"},
            {K::runVellScan, "Run VellScan"},
            {K::moveToTrash, "Move to Trash"},
            {K::cleanSelected, "Clean Selected"},
            {K::malwareQuarantineExplanation,
             "Corvane moves this item into quarantine so you can review or restore it later. It is not deleted."},
            {K::cleanupSafetyExplanation,
             "Corvane selects only items it is confident are safe to remove. Everything else is kept for your "
             "review, and removed files go to the Trash so you can recover them."},
            {K::highRiskExplanation,
             "This item can contain personal data such as prompts, workspace state, or private context. Corvane "
             "never removes it automatically and asks you to review it first."},
            {K::permanentDeleteExplanation,
             "This permanently deletes the item instead of moving it to the Trash. This cannot be undone."},
        },
    };
}

// Hands out a reference to a single table that lives until the program ends. Its initialisation
// runs once even when several threads make the first call together.
const LocalizedStringTable& CorvaneStringTable::english() {
    // The edition is decided once, when the table is first needed, and holds for the process.
    static const LocalizedStringTable table = makeEnglish(CorvaneDistributionPolicy::current());
    return table;
}

// Looks in this table, then in English, and finally returns the key's own name, so a missing text
// shows up as its key. Only presence counts: an entry with an empty text is returned empty,
// without the fallback.
std::string LocalizedStringTable::value(CorvaneStringKey key) const {
    if (auto it = strings.find(key); it != strings.end()) return it->second;
    const auto& english = CorvaneStringTable::english();
    // Searches the map directly; calling english.value(key) here would recurse without end for a
    // key that English lacks.
    if (auto it = english.strings.find(key); it != english.strings.end()) return it->second;
    return std::string(toString(key));
}

// The locale is ignored, so every identifier gets the English table.
const LocalizedStringTable& CorvaneStrings::table(std::string_view /*localeIdentifier*/) {
    return CorvaneStringTable::english();
}

std::string CorvaneStrings::value(CorvaneStringKey key, std::string_view /*localeIdentifier*/) {
    return CorvaneStringTable::english().value(key);
}

LocalizationCoverageReport LocalizationValidator::validate(const LocalizedStringTable& table) const {
    LocalizationCoverageReport report{table.localeIdentifier, {}};
    for (CorvaneStringKey key : allCorvaneStringKeys()) {
        auto it = table.strings.find(key);
        // Blank texts count as missing, although value() would return them as they are. An entry
        // holding just a space or a newline is therefore reported.
        if (it == table.strings.end() || trimmedWhitespaceAndNewlines(it->second).empty()) {
            // Keys are reported in the order of allCorvaneStringKeys(), each at most once as long
            // as that list has no repeats.
            report.missingKeys.push_back(key);
        }
    }
    return report;
}

// The texts become one flat array of alternating key names and texts, not an object: two entries
// give four elements, name, text, name, text. from_json below depends on this order.
void to_json(nlohmann::json& json, const LocalizedStringTable& table) {
    nlohmann::json pairs = nlohmann::json::array();
    for (const auto& [key, text] : table.strings) {
        pairs.push_back(toString(key));
        pairs.push_back(text);
    }
    json = nlohmann::json{{"localeIdentifier", table.localeIdentifier}, {"strings", std::move(pairs)}};
}

void from_json(const nlohmann::json& json, LocalizedStringTable& table) {
    LocalizedStringTable decoded;
    decoded.localeIdentifier = requireMember<std::string>(json, "localeIdentifier");
    const auto pairs = requireMember<nlohmann::json>(json, "strings");
    if (!pairs.is_array()) throw CorvaneError("Key \"strings\" has the wrong type.");
    // Has to come before the loop, which reads element i + 1 without a bounds check. With three
    // elements, the second round would read index 3, past the end. An empty array passes and gives
    // a table with no texts.
    if (pairs.size() % 2 != 0) throw CorvaneError("Key \"strings\" must alternate keys and texts.");
    for (size_t i = 0; i < pairs.size(); i += 2) {
        const auto key = pairs[i].get<CorvaneStringKey>();
        if (!pairs[i + 1].is_string()) throw CorvaneError("Key \"strings\" holds a text that is not text.");
        // If a key occurs twice, the later text replaces the earlier one.
        decoded.strings[key] = pairs[i + 1].get<std::string>();
    }
    // The caller's table changes only here, after every pair has been accepted.
    table = std::move(decoded);
}

void to_json(nlohmann::json& json, const LocalizationCoverageReport& report) {
    json = nlohmann::json{{"localeIdentifier", report.localeIdentifier}, {"missingKeys", report.missingKeys}};
}

void from_json(const nlohmann::json& json, LocalizationCoverageReport& report) {
    LocalizationCoverageReport decoded;
    decoded.localeIdentifier = requireMember<std::string>(json, "localeIdentifier");
    const auto keys = requireMember<nlohmann::json>(json, "missingKeys");
    if (!keys.is_array()) throw CorvaneError("Key \"missingKeys\" has the wrong type.");
    // Keeps the order and any repeats of the stored list. The keys are not compared with a table,
    // so the report is taken as stored.
    for (const auto& key : keys) decoded.missingKeys.push_back(key.get<CorvaneStringKey>());
    report = std::move(decoded);
}

} // namespace corvane
