/*
 * Checks the two cards that DatabaseStatusPresenter builds, with the clock passed in as an
 * argument so that ages are exact to the second. The first test fixes the full content of both
 * cards and the edges of their age windows, the second turns automatic updates off, and the third
 * sets expiry and issue dates by hand to show which is judged first. Cards are read by position:
 * safety rules at index 0, malware signatures at index 1.
 */
#include "CorvaneCore/Protection/DatabaseStatusPresenter.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include "Support/DatabaseUpdatePrinters.hpp"

namespace corvane {
namespace {

using namespace std::chrono_literals;

// Both built-in databases are issued at 2026-05-25T00:00:00Z. June 1 is therefore exactly 7 days
// later, the last moment of the malware window, and June 8 exactly 14 days later, the last moment
// of the safety rule window. Moving either date breaks the boundary rows below.
const Date kJuneFirst = dateFromUnixSeconds(1'780'272'000);  // 2026-06-01T00:00:00Z
const Date kJuneEighth = dateFromUnixSeconds(1'780'876'800); // 2026-06-08T00:00:00Z

std::vector<DatabaseStatusCard> builtInCards(Date now, bool automatic = true) {
    CorvaneSettings settings;
    settings.automaticUpdatesEnabled = automatic;
    return DatabaseStatusPresenter().cards(SafetyRulePayload::defaultLocalRules(),
                                           MalwareDatabasePayload::defaultLocalDatabase(), settings, now);
}

TEST(DatabaseStatusPresenter, BuiltInDatabasesOnTheirFourteenAndSevenDayWindows) {
    const auto cards = builtInCards(kJuneFirst);
    ASSERT_EQ(cards.size(), 2u);
    const Date issued = dateFromUnixSeconds(1'779'667'200);
    // The built-in databases carry no expiry, and under these settings the next check falls 24
    // hours after the `now` passed in.
    EXPECT_EQ(cards[0], (DatabaseStatusCard{DatabaseStatusKind::safetyRules, "Safety Rules", "local-safety-rules-1",
                                            issued, std::nullopt, 7,
                                            {DatabaseFreshnessStatus::current, "local-safety-rules-1",
                                             "Safety rule database is current."},
                                            true, kJuneFirst + 24h}));
    EXPECT_EQ(cards[1], (DatabaseStatusCard{DatabaseStatusKind::malwareSignatures, "Malware Signatures",
                                            "local-malware-db-1", issued, std::nullopt, 2,
                                            {DatabaseFreshnessStatus::current, "local-malware-db-1",
                                             "Malware database is current."},
                                            true, kJuneFirst + 24h}));

    struct Case {
        Date now;
        DatabaseFreshnessStatus rules;
        DatabaseFreshnessStatus malware;
    };
    using enum DatabaseFreshnessStatus;
    // An age equal to the window is still current and one second more is stale. At June 1 plus 1 s
    // the malware database is 7 days and 1 s old and turns stale, while the rules stay current
    // until June 8.
    const Case cases[] = {
        {kJuneFirst, current, current},
        {kJuneFirst + 1s, current, stale},
        {kJuneEighth, current, stale},
        {kJuneEighth + 1s, stale, stale},
    };
    for (const auto& c : cases) {
        const auto at = builtInCards(c.now);
        EXPECT_EQ(at[0].freshness.status, c.rules) << formatISO8601(c.now);
        EXPECT_EQ(at[1].freshness.status, c.malware) << formatISO8601(c.now);
    }
    EXPECT_EQ(builtInCards(kJuneFirst + 1s)[1].freshness.message, "Malware database is older than the freshness window.");
    EXPECT_EQ(builtInCards(kJuneEighth + 1s)[0].freshness.message,
              "Safety rule database is older than the freshness window.");
}

TEST(DatabaseStatusPresenter, AutomaticUpdatesOffLeaveOutTheNextCheck) {
    for (const auto& card : builtInCards(kJuneFirst, false)) {
        EXPECT_FALSE(card.automaticUpdatesEnabled);
        EXPECT_FALSE(card.nextAutomaticCheckAt.has_value());
    }
}

TEST(DatabaseStatusPresenter, ExpiryIsJudgedBeforeAgeAndAFutureIssueIsCurrent) {
    auto rules = SafetyRulePayload::defaultLocalRules();
    auto malware = MalwareDatabasePayload::defaultLocalDatabase();
    const CorvaneSettings settings;

    // Long past both windows and expired a second ago: expired, never stale.
    rules.expiresAt = kJuneEighth + 240h - 1s;
    malware.expiresAt = kJuneEighth + 240h - 1s;
    auto cards = DatabaseStatusPresenter().cards(rules, malware, settings, kJuneEighth + 240h);
    EXPECT_EQ(cards[0].freshness,
              (DatabaseFreshness{DatabaseFreshnessStatus::expired, "local-safety-rules-1", "Safety rule database has expired."}));
    EXPECT_EQ(cards[1].freshness,
              (DatabaseFreshness{DatabaseFreshnessStatus::expired, "local-malware-db-1", "Malware database has expired."}));
    EXPECT_EQ(cards[1].expiresAt, malware.expiresAt);

    // An expiry equal to now is judged by age.
    malware.expiresAt = kJuneFirst;
    // The malware database is exactly 7 days old here, which still fits its window, so passing the
    // expiry check leaves it current.
    cards = DatabaseStatusPresenter().cards(rules, malware, settings, kJuneFirst);
    EXPECT_EQ(cards[1].freshness.status, DatabaseFreshnessStatus::current);

    malware.expiresAt.reset();
    // With no expiry, an issue date of June 18 lies 17 days after `now`; the negative age cannot
    // exceed the window.
    malware.issuedAt = kJuneEighth + 240h;
    cards = DatabaseStatusPresenter().cards(rules, malware, settings, kJuneFirst);
    EXPECT_EQ(cards[1].freshness.status, DatabaseFreshnessStatus::current);
}

} // namespace
} // namespace corvane
