#include "CorvaneCore/Backend/TelemetrySanitizer.hpp"

#include <array>
#include <string_view>

#include <nlohmann/json.hpp>

#include "CorvaneCore/Foundation/AsciiText.hpp"
#include "CorvaneCore/Foundation/JsonSupport.hpp"

namespace corvane {

namespace {

constexpr std::array<std::string_view, 8> kTelemetryForbiddenKeyWords{
    "path", "filename", "file_name", "hash", "bundle", "inventory", "cloudfile", "malwarepath"};

bool telemetryKeyIsForbidden(std::string_view key) {
    const std::string lowered = asciiLowercased(key);
    for (const auto word : kTelemetryForbiddenKeyWords) {
        if (lowered.find(word) != std::string::npos) return true;
    }
    return false;
}

constexpr bool isAsciiLetterOrDigit(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// Searches "[A-Za-z0-9_\- ]+\.[A-Za-z0-9]{1,8}" anywhere: it matches exactly when some dot has a
// name character right before it and a letter or digit right after it.
bool telemetryValueLooksLikeFileName(std::string_view value) {
    for (std::size_t dot = value.find('.'); dot != std::string_view::npos; dot = value.find('.', dot + 1)) {
        if (dot == 0 || dot + 1 >= value.size()) continue;
        const char before = value[dot - 1];
        const bool nameCharacter = isAsciiLetterOrDigit(before) || before == '_' || before == '-' || before == ' ';
        if (nameCharacter && isAsciiLetterOrDigit(value[dot + 1])) return true;
    }
    return false;
}

bool telemetryValueIsIdentifying(std::string_view value) {
    return value.starts_with("/") || value.starts_with("~/") || value.find("/Users/") != std::string_view::npos ||
           value.find("/home/") != std::string_view::npos || telemetryValueLooksLikeFileName(value);
}

bool telemetryEntryPasses(const std::string& key, const std::string& value) {
    return !telemetryKeyIsForbidden(key) && !telemetryValueIsIdentifying(value);
}

} // namespace

void to_json(nlohmann::json& json, const PrivacyPreservingTelemetryEvent& event) {
    json = nlohmann::json{{"name", event.name}, {"payload", event.payload}};
}

void from_json(const nlohmann::json& json, PrivacyPreservingTelemetryEvent& event) {
    event.name = requireMember<std::string>(json, "name");
    event.payload = requireMember<std::map<std::string, std::string>>(json, "payload");
}

PrivacyPreservingTelemetryEvent TelemetrySanitizer::sanitize(const std::string& name,
                                                             const std::map<std::string, std::string>& payload) const {
    PrivacyPreservingTelemetryEvent event{name, {}};
    for (const auto& [key, value] : payload) {
        if (telemetryEntryPasses(key, value)) event.payload.emplace(key, value);
    }
    event.payload["event"] = name;
    return event;
}

bool TelemetrySanitizer::validate(const PrivacyPreservingTelemetryEvent& event) const {
    for (const auto& [key, value] : event.payload) {
        if (!telemetryEntryPasses(key, value)) return false;
    }
    return true;
}

} // namespace corvane
