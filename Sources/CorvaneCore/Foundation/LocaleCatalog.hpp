#pragma once

// The interface locales a user can choose, and the one rule that turns any locale identifier
// reaching the system (stored settings, the language picker, a formatter request) into an
// identifier that is sure to work. Identifiers use the underscore form ("en_US").

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace corvane {

struct CorvaneLocaleOption {
    std::string identifier;        // underscore form, e.g. "en_GB"; also the option's identity in lists
    std::string displayName;       // the locale's name in English
    std::string nativeDisplayName; // the locale's name in its own language (plain ASCII in the catalogue)
    bool interfaceStringsComplete = false;

    const std::string& id() const { return identifier; }
    bool operator==(const CorvaneLocaleOption&) const = default;
};

// Keys are the four field names; decoding requires all four.
void to_json(nlohmann::json& json, const CorvaneLocaleOption& option);
void from_json(const nlohmann::json& json, CorvaneLocaleOption& option);

// Constants and pure operations; nothing here fails or throws.
struct CorvaneLocaleCatalog {
    CorvaneLocaleCatalog() = delete;

    static constexpr std::string_view fallbackIdentifier = "en_US";

    // The six selectable locales in picker order (built once per process).
    static const std::vector<CorvaneLocaleOption>& supportedOptions();

    // Blanks and line breaks trimmed from both ends, every "-" turned into "_"; case untouched.
    static std::string normalizedIdentifier(std::string_view identifier);

    // The normalised identifier when the platform lists it exactly (case-sensitive) or a catalogue
    // option carries it; "en_US" otherwise (empty, malformed and unknown identifiers included).
    static std::string resolvedIdentifier(std::string_view identifier);

    // The catalogue option of the resolved identifier, or a built option (English and native names
    // from the platform, strings not complete) for a resolved identifier outside the catalogue.
    static CorvaneLocaleOption option(std::string_view identifier);

    // The name of `identifier` written in the language of `displayLocaleIdentifier`, both resolved
    // first; the resolved identifier itself when the platform has no name for it.
    static std::string displayName(std::string_view identifier, std::string_view displayLocaleIdentifier);

    // Whether the platform's list of available locales holds `identifier` exactly.
    static bool isPlatformIdentifier(std::string_view identifier);
};

} // namespace corvane
