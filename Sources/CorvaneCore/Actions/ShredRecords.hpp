#pragma once

// The values of one shred run: the pass plan (how often and with what a file is overwritten), the
// per-file confirmation token a real shred requires, the request pairing a file with its token,
// progress reports, refusal reasons and outcome statuses, the per-file result and the batch
// result with its counts and one-sentence summary. None of them is stored on disk; they live for
// one run and are copied when passed.
//
// Canonical path: the path standardized ("." and ".." removed, no trailing "/"), symbolic links
// NOT resolved, so a path through a linked folder and the resolved path are different texts.
//
// Confirmation tokens are keyed and single-use like every confirmation this system issues: issue()
// signs the token under the process's confirmation key, so only tokens issued by this process
// validate (a token built by hand or edited after issue is judged `mismatched`), and redeem()
// lets a token authorise one shred only (a redeemed token is judged `expired`: confirm again).
//
// JSON (plan and token only): keys are the field names; the plan's pattern and the enumerations
// are written as their raw text; a plan is decoded as stored, without clamping.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CorvaneCore/Foundation/EnumTable.hpp"
#include "CorvaneCore/Foundation/JsonSupport.hpp"

namespace corvane {

// What the passes write. random: fresh random bytes every pass. alternating: 0x55 on odd passes,
// 0xAA on even passes, and random bytes on the plan's last pass whatever its number.
enum class ShredPassPattern { random, alternating };

inline constexpr EnumTable<ShredPassPattern, 2> kShredPassPatternNames{{{
    {ShredPassPattern::random, "random"},
    {ShredPassPattern::alternating, "alternating"},
}}};

std::string_view toString(ShredPassPattern pattern);
std::optional<ShredPassPattern> parseShredPassPattern(std::string_view rawValue);
CORVANE_JSON_ENUM(ShredPassPattern, kShredPassPatternNames)

struct ShredPassPlan {
    using Pattern = ShredPassPattern;

    static constexpr int minimumPasses = 1;
    static constexpr int maximumPasses = 7;

    int passes = 1;
    Pattern pattern = Pattern::random;

    ShredPassPlan() = default;
    // Passes below 1 become 1, above 7 become 7.
    ShredPassPlan(long long passes, Pattern pattern);

    static ShredPassPlan singleRandom();      // 1 pass, random
    static ShredPassPlan threePassPattern();  // 3 passes: 0x55, 0xAA, random

    // The same plan with its passes brought into 1...7 (for a plan decoded from outside).
    ShredPassPlan clamped() const;

    // A sentence on what the plan costs and what it buys.
    std::string tradeoffExplanation() const;

    bool operator==(const ShredPassPlan&) const = default;
};

void to_json(Json& json, const ShredPassPlan& plan);
void from_json(const Json& json, ShredPassPlan& plan);

enum class ShredTokenValidation { valid, mismatched, expired };

inline constexpr EnumTable<ShredTokenValidation, 3> kShredTokenValidationNames{{{
    {ShredTokenValidation::valid, "valid"},
    {ShredTokenValidation::mismatched, "mismatched"},
    {ShredTokenValidation::expired, "expired"},
}}};

std::string_view toString(ShredTokenValidation validation);
std::optional<ShredTokenValidation> parseShredTokenValidation(std::string_view rawValue);
CORVANE_JSON_ENUM(ShredTokenValidation, kShredTokenValidationNames)

// One explicit user confirmation of one file.
struct ShredConfirmationToken {
    using Validation = ShredTokenValidation;

    std::string id;             // upper-case UUID, new for every token
    std::string canonicalPath;  // the confirmed file's canonical path
    Date issuedAt{};
    Date expiresAt{};           // the last instant at which the token validates
    std::string signature;      // the process's keyed signature over the fields above

    bool operator==(const ShredConfirmationToken&) const = default;

    // A token for the file, valid from `now` through now + ttlSeconds.
    static ShredConfirmationToken issue(const std::filesystem::path& url, double ttlSeconds, Date now);

    static std::string canonicalizedPath(const std::filesystem::path& url);

    // mismatched when the url's canonical path differs from the token's (whatever the dates) or
    // the token was not issued unchanged by this process; otherwise valid through expiresAt
    // (inclusive) and expired after it or once redeemed.
    Validation validate(const std::filesystem::path& url, Date now) const;

    // validate(), and when valid marks the token used, so that it never validates again.
    // Of two concurrent redeems of one token exactly one answers valid.
    Validation redeem(const std::filesystem::path& url, Date now) const;
};

void to_json(Json& json, const ShredConfirmationToken& token);
void from_json(const Json& json, ShredConfirmationToken& token);

// One file to shred, as the user chose it (not yet canonical), with its confirmation if given.
struct ShredFileRequest {
    std::filesystem::path url;
    std::optional<ShredConfirmationToken> confirmationToken;

    bool operator==(const ShredFileRequest&) const = default;
};

struct ShredProgress {
    std::string path;      // canonical path of the file being shredded
    int fileIndex = 0;     // from 0
    int totalFiles = 1;    // at least 1
    int passesCompleted = 0;
    int totalPasses = 1;
    double fileFraction = 0;     // 0...1
    double overallFraction = 0;  // 0...1, never lower than an earlier report of the batch

    bool operator==(const ShredProgress&) const = default;
};

enum class ShredRefusalReason {
    fileNotFound,
    directoryRefused,
    symbolicLinkRefused,
    safetyRuleBlocked,
    systemCriticalPath,
    outsideWritableSpace,
    notWritable,
    confirmationMissing,
    confirmationMismatch,
    confirmationExpired,
    cancelled,
    alreadyInProgress,
    // The file has other names (hard links): overwriting its one inode would erase them too.
    hardLinkRefused,
};

inline constexpr EnumTable<ShredRefusalReason, 13> kShredRefusalReasonNames{{{
    {ShredRefusalReason::fileNotFound, "fileNotFound"},
    {ShredRefusalReason::directoryRefused, "directoryRefused"},
    {ShredRefusalReason::symbolicLinkRefused, "symbolicLinkRefused"},
    {ShredRefusalReason::safetyRuleBlocked, "safetyRuleBlocked"},
    {ShredRefusalReason::systemCriticalPath, "systemCriticalPath"},
    {ShredRefusalReason::outsideWritableSpace, "outsideWritableSpace"},
    {ShredRefusalReason::notWritable, "notWritable"},
    {ShredRefusalReason::confirmationMissing, "confirmationMissing"},
    {ShredRefusalReason::confirmationMismatch, "confirmationMismatch"},
    {ShredRefusalReason::confirmationExpired, "confirmationExpired"},
    {ShredRefusalReason::cancelled, "cancelled"},
    {ShredRefusalReason::alreadyInProgress, "alreadyInProgress"},
    {ShredRefusalReason::hardLinkRefused, "hardLinkRefused"},
}}};

std::string_view toString(ShredRefusalReason reason);
std::optional<ShredRefusalReason> parseShredRefusalReason(std::string_view rawValue);
CORVANE_JSON_ENUM(ShredRefusalReason, kShredRefusalReasonNames)

enum class ShredOutcomeStatus { dryRun, shredded, refused, failed };

inline constexpr EnumTable<ShredOutcomeStatus, 4> kShredOutcomeStatusNames{{{
    {ShredOutcomeStatus::dryRun, "dryRun"},
    {ShredOutcomeStatus::shredded, "shredded"},
    {ShredOutcomeStatus::refused, "refused"},
    {ShredOutcomeStatus::failed, "failed"},
}}};

std::string_view toString(ShredOutcomeStatus status);
std::optional<ShredOutcomeStatus> parseShredOutcomeStatus(std::string_view rawValue);
CORVANE_JSON_ENUM(ShredOutcomeStatus, kShredOutcomeStatusNames)

// The outcome for one request.
struct ShredFileResult {
    std::string id = makeUUID();
    std::string path;            // canonical path of the request's file
    std::int64_t bytes = 0;      // size measured before the shred (0 for path refusals and open failures)
    int passesRequested = 0;
    int passesCompleted = 0;     // passes fully written and synchronised
    ShredOutcomeStatus status = ShredOutcomeStatus::refused;
    std::optional<ShredRefusalReason> refusalReason;  // exactly when refused
    bool confirmationValid = false;  // a dry run with a valid token, or a shredded file
    std::string message;         // one or two full sentences for the user
    Date finishedAt{};

    bool operator==(const ShredFileResult&) const = default;
};

struct ShredBatchResult {
    std::vector<ShredFileResult> results;  // one per request, in request order
    ShredPassPlan passPlan;
    bool dryRun = false;
    std::string recoverabilityCaveat;
    Date finishedAt{};

    bool operator==(const ShredBatchResult&) const = default;

    // Bytes of shredded files only (saturating).
    std::int64_t totalBytes() const;
    int shreddedCount() const;
    int refusedCount() const;
    int failedCount() const;
    // "Dry run: <D> of <T> file(s) passed every safety check and would be shredded with <P>
    // pass(es). <R> refused. Nothing was modified." or "Shredding complete: <S> shredded (<B>
    // bytes reclaimed), <R> refused, <F> failed."
    std::string summaryMessage() const;
};

} // namespace corvane

template <>
struct std::hash<corvane::ShredPassPlan> {
    std::size_t operator()(const corvane::ShredPassPlan& plan) const noexcept {
        return std::hash<int>{}(plan.passes) * 31 + std::hash<corvane::ShredPassPattern>{}(plan.pattern);
    }
};
