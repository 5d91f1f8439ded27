#include "CorvaneCore/Actions/ShredRecords.hpp"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "CorvaneCore/Foundation/ActionExecution.hpp"
#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"
#include "CorvaneCore/Foundation/SaturatingArithmetic.hpp"
#include "CorvaneCore/Foundation/ScanRecords.hpp"

namespace corvane {

std::string_view toString(ShredPassPattern pattern) { return kShredPassPatternNames.name(pattern); }
std::optional<ShredPassPattern> parseShredPassPattern(std::string_view rawValue) {
    return kShredPassPatternNames.parse(rawValue);
}
std::string_view toString(ShredTokenValidation validation) { return kShredTokenValidationNames.name(validation); }
std::optional<ShredTokenValidation> parseShredTokenValidation(std::string_view rawValue) {
    return kShredTokenValidationNames.parse(rawValue);
}
std::string_view toString(ShredRefusalReason reason) { return kShredRefusalReasonNames.name(reason); }
std::optional<ShredRefusalReason> parseShredRefusalReason(std::string_view rawValue) {
    return kShredRefusalReasonNames.parse(rawValue);
}
std::string_view toString(ShredOutcomeStatus status) { return kShredOutcomeStatusNames.name(status); }
std::optional<ShredOutcomeStatus> parseShredOutcomeStatus(std::string_view rawValue) {
    return kShredOutcomeStatusNames.parse(rawValue);
}

// MARK: - Pass plan

ShredPassPlan::ShredPassPlan(long long passes, Pattern pattern)
    : passes(static_cast<int>(std::clamp<long long>(passes, minimumPasses, maximumPasses))), pattern(pattern) {}

ShredPassPlan ShredPassPlan::singleRandom() { return ShredPassPlan(1, Pattern::random); }
ShredPassPlan ShredPassPlan::threePassPattern() { return ShredPassPlan(3, Pattern::alternating); }
ShredPassPlan ShredPassPlan::clamped() const { return ShredPassPlan(passes, pattern); }

std::string ShredPassPlan::tradeoffExplanation() const {
    const std::string n = std::to_string(passes);
    if (pattern == Pattern::alternating) {
        return n + " passes alternating 0x55 and 0xAA, ending with cryptographically random data (a DoD "
                   "5220.22-M style pattern for " +
               n +
               " passes), then truncate and unlink. This triples-plus the time and SSD write wear versus one "
               "random pass, and it is NOT more certain on APFS snapshots or wear-leveling flash storage.";
    }
    if (passes == 1) {
        return "1 pass of cryptographically random data, then truncate and unlink. This is the honest default: it "
               "is the fastest option, adds the least SSD wear, and on modern drives no tool has demonstrated "
               "recovery of randomly overwritten logical blocks. More passes cost time and flash wear without a "
               "proven benefit.";
    }
    return n + " passes of cryptographically random data, then truncate and unlink. Each extra pass multiplies the "
               "time and SSD write wear; on modern flash storage it does not measurably lower recovery risk "
               "compared with a single pass.";
}

void to_json(Json& json, const ShredPassPlan& plan) {
    json = Json{{"passes", plan.passes}, {"pattern", plan.pattern}};
}

void from_json(const Json& json, ShredPassPlan& plan) {
    ShredPassPlan decoded;
    decoded.passes = requireMember<int>(json, "passes");
    decoded.pattern = requireMember<ShredPassPattern>(json, "pattern");
    plan = decoded;
}

// MARK: - Confirmation token

namespace {

// A shred confirmation is signed and redeemed through the system's one confirmation mechanism:
// it is the action confirmation of a fixed shred identity for permanent removal of the path.
// Every signed field of that confirmation follows from the shred token's own fields.
constexpr std::string_view kShredConfirmationCandidateID = "00000000-0000-0000-0000-000000000002";

ScanCandidate confirmedShred(const std::string& canonicalPath) {
    ScanCandidate candidate;
    candidate.id = std::string(kShredConfirmationCandidateID);
    candidate.module = CorvaneModule::shredder;
    candidate.kind = CandidateKind::largeFile;
    candidate.path = canonicalPath;
    candidate.behavior = RemovalBehavior::removePermanently;
    return candidate;
}

ActionConfirmationToken actionConfirmation(const ShredConfirmationToken& token) {
    const ScanCandidate candidate = confirmedShred(token.canonicalPath);
    ActionConfirmationToken confirmation;
    confirmation.id = token.id;
    confirmation.candidateID = candidate.id;
    confirmation.candidateStableKey = candidate.stableKey();
    confirmation.behavior = candidate.behavior;
    confirmation.issuedAt = token.issuedAt;
    confirmation.expiresAt = token.expiresAt;
    confirmation.signature = token.signature;
    return confirmation;
}

template <typename Accept>
ShredTokenValidation judge(const ShredConfirmationToken& token, const std::filesystem::path& url, Accept accept) {
    if (ShredConfirmationToken::canonicalizedPath(url) != token.canonicalPath) return ShredTokenValidation::mismatched;
    const ActionConfirmationToken confirmation = actionConfirmation(token);
    const ScanCandidate candidate = confirmedShred(token.canonicalPath);
    if (accept(confirmation, candidate)) return ShredTokenValidation::valid;
    // Used up, or genuine but past its expiry: either way the user has to confirm again.
    if (confirmation.isRedeemed() || confirmation.validates(candidate, token.expiresAt)) {
        return ShredTokenValidation::expired;
    }
    return ShredTokenValidation::mismatched;  // not issued by this process for this path
}

} // namespace

std::string ShredConfirmationToken::canonicalizedPath(const std::filesystem::path& url) {
    return FileSystemUtilities::standardizedPath(url).string();
}

ShredConfirmationToken ShredConfirmationToken::issue(const std::filesystem::path& url, double ttlSeconds, Date now) {
    const std::string canonical = canonicalizedPath(url);
    const auto confirmation = ActionConfirmationToken::issue(confirmedShred(canonical), ttlSeconds, now);
    return {confirmation.id, canonical, confirmation.issuedAt, confirmation.expiresAt, confirmation.signature};
}

ShredTokenValidation ShredConfirmationToken::validate(const std::filesystem::path& url, Date now) const {
    return judge(*this, url, [&](const ActionConfirmationToken& confirmation, const ScanCandidate& candidate) {
        return confirmation.validates(candidate, now);
    });
}

ShredTokenValidation ShredConfirmationToken::redeem(const std::filesystem::path& url, Date now) const {
    return judge(*this, url, [&](const ActionConfirmationToken& confirmation, const ScanCandidate& candidate) {
        return confirmation.redeem(candidate, now);
    });
}

void to_json(Json& json, const ShredConfirmationToken& token) {
    json = Json{{"id", token.id},
                {"canonicalPath", token.canonicalPath},
                {"issuedAt", dateJson(token.issuedAt)},
                {"expiresAt", dateJson(token.expiresAt)}};
    if (!token.signature.empty()) json["signature"] = token.signature;
}

void from_json(const Json& json, ShredConfirmationToken& token) {
    ShredConfirmationToken decoded;
    decoded.id = requireUUID(json, "id");
    decoded.canonicalPath = requireMember<std::string>(json, "canonicalPath");
    decoded.issuedAt = requireDate(json, "issuedAt");
    decoded.expiresAt = requireDate(json, "expiresAt");
    decoded.signature = optionalMember<std::string>(json, "signature").value_or(std::string());
    token = std::move(decoded);
}

// MARK: - Batch result

namespace {
int countOf(const std::vector<ShredFileResult>& results, ShredOutcomeStatus status) {
    return static_cast<int>(
        std::count_if(results.begin(), results.end(), [&](const ShredFileResult& r) { return r.status == status; }));
}
} // namespace

std::int64_t ShredBatchResult::totalBytes() const {
    std::int64_t total = 0;
    for (const auto& result : results) {
        if (result.status == ShredOutcomeStatus::shredded) total = saturatingAdd(total, result.bytes);
    }
    return total;
}

int ShredBatchResult::shreddedCount() const { return countOf(results, ShredOutcomeStatus::shredded); }
int ShredBatchResult::refusedCount() const { return countOf(results, ShredOutcomeStatus::refused); }
int ShredBatchResult::failedCount() const { return countOf(results, ShredOutcomeStatus::failed); }

std::string ShredBatchResult::summaryMessage() const {
    if (dryRun) {
        return "Dry run: " + std::to_string(countOf(results, ShredOutcomeStatus::dryRun)) + " of " +
               std::to_string(results.size()) + " file(s) passed every safety check and would be shredded with " +
               std::to_string(passPlan.passes) + " pass(es). " + std::to_string(refusedCount()) +
               " refused. Nothing was modified.";
    }
    return "Shredding complete: " + std::to_string(shreddedCount()) + " shredded (" + std::to_string(totalBytes()) +
           " bytes reclaimed), " + std::to_string(refusedCount()) + " refused, " + std::to_string(failedCount()) +
           " failed.";
}

} // namespace corvane
