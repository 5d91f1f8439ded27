#pragma once

// Telemetry events carry no identifying data. The sanitiser keeps only entries whose key names
// nothing forbidden (any of "path", "filename", "file_name", "hash", "bundle", "inventory",
// "cloudfile", "malwarepath" inside the lower-cased key) and whose value is neither a path (it
// begins with "/" or "~/", or holds a user's folder "/Users/" or "/home/") nor looks like a file
// name anywhere (letters, digits, "_", "-" or blanks, a dot, then one to eight letters or digits:
// "report.pdf", and so also "14.5"). Kept entries are never rewritten; the event's name is
// finally set as the "event" entry.

#include <map>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace corvane {

struct PrivacyPreservingTelemetryEvent {
    std::string name;
    std::map<std::string, std::string> payload;

    bool operator==(const PrivacyPreservingTelemetryEvent&) const = default;
};

// {"name", "payload"}, both required when reading.
void to_json(nlohmann::json& json, const PrivacyPreservingTelemetryEvent& event);
void from_json(const nlohmann::json& json, PrivacyPreservingTelemetryEvent& event);

struct TelemetrySanitizer {
    // The payload without every forbidden entry, plus "event" = name (replacing one that survived).
    PrivacyPreservingTelemetryEvent sanitize(const std::string& name,
                                             const std::map<std::string, std::string>& payload) const;
    // True when every payload entry would survive sanitize() unchanged (the name is judged only as
    // the "event" entry, where there is one).
    bool validate(const PrivacyPreservingTelemetryEvent& event) const;
};

} // namespace corvane
