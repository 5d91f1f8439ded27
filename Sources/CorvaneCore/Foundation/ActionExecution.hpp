#pragma once

// What carries a destructive operation from the user's consent to its outcome:
//  * ActionExecutionStatus / ActionExecutionResult — the per-item outcome of every executor;
//  * ActionConfirmationToken — one confirmation, bound to one candidate (its id, its stable key
//    and the behaviour the user approved) or to one maintenance task plan, valid until
//    `expiresAt` (inclusive). Tokens are never written to disk.
//
// Tokens are keyed and single-use: issue() signs the binding fields with HMAC-SHA256 under a
// random key drawn once per process, so only tokens this process issued validate (a token built
// by hand or edited after issue never does), and redeem() lets each token authorise one action
// only. Executors call validates() for dry runs and redeem() immediately before they act.
//
// JSON: keys are the field names, all required when reading (a token's "signature", and its item
// identity as "itemDeviceID" and "itemInode" with "itemSizeBytes" and "itemModificationTime", are
// written when present and optional), other keys
// ignored. UUIDs are written upper-case and read in either
// case. Token dates use the store form (whole seconds); the signature covers whole seconds, so a
// token read back in the issuing process still validates, at worst expiring up to a second early.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CorvaneCore/Foundation/EnumTable.hpp"
#include "CorvaneCore/Foundation/JsonSupport.hpp"
#include "CorvaneCore/Foundation/RemovalBehavior.hpp"
#include "CorvaneCore/Foundation/ScanRecords.hpp"

namespace corvane {

enum class ActionExecutionStatus {
    skipped,    // not attempted: a guard refused the item, or the batch was cancelled before it
    completed,  // carried out
    failed,     // attempted; the system or the tool reported an error
};

inline constexpr EnumTable<ActionExecutionStatus, 3> kActionExecutionStatusNames{{{
    {ActionExecutionStatus::skipped, "skipped"},
    {ActionExecutionStatus::completed, "completed"},
    {ActionExecutionStatus::failed, "failed"},
}}};

std::string_view toString(ActionExecutionStatus status);
std::optional<ActionExecutionStatus> parseActionExecutionStatus(std::string_view rawValue);

CORVANE_JSON_ENUM(ActionExecutionStatus, kActionExecutionStatusNames)

struct ActionExecutionResult {
    std::string id = makeUUID();
    std::string candidateID;
    std::string displayName;  // the candidate's name at the time of the action
    ActionExecutionStatus status = ActionExecutionStatus::skipped;
    std::string message;      // one full sentence for the user
    // A completed result whose item was already gone before this run reached it: the goal holds,
    // but nothing was moved, quarantined or removed, so nothing of it counts as reclaimed.
    // JSON "alreadyAbsent", written only when true; readers that do not know it see a completed
    // result, as before.
    bool alreadyAbsent = false;

    bool operator==(const ActionExecutionResult&) const = default;
};

void to_json(Json& json, const ActionExecutionResult& result);
void from_json(const Json& json, ActionExecutionResult& result);

// The fields of a maintenance task plan that a maintenance token binds. The maintenance
// subsystem's plan converts with maintenancePlanIdentity() below.
struct MaintenancePlanIdentity {
    std::string keyRawValue;  // "dns", "purgeable-space", ...
    std::string displayName;
    std::optional<std::string> command;
    std::vector<std::string> arguments;
    std::optional<std::int64_t> targetReclaimBytes;
    std::optional<std::string> targetVolumePath;
};

// Any plan type with `key` (an enumeration with toString), `displayName`, `command`,
// `arguments`, `targetReclaimBytes` and `targetVolumePath`.
template <typename Plan>
MaintenancePlanIdentity maintenancePlanIdentity(const Plan& plan) {
    return {std::string(toString(plan.key)), plan.displayName,        plan.command,
            plan.arguments,                  plan.targetReclaimBytes, plan.targetVolumePath};
}

// "maintenance|<key>|<bytes or empty>|<volume or empty>|<command or internal>|<args joined by U+001F>"
std::string maintenanceStableKey(const MaintenancePlanIdentity& plan);

// HMAC-SHA256 (32 raw bytes) of `message` under the confirmation tokens' per-process key, for
// other confirmations this process issues and must alone be able to validate.
std::string processKeyedDigest(std::string_view message);

// The fixed candidate id of every maintenance token, reserved for them.
inline constexpr std::string_view maintenanceTokenCandidateID = "00000000-0000-0000-0000-000000000001";

// Which file a confirmation is about, beyond its path: the device and inode of the item the user
// saw. Executors re-check it on the entry they are about to act on, so another file put under the
// same name (or a folder swapped in above it) is never acted on in its place.
struct ItemIdentity {
    ItemIdentity() = default;
    ItemIdentity(std::uint64_t device, std::uint64_t inode) : device(device), inode(inode) {}

    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    // What the scan saw of a file whose removal rests on its content (an exact duplicate): its
    // length in bytes and its modification time in nanoseconds since 1970. Executors compare
    // each one that is present; absent ones are not compared.
    std::optional<std::int64_t> sizeBytes;
    std::optional<std::int64_t> modificationNanoseconds;

    bool operator==(const ItemIdentity&) const = default;
};

// Candidate metadata keys under which a scanner records the identity of the item it found, as
// decimal numbers; the size and modification time are optional beside the device and inode.
inline constexpr std::string_view itemDeviceMetadataKey = "deviceID";
inline constexpr std::string_view itemInodeMetadataKey = "inode";
inline constexpr std::string_view itemSizeMetadataKey = "itemSizeBytes";
inline constexpr std::string_view itemModificationMetadataKey = "itemModificationTime";

// The identity recorded in the candidate's metadata; nothing when the device or inode key is
// missing or not a decimal number (a size or time that is not a decimal number is left out).
std::optional<ItemIdentity> recordedItemIdentity(const ScanCandidate& candidate);
// The same under other keys (another file a candidate names, such as the copy kept in its place).
std::optional<ItemIdentity> recordedItemIdentity(const ScanCandidate& candidate, std::string_view deviceKey,
                                                 std::string_view inodeKey, std::string_view sizeKey,
                                                 std::string_view modificationKey);

struct ActionConfirmationToken {
    std::string id;
    std::string candidateID;
    std::string candidateStableKey;
    RemovalBehavior behavior = RemovalBehavior::revealOnly;
    Date issuedAt{};
    Date expiresAt{};  // the last instant at which the token validates
    std::string summary;  // for people; never compared by validation
    // The identity of the confirmed item (file actions only): the one recorded in the candidate's
    // metadata, or the one the issuer saw on disk when the candidate records none. Signed with the
    // binding fields; absent for tokens of items that were not looked at.
    std::optional<ItemIdentity> itemIdentity;
    // HMAC-SHA256 (upper-case hex) of the binding fields under this process's key.
    std::string signature;

    bool operator==(const ActionConfirmationToken&) const = default;

    // A new token for the candidate, valid for ttlSeconds from now (0 validates only at `now`;
    // a negative lifetime never validates at or after `now`). Summary "<behavior>: <name>".
    // The item identity is the one recorded in the candidate's metadata, else `observedIdentity`
    // (what the issuer found at the candidate's path now; the action executor's
    // issueConfirmationToken() looks it up).
    static ActionConfirmationToken issue(const ScanCandidate& candidate, double ttlSeconds, Date now,
                                         std::optional<ItemIdentity> observedIdentity = std::nullopt);
    // A maintenance token: behaviour revealOnly, summary "maintenance: <name>".
    static ActionConfirmationToken issue(const MaintenancePlanIdentity& plan, double ttlSeconds, Date now);

    // True only when this process issued the token unchanged, it has not been redeemed, the id,
    // the stable key computed now and the behaviour match, and `expiresAt` is not earlier than now.
    bool validates(const ScanCandidate& candidate, Date now) const;
    bool validates(const MaintenancePlanIdentity& plan, Date now) const;

    // validates(), and on success marks the token used so that it never validates again
    // (atomically: of two concurrent redeems of one token, exactly one succeeds).
    bool redeem(const ScanCandidate& candidate, Date now) const;
    bool redeem(const MaintenancePlanIdentity& plan, Date now) const;

    bool isRedeemed() const;
};

void to_json(Json& json, const ActionConfirmationToken& token);
void from_json(const Json& json, ActionConfirmationToken& token);

} // namespace corvane
