/*
 * These tests build status cards from a set of database facts and check how the database kind, the
 * automatic-update switch and the current time shape the result. The kind selects the title, the
 * freshness window and the message texts, while the time decides between current and stale and
 * sets the next check. The second test sends cards through JSON and back, including the fields
 * that must vanish when they hold no value.
 */
#include "CorvaneCore/Safety/DatabaseStatusCards.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "CorvaneCore/Foundation/CorvaneError.hpp"
#include "Support/DatabaseUpdatePrinters.hpp"

namespace corvane {
namespace {

const Date kIssued = dateFromUnixSeconds(1'779'667'200); // 2026-05-25T00:00:00Z

TEST(DatabaseStatusCards, OneCardPerKindWithItsTitleWindowAndNextCheck) {
    const DatabaseStatusFacts facts{"v-3", kIssued, std::nullopt, 12};
    struct Case {
        DatabaseStatusKind kind;
        const char* title;
        // 1,209,600 seconds are 14 days and 604,800 are 7, so the two kinds go stale at different
        // ages.
        long long windowSeconds;
        const char* current;
        const char* stale;
    };
    const Case cases[] = {
        {DatabaseStatusKind::safetyRules, "Safety Rules", 1'209'600, "Safety rule database is current.",
         "Safety rule database is older than the freshness window."},
        {DatabaseStatusKind::malwareSignatures, "Malware Signatures", 604'800, "Malware database is current.",
         "Malware database is older than the freshness window."},
    };
    for (const auto& c : cases) {
        // The last instant that still counts as current: an age equal to the window passes, and
        // one second more is stale.
        const Date edge = kIssued + std::chrono::seconds(c.windowSeconds);
        const auto atEdge = DatabaseStatusCards::card(c.kind, facts, true, edge);
        // The next check is counted from the time passed in, not from the issue date, so here it
        // falls one day after the edge.
        EXPECT_EQ(atEdge, (DatabaseStatusCard{c.kind, c.title, "v-3", kIssued, std::nullopt, 12,
                                              {DatabaseFreshnessStatus::current, "v-3", c.current}, true,
                                              edge + std::chrono::seconds(86'400)}))
            << c.title;
        const auto past = DatabaseStatusCards::card(c.kind, facts, false, edge + std::chrono::seconds(1));
        EXPECT_EQ(past.freshness, (DatabaseFreshness{DatabaseFreshnessStatus::stale, "v-3", c.stale})) << c.title;
        EXPECT_FALSE(past.automaticUpdatesEnabled);
        // With automatic updates off there is no next check to announce, whatever the freshness.
        EXPECT_FALSE(past.nextAutomaticCheckAt.has_value()) << c.title;
    }
}

TEST(DatabaseStatusCards, JsonUsesTheFieldNamesAndLeavesAbsentDatesOut) {
    // No 29 February lies between the two dates, so adding 365 days lands on the same calendar day
    // of 2027.
    const auto card = DatabaseStatusCards::card(DatabaseStatusKind::malwareSignatures,
                                                {"local-malware-db-1", kIssued, kIssued + std::chrono::hours(24 * 365), 2},
                                                true, kIssued);
    const Json json = card;
    EXPECT_EQ(json, Json::parse(R"({
        "id": "malwareSignatures", "title": "Malware Signatures", "version": "local-malware-db-1",
        "issuedAt": "2026-05-25T00:00:00Z", "expiresAt": "2027-05-25T00:00:00Z", "itemCount": 2,
        "freshness": {"status": "current", "version": "local-malware-db-1", "message": "Malware database is current."},
        "automaticUpdatesEnabled": true, "nextAutomaticCheckAt": "2026-05-26T00:00:00Z"})"));
    EXPECT_EQ(json.get<DatabaseStatusCard>(), card);

    const auto quiet = DatabaseStatusCards::card(DatabaseStatusKind::safetyRules, {"r", kIssued, std::nullopt, 7},
                                                 false, kIssued);
    const Json quietJson = quiet;
    EXPECT_FALSE(quietJson.contains("expiresAt"));
    EXPECT_FALSE(quietJson.contains("nextAutomaticCheckAt"));
    // The missing keys must read back as empty optionals, or this comparison would fail.
    EXPECT_EQ(quietJson.get<DatabaseStatusCard>(), quiet);

    Json unknown = json;
    // Only the first letter differs from the valid id, which shows that matching is
    // case-sensitive.
    unknown["id"] = "MalwareSignatures";
    EXPECT_THROW(unknown.get<DatabaseStatusCard>(), CorvaneError);
    // The order is compared too, so reordering the kinds breaks this check.
    EXPECT_EQ(kDatabaseStatusKindNames.allCases(),
              (std::array{DatabaseStatusKind::safetyRules, DatabaseStatusKind::malwareSignatures}));
}

} // namespace
} // namespace corvane
