#pragma once

// Keeps the signed safety rules up to date on disk: verifies a signed rule bundle with the
// publisher's key, accepts it only when it is newer than the rules in force and the rule store
// would put it in force, writes it as "safety-rules.signed.json" with an entry in the capped
// history "safety-rules-history.json", and can write an earlier accepted bundle back. The steps
// are those of SignedDatabaseUpdates; only the types and sentences are the rules' own.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "CorvaneCore/Foundation/CorvanePaths.hpp"
#include "CorvaneCore/Safety/DatabaseUpdateResults.hpp"
#include "CorvaneCore/Safety/P256Keys.hpp"
#include "CorvaneCore/Safety/SafetyRuleStore.hpp"
#include "CorvaneCore/Safety/SignedDatabaseUpdates.hpp"

namespace corvane {

using SafetyRuleUpdateHistory = DatabaseUpdateHistoryEntry<SafetyRulePayload>;

struct SafetyRuleUpdateService {
    SafetyRuleStore store;          // the signed rules file and the key that decides what it loads
    std::filesystem::path historyURL;
    P256PublicKey trustedPublicKey; // every update is verified with it

    // The service on the default files of the support folder, its store trusting the same key.
    static SafetyRuleUpdateService atDefaultLocations(const CorvanePaths& paths, const P256PublicKey& trustedPublicKey);

    // The sentences of this service.
    static const SignedDatabaseUpdateProfile& profile();

    // Never throws; every refusal and failure is a rejected result with one sentence.
    DatabaseUpdateResult applySignedUpdate(std::string_view data, Date now) const;
    DatabaseUpdateResult rollback(const std::string& toVersion) const;
    // Newest first; empty when the history is missing or unreadable.
    std::vector<SafetyRuleUpdateHistory> history() const;
    DatabaseFreshness freshness(Date now, double staleAfterSeconds) const;
};

} // namespace corvane
