#pragma once

// One vocabulary for reporting what happened to signed protection data (the safety rules and the
// malware signature database): the outcome of an endpoint check, a fetch, an update or a
// rollback (DatabaseUpdateResult), and whether the data in force is current, stale or expired
// (DatabaseFreshness). The freshness rule lives here once; each caller picks its own window.
//
// JSON: keys are the field names, enumerations their raw values (exact case); decoding any other
// text fails. DatabaseUpdateResult leaves "version" out when absent and reads it as optional.

#include <optional>
#include <string>
#include <string_view>

#include "CorvaneCore/Foundation/EnumTable.hpp"
#include "CorvaneCore/Foundation/JsonSupport.hpp"

namespace corvane {

enum class DatabaseUpdateStatus {
    applied,    // accepted and written; for an endpoint check: the endpoint may be used
    rejected,   // refused or failed; the message says why
    rolledBack, // an earlier accepted bundle was written back
};

inline constexpr EnumTable<DatabaseUpdateStatus, 3> kDatabaseUpdateStatusNames{{{
    {DatabaseUpdateStatus::applied, "applied"},
    {DatabaseUpdateStatus::rejected, "rejected"},
    {DatabaseUpdateStatus::rolledBack, "rolledBack"},
}}};

std::string_view toString(DatabaseUpdateStatus status);
std::optional<DatabaseUpdateStatus> parseDatabaseUpdateStatus(std::string_view rawValue);

CORVANE_JSON_ENUM(DatabaseUpdateStatus, kDatabaseUpdateStatusNames)

struct DatabaseUpdateResult {
    DatabaseUpdateStatus status = DatabaseUpdateStatus::rejected;
    std::optional<std::string> version; // the version concerned; absent when none is known
    std::string message;                // one full sentence for the user

    bool operator==(const DatabaseUpdateResult&) const = default;
};

enum class DatabaseFreshnessStatus {
    current,
    stale,
    expired,
    missing, // part of the vocabulary; the freshness rule never produces it
};

inline constexpr EnumTable<DatabaseFreshnessStatus, 4> kDatabaseFreshnessStatusNames{{{
    {DatabaseFreshnessStatus::current, "current"},
    {DatabaseFreshnessStatus::stale, "stale"},
    {DatabaseFreshnessStatus::expired, "expired"},
    {DatabaseFreshnessStatus::missing, "missing"},
}}};

std::string_view toString(DatabaseFreshnessStatus status);
std::optional<DatabaseFreshnessStatus> parseDatabaseFreshnessStatus(std::string_view rawValue);

CORVANE_JSON_ENUM(DatabaseFreshnessStatus, kDatabaseFreshnessStatusNames)

struct DatabaseFreshness {
    DatabaseFreshnessStatus status = DatabaseFreshnessStatus::current;
    std::string version; // the judged payload's version
    std::string message;

    bool operator==(const DatabaseFreshness&) const = default;
};

// Which protection database a freshness verdict speaks of; it chooses the texts.
enum class ProtectionDatabase { safetyRules, malwareDatabase };

// The malware database status report's window: 7 days.
inline constexpr double malwareDatabaseStaleAfterSeconds = 604'800.0;

// Expiry first (an expiresAt strictly before now: expired), then age (now - issuedAt strictly
// above staleAfterSeconds: stale; a future issue date has a negative age), else current. An
// expired payload is never reported as stale. A window that is not a number never makes data
// stale.
DatabaseFreshness judgeFreshness(ProtectionDatabase database, const std::string& version, Date issuedAt,
                                 const std::optional<Date>& expiresAt, Date now, double staleAfterSeconds);

// The same for any payload with version, issuedAt and expiresAt members.
template <typename Payload>
DatabaseFreshness judgeFreshness(ProtectionDatabase database, const Payload& payload, Date now,
                                 double staleAfterSeconds) {
    return judgeFreshness(database, payload.version, payload.issuedAt, payload.expiresAt, now, staleAfterSeconds);
}

void to_json(Json& json, const DatabaseUpdateResult& result);
void from_json(const Json& json, DatabaseUpdateResult& result);
void to_json(Json& json, const DatabaseFreshness& freshness);
void from_json(const Json& json, DatabaseFreshness& freshness);

} // namespace corvane
