#include "CorvaneCore/Safety/DatabaseUpdateResults.hpp"

#include <chrono>
#include <nlohmann/json.hpp>

#include "CorvaneCore/Foundation/JsonSupport.hpp"

namespace corvane {

std::string_view toString(DatabaseUpdateStatus status) { return kDatabaseUpdateStatusNames.name(status); }

std::optional<DatabaseUpdateStatus> parseDatabaseUpdateStatus(std::string_view rawValue) {
    return kDatabaseUpdateStatusNames.parse(rawValue);
}

std::string_view toString(DatabaseFreshnessStatus status) { return kDatabaseFreshnessStatusNames.name(status); }

std::optional<DatabaseFreshnessStatus> parseDatabaseFreshnessStatus(std::string_view rawValue) {
    return kDatabaseFreshnessStatusNames.parse(rawValue);
}

DatabaseFreshness judgeFreshness(ProtectionDatabase database, const std::string& version, Date issuedAt,
                                 const std::optional<Date>& expiresAt, Date now, double staleAfterSeconds) {
    const bool rules = database == ProtectionDatabase::safetyRules;
    if (expiresAt && *expiresAt < now) {
        return {DatabaseFreshnessStatus::expired, version,
                rules ? "Safety rule database has expired." : "Malware database has expired."};
    }
    const double age = std::chrono::duration<double>(now - issuedAt).count();
    if (age > staleAfterSeconds) {
        return {DatabaseFreshnessStatus::stale, version,
                rules ? "Safety rule database is older than the freshness window."
                      : "Malware database is older than the freshness window."};
    }
    return {DatabaseFreshnessStatus::current, version,
            rules ? "Safety rule database is current." : "Malware database is current."};
}

void to_json(Json& json, const DatabaseUpdateResult& result) {
    json = Json::object();
    json["status"] = result.status;
    if (result.version) json["version"] = *result.version;
    json["message"] = result.message;
}

void from_json(const Json& json, DatabaseUpdateResult& result) {
    result.status = requireMember<DatabaseUpdateStatus>(json, "status");
    result.version = optionalMember<std::string>(json, "version");
    result.message = requireMember<std::string>(json, "message");
}

void to_json(Json& json, const DatabaseFreshness& freshness) {
    json = Json::object();
    json["status"] = freshness.status;
    json["version"] = freshness.version;
    json["message"] = freshness.message;
}

void from_json(const Json& json, DatabaseFreshness& freshness) {
    freshness.status = requireMember<DatabaseFreshnessStatus>(json, "status");
    freshness.version = requireMember<std::string>(json, "version");
    freshness.message = requireMember<std::string>(json, "message");
}

} // namespace corvane
