#pragma once

// The signed safety rule set on disk ("safety-rules.signed.json" in the support folder) and the
// decision which rule set is in force: the signed one when it is present, verified by the
// trusted key and not expired, otherwise the built-in set. Without a trusted key the store always
// answers with the built-in set. A plain value with no cache: every load() reads the file anew.

#include <filesystem>
#include <optional>

#include "CorvaneCore/Safety/P256Keys.hpp"
#include "CorvaneCore/Safety/SafetyRules.hpp"
#include "CorvaneCore/Safety/SignedContent.hpp"

namespace corvane {

using SignedSafetyRuleBundle = SignedEnvelope<SafetyRulePayload>;

struct SafetyRuleStore {
    std::filesystem::path url;
    std::optional<P256PublicKey> trustedPublicKey; // absent: no signed set is ever accepted

    // The rule set in force now. Never fails; every failure gives a copy of the built-in set.
    SafetyRulePayload load() const;
    // The same judged at a given moment (the expiry check compares with `now`).
    SafetyRulePayload load(Date now) const;

    // Writes the bundle as it is (unverified) atomically, creating the folder. Throws the file
    // system's or the encoder's error; the earlier file then stays in place.
    void saveSigned(const SignedSafetyRuleBundle& bundle) const;
};

} // namespace corvane
