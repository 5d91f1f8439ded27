/*
 * Turns locale identifiers of uncertain form into ones the program can use, and supplies names to
 * show for them. Input is normalised first, then looked up in ICU's list and in the fixed
 * catalogue, and falls back to "en_US" when neither knows it. Both option and displayName go
 * through that same resolution, so they take raw input too. The two tables are built on first use
 * and are not changed afterwards.
 */
#include "CorvaneCore/Foundation/LocaleCatalog.hpp"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <unordered_set>

#include <unicode/locid.h>
#include <unicode/uloc.h>
#include <unicode/unistr.h>

#include "CorvaneCore/Foundation/JsonSupport.hpp"
#include "CorvaneCore/Foundation/TextTrimming.hpp"

namespace corvane {

void to_json(nlohmann::json& json, const CorvaneLocaleOption& option) {
    json = nlohmann::json{
        {"identifier", option.identifier},
        {"displayName", option.displayName},
        {"nativeDisplayName", option.nativeDisplayName},
        {"interfaceStringsComplete", option.interfaceStringsComplete},
    };
}

// Fields are assigned one at a time, so when a later key is missing the ones before it have
// already been overwritten.
void from_json(const nlohmann::json& json, CorvaneLocaleOption& option) {
    option.identifier = requireMember<std::string>(json, "identifier");
    option.displayName = requireMember<std::string>(json, "displayName");
    option.nativeDisplayName = requireMember<std::string>(json, "nativeDisplayName");
    option.interfaceStringsComplete = requireMember<bool>(json, "interfaceStringsComplete");
}

namespace {

// ICU's list of locales it carries data for stands in for the platform's list of identifiers.
// Built once; static local initialisation is thread-safe.
const std::unordered_set<std::string>& platformIdentifiers() {
    static const std::unordered_set<std::string> identifiers = [] {
        std::unordered_set<std::string> set;
        const int32_t count = uloc_countAvailable();
        set.reserve(static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i) set.emplace(uloc_getAvailable(i));
        return set;
    }();
    return identifiers;
}

} // namespace

const std::vector<CorvaneLocaleOption>& CorvaneLocaleCatalog::supportedOptions() {
    // Native names are kept in plain ASCII on purpose, exactly as the picker shows them.
    static const std::vector<CorvaneLocaleOption> options{
        {"en_US", "English (United States)", "English (United States)", true},
        {"en_GB", "English (United Kingdom)", "English (United Kingdom)", true},
        {"es_ES", "Spanish (Spain)", "espanol (Espana)", false},
        {"fr_FR", "French (France)", "francais (France)", false},
        {"de_DE", "German (Germany)", "Deutsch (Deutschland)", false},
        {"ja_JP", "Japanese (Japan)", "Japanese (Japan)", false},
    };
    return options;
}

// Turns " en-GB" into "en_GB". Letter case stays as it is, so "EN-gb" becomes "EN_gb", matches
// nothing and resolves to the fallback.
std::string CorvaneLocaleCatalog::normalizedIdentifier(std::string_view identifier) {
    std::string result = trimmedWhitespaceAndNewlines(identifier);
    std::replace(result.begin(), result.end(), '-', '_');
    return result;
}

// Does no normalising of its own: "en_US" is found and "en-US" is not, so callers holding raw
// input should go through resolvedIdentifier.
bool CorvaneLocaleCatalog::isPlatformIdentifier(std::string_view identifier) {
    return platformIdentifiers().count(std::string(identifier)) > 0;
}

std::string CorvaneLocaleCatalog::resolvedIdentifier(std::string_view identifier) {
    std::string normalized = normalizedIdentifier(identifier);
    if (normalized.empty()) return std::string(fallbackIdentifier);
    if (isPlatformIdentifier(normalized)) return normalized;
    // Reached only when ICU does not list the identifier. It keeps every catalogue choice
    // selectable even where the installed ICU data lacks that locale.
    for (const auto& option : supportedOptions()) {
        if (normalizedIdentifier(option.identifier) == normalized) return option.identifier;
    }
    return std::string(fallbackIdentifier);
}

CorvaneLocaleOption CorvaneLocaleCatalog::option(std::string_view identifier) {
    const std::string resolved = resolvedIdentifier(identifier);
    for (const auto& option : supportedOptions()) {
        if (option.identifier == resolved) return option;
    }
    // Reached for locales ICU knows but the picker does not offer, such as "it-IT", resolved to
    // "it_IT". The first name is written in the fallback locale, which is English, and the second
    // in the locale itself.
    return CorvaneLocaleOption{
        resolved,
        displayName(resolved, fallbackIdentifier),
        displayName(resolved, resolved),
        false,
    };
}

std::string CorvaneLocaleCatalog::displayName(std::string_view identifier, std::string_view displayLocaleIdentifier) {
    // Both arguments are resolved, so an unknown display language gives an English name. Passing
    // identifiers that are already resolved, as option does, changes nothing.
    const std::string resolved = resolvedIdentifier(identifier);
    const std::string displayLocale = resolvedIdentifier(displayLocaleIdentifier);

    icu::UnicodeString name;
    icu::Locale(resolved.c_str()).getDisplayName(icu::Locale(displayLocale.c_str()), name);
    if (name.isBogus() || name.isEmpty()) return resolved;
    std::string text;
    name.toUTF8String(text);
    return text;
}

} // namespace corvane
