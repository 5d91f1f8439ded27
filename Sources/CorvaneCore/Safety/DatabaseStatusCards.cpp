#include "CorvaneCore/Safety/DatabaseStatusCards.hpp"

#include <chrono>
#include <nlohmann/json.hpp>

#include "CorvaneCore/Foundation/JsonIntegers.hpp"

namespace corvane {

std::string_view toString(DatabaseStatusKind kind) { return kDatabaseStatusKindNames.name(kind); }

std::optional<DatabaseStatusKind> parseDatabaseStatusKind(std::string_view rawValue) {
    return kDatabaseStatusKindNames.parse(rawValue);
}

namespace DatabaseStatusCards {

DatabaseStatusCard card(DatabaseStatusKind kind, const DatabaseStatusFacts& facts, bool automaticUpdatesEnabled,
                        Date now) {
    const bool rules = kind == DatabaseStatusKind::safetyRules;
    DatabaseStatusCard card;
    card.id = kind;
    card.title = rules ? "Safety Rules" : "Malware Signatures";
    card.version = facts.version;
    card.issuedAt = facts.issuedAt;
    card.expiresAt = facts.expiresAt;
    card.itemCount = facts.itemCount;
    card.freshness = judgeFreshness(rules ? ProtectionDatabase::safetyRules : ProtectionDatabase::malwareDatabase,
                                    facts.version, facts.issuedAt, facts.expiresAt, now,
                                    rules ? safetyRulesStaleAfterSeconds : malwareSignaturesStaleAfterSeconds);
    card.automaticUpdatesEnabled = automaticUpdatesEnabled;
    if (automaticUpdatesEnabled) card.nextAutomaticCheckAt = now + std::chrono::seconds(nextAutomaticCheckDelaySeconds);
    return card;
}

} // namespace DatabaseStatusCards

void to_json(Json& json, const DatabaseStatusCard& card) {
    json = Json::object();
    json["id"] = card.id;
    json["title"] = card.title;
    json["version"] = card.version;
    json["issuedAt"] = dateJson(card.issuedAt);
    if (card.expiresAt) json["expiresAt"] = dateJson(*card.expiresAt);
    json["itemCount"] = card.itemCount;
    json["freshness"] = card.freshness;
    json["automaticUpdatesEnabled"] = card.automaticUpdatesEnabled;
    if (card.nextAutomaticCheckAt) json["nextAutomaticCheckAt"] = dateJson(*card.nextAutomaticCheckAt);
}

void from_json(const Json& json, DatabaseStatusCard& card) {
    card.id = requireMember<DatabaseStatusKind>(json, "id");
    card.title = requireMember<std::string>(json, "title");
    card.version = requireMember<std::string>(json, "version");
    card.issuedAt = requireDate(json, "issuedAt");
    card.expiresAt = optionalDate(json, "expiresAt");
    card.itemCount = requireInt64(json, "itemCount");
    card.freshness = requireMember<DatabaseFreshness>(json, "freshness");
    card.automaticUpdatesEnabled = requireMember<bool>(json, "automaticUpdatesEnabled");
    card.nextAutomaticCheckAt = optionalDate(json, "nextAutomaticCheckAt");
}

} // namespace corvane
