#pragma once

// The signed safety rule set on disk ("safety-rules.signed.json" in the support folder) and the
// decision which rule set is in force: the signed one when it is present, verified by the
// trusted key and not expired, otherwise the built-in set. Without a trusted key the store always
// answers with the built-in set. A plain value with no cache: every load() reads the file anew.
//
// atDefaultLocation() is the store the engine loads its rules through: the default file, trusting
// the key in CORVANE_UPDATE_TRUSTED_PUBLIC_KEY when that holds one (SignedContent), so a signed
// update applied with the publisher's key is the rule set in force.

#include <filesystem>
#include <optional>
#include <string>

#include "CorvaneCore/Foundation/CorvanePaths.hpp"
#include "CorvaneCore/Safety/P256Keys.hpp"
#include "CorvaneCore/Safety/SafetyRules.hpp"
#include "CorvaneCore/Safety/SignedContent.hpp"

namespace corvane {

using SignedSafetyRuleBundle = SignedEnvelope<SafetyRulePayload>;

struct SafetyRuleStore {
    std::filesystem::path url;
    std::optional<P256PublicKey> trustedPublicKey; // absent: no signed set is ever accepted
    // Why a configured key is not used (the variable holds no P-256 key); for status and logs.
    std::optional<std::string> trustedKeyProblem{};

    // "safety-rules.signed.json" in the support folder, trusting the environment's key; an
    // unusable key leaves the store keyless and says so in trustedKeyProblem.
    static SafetyRuleStore atDefaultLocation(const CorvanePaths& paths);

    // The rule set in force now. Never fails; every failure gives a copy of the built-in set.
    SafetyRulePayload load() const;
    // The same judged at a given moment (the expiry check compares with `now`).
    SafetyRulePayload load(Date now) const;

    // Writes the bundle as it is (unverified) atomically, creating the folder. Throws the file
    // system's or the encoder's error; the earlier file then stays in place.
    void saveSigned(const SignedSafetyRuleBundle& bundle) const;
};

} // namespace corvane
