/*
 * These tests cover the freshness verdict on a protection database and the JSON form of update
 * results. judgeFreshness gets its clock and window as arguments, so each row of the table fixes
 * an exact age and expiry around one reference time. Expiry is judged first and age second, and
 * the message wording depends on the database. The remaining tests check that results survive a
 * JSON round trip and that status names are matched exactly.
 */
#include "CorvaneCore/Safety/DatabaseUpdateResults.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <limits>

#include "CorvaneCore/Foundation/CorvaneError.hpp"

namespace corvane {
namespace {

using std::chrono::seconds;

// A fixed reference time keeps the boundary cases exact; reading the real clock would make the
// one-second differences unreliable.
const Date kResultsNow = dateFromUnixSeconds(1'800'000'000);
constexpr double kWeek = malwareDatabaseStaleAfterSeconds;

struct FreshnessCase {
    const char* name;
    ProtectionDatabase database;
    Date issuedAt;
    std::optional<Date> expiresAt;
    // Held as a double, in seconds, so a row can also pass NaN.
    double window;
    DatabaseFreshnessStatus status;
    const char* message;
};

TEST(DatabaseFreshness, ExpiredBeforeStaleWithTheTextsOfEachDatabase) {
    using enum DatabaseFreshnessStatus;
    using enum ProtectionDatabase;
    // Both limits are strict: an age of 604,800 against a window of 604,800 is current and 604,801
    // is stale, while an expiry equal to now has not yet passed. An issue date one day ahead gives
    // an age of -86,400, which does not exceed even a window of 0. The 30.5-second row would come
    // out current if the age were cut to whole seconds. NaN compares false with everything, so no
    // age exceeds it and the verdict stays current.
    const FreshnessCase cases[] = {
        {"fresh rules", safetyRules, kResultsNow - seconds(60), std::nullopt, kWeek, current, "Safety rule database is current."},
        {"age equal to the window", malwareDatabase, kResultsNow - seconds(604'800), std::nullopt, kWeek, current,
         "Malware database is current."},
        {"one second past the window", malwareDatabase, kResultsNow - seconds(604'801), std::nullopt, kWeek, stale,
         "Malware database is older than the freshness window."},
        {"stale rules", safetyRules, kResultsNow - seconds(604'801), std::nullopt, kWeek, stale,
         "Safety rule database is older than the freshness window."},
        {"expiry equal to now", malwareDatabase, kResultsNow, kResultsNow, kWeek, current, "Malware database is current."},
        {"expired one second ago", malwareDatabase, kResultsNow, kResultsNow - seconds(1), kWeek, expired,
         "Malware database has expired."},
        {"old and expired is expired", safetyRules, kResultsNow - seconds(10'000'000), kResultsNow - seconds(1), kWeek, expired,
         "Safety rule database has expired."},
        {"issued in the future", safetyRules, kResultsNow + seconds(86'400), std::nullopt, 0.0, current,
         "Safety rule database is current."},
        {"future issue but expired", malwareDatabase, kResultsNow + seconds(86'400), kResultsNow - seconds(5), kWeek, expired,
         "Malware database has expired."},
        {"caller's own window", safetyRules, kResultsNow - seconds(31), std::nullopt, 30.0, stale,
         "Safety rule database is older than the freshness window."},
        {"fraction of a second past a window", safetyRules, kResultsNow - std::chrono::milliseconds(30'500), std::nullopt,
         30.0, stale, "Safety rule database is older than the freshness window."},
        {"window that is not a number", safetyRules, kResultsNow - seconds(10'000'000), std::nullopt,
         std::numeric_limits<double>::quiet_NaN(), current, "Safety rule database is current."},
    };
    for (const auto& c : cases) {
        const auto freshness = judgeFreshness(c.database, "v-9", c.issuedAt, c.expiresAt, kResultsNow, c.window);
        EXPECT_EQ(freshness.status, c.status) << c.name;
        EXPECT_EQ(freshness.message, c.message) << c.name;
        // The version is passed through unchanged whatever the verdict.
        EXPECT_EQ(freshness.version, "v-9") << c.name;
    }
}

TEST(DatabaseUpdateResult, JsonLeavesOutAnAbsentVersion) {
    const DatabaseUpdateResult withVersion{DatabaseUpdateStatus::rolledBack, "rules-4", "Rolled back."};
    const Json json = withVersion;
    EXPECT_EQ(json, Json::parse(R"({"status":"rolledBack","version":"rules-4","message":"Rolled back."})"));
    EXPECT_EQ(json.get<DatabaseUpdateResult>(), withVersion);

    const DatabaseUpdateResult withoutVersion{DatabaseUpdateStatus::rejected, std::nullopt, "No."};
    const Json bare = withoutVersion;
    EXPECT_FALSE(bare.contains("version"));
    // Reading accepts a missing version key, so the absent form works in both directions.
    EXPECT_EQ(Json::parse(R"({"status":"rejected","message":"No."})").get<DatabaseUpdateResult>(), withoutVersion);

    const DatabaseFreshness freshness{DatabaseFreshnessStatus::missing, "x", "m"};
    EXPECT_EQ(Json(freshness).get<DatabaseFreshness>(), freshness);
    // Unlike the update result, a freshness record must have its version, and leaving it out is an
    // error rather than an empty value.
    EXPECT_THROW(Json::parse(R"({"status":"current","message":"m"})").get<DatabaseFreshness>(), CorvaneError);
}

TEST(DatabaseUpdateResult, RawValuesAreExact) {
    // Wrong case, a hyphenated spelling and empty text are all refused. The parse function reports
    // this with an empty optional, while the JSON conversion throws.
    for (const char* text : {"Applied", "REJECTED", "rolled-back", ""}) {
        EXPECT_FALSE(parseDatabaseUpdateStatus(text).has_value()) << text;
        EXPECT_THROW(Json(text).get<DatabaseUpdateStatus>(), CorvaneError) << text;
    }
    // "expire" is a mere prefix of a valid name, so prefix matching would fail here.
    for (const char* text : {"Current", "STALE", "expire"}) {
        EXPECT_THROW(Json(text).get<DatabaseFreshnessStatus>(), CorvaneError) << text;
    }
    EXPECT_EQ(parseDatabaseUpdateStatus("rolledBack"), DatabaseUpdateStatus::rolledBack);
    EXPECT_EQ(parseDatabaseFreshnessStatus("missing"), DatabaseFreshnessStatus::missing);
}

} // namespace
} // namespace corvane
