/*
 * Fronts the SignedDatabaseUpdates templates for the safety rules, which do the checking and file
 * writing. The payload type is deduced from the store's load(), except in history(), which passes
 * no store and so names it.
 */
#include "CorvaneCore/Safety/SafetyRuleUpdateService.hpp"

#include <nlohmann/json.hpp>

namespace corvane {

SafetyRuleUpdateService SafetyRuleUpdateService::atDefaultLocations(const CorvanePaths& paths,
                                                                    const P256PublicKey& trustedPublicKey) {
    // The store's copy of the key decides what load() accepts, the service's copy verifies
    // incoming bundles; an update must pass both.
    return {SafetyRuleStore{paths.defaultSafetyRulesURL(), trustedPublicKey}, paths.defaultSafetyRulesHistoryURL(),
            trustedPublicKey};
}

const SignedDatabaseUpdateProfile& SafetyRuleUpdateService::profile() {
    // Values go by position in SignedDatabaseUpdateProfile; the sentences are all const char*, so
    // two swapped ones would still compile.
    static const SignedDatabaseUpdateProfile texts{
        ProtectionDatabase::safetyRules,
        SignedFileStore::maximumFileBytes,
        "Safety rule update could not be decoded: ",
        "Safety rule update signature or expiration check failed.",
        "Safety rule update is not newer than the current rules.",
        "Safety rule update applied.",
        "Safety rule rollback failed: ",
        "Safety rules rolled back to ",
        "No accepted safety rule version exists for rollback.",
        "No trusted key is configured for safety rule updates, so the update would never be used.",
        "Safety rule update is larger than the rule store can load.",
    };
    return texts;
}

DatabaseUpdateResult SafetyRuleUpdateService::applySignedUpdate(std::string_view data, Date now) const {
    // `now` serves the first expiry check and the history entry's acceptedAt; the check with the
    // store's key uses the system clock.
    return SignedDatabaseUpdates::apply(store, historyURL, trustedPublicKey, data, now, profile());
}

DatabaseUpdateResult SafetyRuleUpdateService::rollback(const std::string& toVersion) const {
    return SignedDatabaseUpdates::rollback(store, historyURL, toVersion, profile());
}

std::vector<SafetyRuleUpdateHistory> SafetyRuleUpdateService::history() const {
    return SignedDatabaseUpdates::history<SafetyRulePayload>(historyURL);
}

DatabaseFreshness SafetyRuleUpdateService::freshness(Date now, double staleAfterSeconds) const {
    return SignedDatabaseUpdates::freshness(store, now, staleAfterSeconds, profile());
}

} // namespace corvane
