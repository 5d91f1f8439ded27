/*
 * Condenses the rules and the signatures in force into one summary each: version, issue and expiry
 * dates, and number of entries. DatabaseStatusCards then turns each summary into a card.
 */
#include "CorvaneCore/Protection/DatabaseStatusPresenter.hpp"

#include <nlohmann/json.hpp>

namespace corvane {

std::vector<DatabaseStatusCard> DatabaseStatusPresenter::cards(const SafetyRulePayload& safetyRules,
                                                               const MalwareDatabasePayload& malwareDatabase,
                                                               const CorvaneSettings& settings, Date now) const {
    const bool automatic = settings.automaticUpdatesEnabled;
    // Both cards get the same automatic flag and the same moment, so their states can be compared.
    // The casts turn the unsigned sizes into signed counts explicitly, as braces reject narrowing.
    return {
        DatabaseStatusCards::card(DatabaseStatusKind::safetyRules,
                                  {safetyRules.version, safetyRules.issuedAt, safetyRules.expiresAt,
                                   static_cast<std::int64_t>(safetyRules.rules.size())},
                                  automatic, now),
        DatabaseStatusCards::card(DatabaseStatusKind::malwareSignatures,
                                  {malwareDatabase.version, malwareDatabase.issuedAt, malwareDatabase.expiresAt,
                                   static_cast<std::int64_t>(malwareDatabase.signatures.size())},
                                  automatic, now),
    };
}

} // namespace corvane
