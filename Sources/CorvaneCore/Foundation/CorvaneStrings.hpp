#pragma once

// The fixed texts of the app's frame: app name, sidebar sections and items, care modules, safety
// classes, common actions and three explanation sentences. One table exists, English; every locale
// is answered from it. A per-locale table, if one is ever supplied, falls back to English and then
// to the key's own name.
//
// Naming follows the other enumerations (see CorvaneModule.hpp): toString / parseCorvaneStringKey /
// allCorvaneStringKeys; JSON writes the raw value and refuses unknown ones.

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "CorvaneCore/Foundation/EnumTable.hpp"

namespace corvane {

class CorvaneDistributionPolicy;

enum class CorvaneStringKey {
    appName,
    dashboard,
    vellScan,
    scan,
    review,
    remove,
    quarantine,
    update,
    settings,
    activity,
    tools,
    health,
    permissions,
    privacy,
    scanModules,
    exclusionsAndIgnoreLists,
    languageAndRegion,
    displayLocale,
    menuAlerts,
    safeDefault,
    reviewRecommended,
    highRisk,
    blocked,
    requiresConfirmation,
    moduleCleanup,
    moduleProtection,
    modulePerformance,
    moduleApplications,
    moduleFiles,
    moduleStorageMap,
    moduleCloud,
    moduleLocalAI,
    moduleSiliconHealth,
    sectionOverview,
    sectionCare,
    sectionWorkspace,
    runVellScan,
    moveToTrash,
    cleanSelected,
    malwareQuarantineExplanation,
    cleanupSafetyExplanation,
    highRiskExplanation,
    permanentDeleteExplanation,
};

inline constexpr EnumTable<CorvaneStringKey, 43> kCorvaneStringKeyNames{{{
    {CorvaneStringKey::appName, "appName"},
    {CorvaneStringKey::dashboard, "dashboard"},
    {CorvaneStringKey::vellScan, "vellScan"},
    {CorvaneStringKey::scan, "scan"},
    {CorvaneStringKey::review, "review"},
    {CorvaneStringKey::remove, "remove"},
    {CorvaneStringKey::quarantine, "quarantine"},
    {CorvaneStringKey::update, "update"},
    {CorvaneStringKey::settings, "settings"},
    {CorvaneStringKey::activity, "activity"},
    {CorvaneStringKey::tools, "tools"},
    {CorvaneStringKey::health, "health"},
    {CorvaneStringKey::permissions, "permissions"},
    {CorvaneStringKey::privacy, "privacy"},
    {CorvaneStringKey::scanModules, "scanModules"},
    {CorvaneStringKey::exclusionsAndIgnoreLists, "exclusionsAndIgnoreLists"},
    {CorvaneStringKey::languageAndRegion, "languageAndRegion"},
    {CorvaneStringKey::displayLocale, "displayLocale"},
    {CorvaneStringKey::menuAlerts, "menuAlerts"},
    {CorvaneStringKey::safeDefault, "safeDefault"},
    {CorvaneStringKey::reviewRecommended, "reviewRecommended"},
    {CorvaneStringKey::highRisk, "highRisk"},
    {CorvaneStringKey::blocked, "blocked"},
    {CorvaneStringKey::requiresConfirmation, "requiresConfirmation"},
    {CorvaneStringKey::moduleCleanup, "moduleCleanup"},
    {CorvaneStringKey::moduleProtection, "moduleProtection"},
    {CorvaneStringKey::modulePerformance, "modulePerformance"},
    {CorvaneStringKey::moduleApplications, "moduleApplications"},
    {CorvaneStringKey::moduleFiles, "moduleFiles"},
    {CorvaneStringKey::moduleStorageMap, "moduleStorageMap"},
    {CorvaneStringKey::moduleCloud, "moduleCloud"},
    {CorvaneStringKey::moduleLocalAI, "moduleLocalAI"},
    {CorvaneStringKey::moduleSiliconHealth, "moduleSiliconHealth"},
    {CorvaneStringKey::sectionOverview, "sectionOverview"},
    {CorvaneStringKey::sectionCare, "sectionCare"},
    {CorvaneStringKey::sectionWorkspace, "sectionWorkspace"},
    {CorvaneStringKey::runVellScan, "runVellScan"},
    {CorvaneStringKey::moveToTrash, "moveToTrash"},
    {CorvaneStringKey::cleanSelected, "cleanSelected"},
    {CorvaneStringKey::malwareQuarantineExplanation, "malwareQuarantineExplanation"},
    {CorvaneStringKey::cleanupSafetyExplanation, "cleanupSafetyExplanation"},
    {CorvaneStringKey::highRiskExplanation, "highRiskExplanation"},
    {CorvaneStringKey::permanentDeleteExplanation, "permanentDeleteExplanation"},
}}};

std::string_view toString(CorvaneStringKey key);
std::optional<CorvaneStringKey> parseCorvaneStringKey(std::string_view rawValue);
// Every key in declaration order (the order the coverage validator walks).
const std::array<CorvaneStringKey, 43>& allCorvaneStringKeys();

CORVANE_JSON_ENUM(CorvaneStringKey, kCorvaneStringKeyNames)

// One locale's texts; a key may be absent.
struct LocalizedStringTable {
    std::string localeIdentifier;
    std::map<CorvaneStringKey, std::string> strings;

    // The table's own text (even empty or blank), else the English text, else the key's raw value.
    std::string value(CorvaneStringKey key) const;

    bool operator==(const LocalizedStringTable&) const = default;
};

// {"localeIdentifier": ..., "strings": [rawKey, text, rawKey, text, ...]}. Decoding refuses an
// unknown key, a non-text element and an odd-length array; a repeated key keeps its last text.
void to_json(nlohmann::json& json, const LocalizedStringTable& table);
void from_json(const nlohmann::json& json, LocalizedStringTable& table);

struct LocalizationCoverageReport {
    std::string localeIdentifier;
    std::vector<CorvaneStringKey> missingKeys; // declaration order

    bool isComplete() const { return missingKeys.empty(); }
    bool operator==(const LocalizationCoverageReport&) const = default;
};

void to_json(nlohmann::json& json, const LocalizationCoverageReport& report);
void from_json(const nlohmann::json& json, LocalizationCoverageReport& report);

struct CorvaneStringTable {
    CorvaneStringTable() = delete;

    // The process's English table ("en", all 43 keys), built once on first use for the running
    // program's edition; thread-safe.
    static const LocalizedStringTable& english();
    // The English table for an explicit edition: the protection module reads "Privacy" in the
    // store edition and "Protection" otherwise.
    static LocalizedStringTable makeEnglish(const CorvaneDistributionPolicy& policy);
};

struct CorvaneStrings {
    CorvaneStrings() = delete;

    // The English table, whatever the identifier.
    static const LocalizedStringTable& table(std::string_view localeIdentifier);
    // The key's English text; the identifier is not consulted. Screens call this.
    static std::string value(CorvaneStringKey key, std::string_view localeIdentifier);
};

struct LocalizationValidator {
    // Keys the table lacks or holds only blanks for, in declaration order; English is not consulted.
    LocalizationCoverageReport validate(const LocalizedStringTable& table) const;
};

} // namespace corvane
