/*
 * Binds the rule store to SignedFileStore, which does the reading, checking and writing; the one
 * decision made here is the fallback when no payload comes back.
 */
#include "CorvaneCore/Safety/SafetyRuleStore.hpp"

#include <nlohmann/json.hpp>

#include "CorvaneCore/Safety/SignedFileStore.hpp"

namespace corvane {

SafetyRuleStore SafetyRuleStore::atDefaultLocation(const CorvanePaths& paths) {
    auto setting = SignedContent::trustedPublicKeySetting();
    // Aggregate initialisation goes by position: url, trustedPublicKey, then trustedKeyProblem, so
    // the struct's member order matters here.
    return SafetyRuleStore{paths.defaultSafetyRulesURL(), std::move(setting.key), std::move(setting.problem)};
}

SafetyRulePayload SafetyRuleStore::load() const { return load(std::chrono::system_clock::now()); }

SafetyRulePayload SafetyRuleStore::load(Date now) const {
    auto payload = SignedFileStore::loadVerifiedPayload<SafetyRulePayload>(url, trustedPublicKey, now);
    return payload ? std::move(*payload) : SafetyRulePayload::defaultLocalRules();
}

void SafetyRuleStore::saveSigned(const SignedSafetyRuleBundle& bundle) const {
    SignedFileStore::saveSigned(url, bundle);
}

} // namespace corvane
