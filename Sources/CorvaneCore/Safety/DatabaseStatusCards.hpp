#pragma once

// How current the two protection databases are, as the cards the settings screen shows: one for
// the safety rules, one for the malware signatures, each with its version, dates, size, freshness
// and the next automatic check. Cards are built afresh whenever they are shown and never stored.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "CorvaneCore/Foundation/EnumTable.hpp"
#include "CorvaneCore/Foundation/JsonSupport.hpp"
#include "CorvaneCore/Safety/DatabaseUpdateResults.hpp"

namespace corvane {

enum class DatabaseStatusKind { safetyRules, malwareSignatures };

inline constexpr EnumTable<DatabaseStatusKind, 2> kDatabaseStatusKindNames{{{
    {DatabaseStatusKind::safetyRules, "safetyRules"},
    {DatabaseStatusKind::malwareSignatures, "malwareSignatures"},
}}};

std::string_view toString(DatabaseStatusKind kind);
std::optional<DatabaseStatusKind> parseDatabaseStatusKind(std::string_view rawValue);

CORVANE_JSON_ENUM(DatabaseStatusKind, kDatabaseStatusKindNames)

struct DatabaseStatusCard {
    DatabaseStatusKind id = DatabaseStatusKind::safetyRules;
    std::string title;
    std::string version;
    Date issuedAt{};
    std::optional<Date> expiresAt;
    std::int64_t itemCount = 0; // rules, or malware signatures
    DatabaseFreshness freshness;
    bool automaticUpdatesEnabled = true;
    std::optional<Date> nextAutomaticCheckAt;

    bool operator==(const DatabaseStatusCard&) const = default;
};

// The facts of one database in force that its card shows.
struct DatabaseStatusFacts {
    std::string version;
    Date issuedAt{};
    std::optional<Date> expiresAt;
    std::int64_t itemCount = 0;
};

namespace DatabaseStatusCards {

// Freshness windows: 14 days for the rules, 7 for the malware signatures.
inline constexpr double safetyRulesStaleAfterSeconds = 1'209'600.0;
inline constexpr double malwareSignaturesStaleAfterSeconds = 604'800.0;
// With automatic updates on, the next check shown is always one day after the cards were built.
inline constexpr std::int64_t nextAutomaticCheckDelaySeconds = 86'400;

// The card of one database: title "Safety Rules" or "Malware Signatures", freshness by the
// card's window, and the next check now + 1 day only when automatic updates are on.
DatabaseStatusCard card(DatabaseStatusKind kind, const DatabaseStatusFacts& facts, bool automaticUpdatesEnabled,
                        Date now);

} // namespace DatabaseStatusCards

// Keys are the field names; absent optionals are left out; dates whole-second ISO 8601.
void to_json(Json& json, const DatabaseStatusCard& card);
void from_json(const Json& json, DatabaseStatusCard& card);

} // namespace corvane
