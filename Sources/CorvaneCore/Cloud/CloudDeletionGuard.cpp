/*
 * Issues a confirmation bound to one provider and one set of item ids, and accepts it once, within
 * a time window. issueConfirmation normalises the ids and stores a keyed digest over nonce,
 * provider, ids and issue second as the token. validate matches provider and ids with what the
 * caller passes, then rebuilds the digest from the confirmation's own fields and compares it. Used
 * tokens sit in one mutex-guarded set for the whole process, so separate guard objects share it.
 */
#include "CorvaneCore/Cloud/CloudDeletionGuard.hpp"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <set>
#include <string_view>
#include <utility>

#include "CorvaneCore/Cloud/CloudProviderClientError.hpp"
#include "CorvaneCore/Foundation/ActionExecution.hpp"
#include "CorvaneCore/Foundation/JsonSupport.hpp"

namespace corvane {

namespace {

constexpr std::string_view kCloudDeletionDomainTag = "corvane.cloud-deletion.v3|";

std::vector<std::string> cloudDeletionNormalized(std::vector<std::string> ids) {
    // Sorting comes first because unique drops only neighbouring repeats: b, a, b becomes a, b.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

// Both callers pass normalised ids, so repeats do not use up the limit; exactly the maximum
// passes.
void cloudDeletionCheckSize(const std::vector<std::string>& ids) {
    if (ids.empty()) throw CloudProviderClientError::emptySelection();
    if (static_cast<std::int64_t>(ids.size()) > CloudDeletionGuard::maximumItemsPerConfirmedBatch) {
        throw CloudProviderClientError::batchTooLarge(static_cast<std::int64_t>(ids.size()),
                                                      CloudDeletionGuard::maximumItemsPerConfirmedBatch);
    }
}

// Whole seconds since 1970, cut toward zero.
long long cloudDeletionIssueSecond(Date issuedAt) {
    const DateTicks nanoseconds = issuedAt.time_since_epoch().count();
    return static_cast<long long>(nanoseconds / 1'000'000'000);
}

// The fields ab and c give 2:ab1:c, while a and bc give 1:a2:bc.
void cloudDeletionAppendField(std::string& message, std::string_view field) {
    // Length-prefixed, so no choice of ids can make two bindings read alike.
    message += std::to_string(field.size());
    message += ':';
    message += field;
}

// ids must already be sorted and free of repeats, since their order changes the digest.
std::string cloudDeletionDigest(CloudProvider provider, const std::vector<std::string>& ids, Date issuedAt,
                                const std::string& nonce) {
    std::string message(kCloudDeletionDomainTag);
    cloudDeletionAppendField(message, nonce);
    cloudDeletionAppendField(message, slug(provider));
    cloudDeletionAppendField(message, std::to_string(ids.size()));
    for (const auto& id : ids) cloudDeletionAppendField(message, id);
    cloudDeletionAppendField(message, std::to_string(cloudDeletionIssueSecond(issuedAt)));
    const std::string digest = processKeyedDigest(message);
    static constexpr char hex[] = "0123456789abcdef";
    std::string text;
    // The byte is read as unsigned so that the shift gives 0 to 15; 0xAF becomes a and f.
    for (const unsigned char byte : digest) {
        text.push_back(hex[byte >> 4]);
        text.push_back(hex[byte & 0x0F]);
    }
    return text;
}

// Tokens that already authorised a deletion in this process.
struct CloudDeletionRedeemed {
    std::mutex lock;
    // Entries are not removed, so the set grows by one for each accepted confirmation until the
    // process ends.
    std::set<std::string> tokens;
};

CloudDeletionRedeemed& cloudDeletionRedeemed() {
    static CloudDeletionRedeemed redeemed;
    return redeemed;
}

} // namespace

CloudDeletionConfirmation::CloudDeletionConfirmation(CloudProvider provider, std::vector<std::string> itemIDs,
                                                     std::string token, Date issuedAt)
    : provider(provider), itemIDs(std::move(itemIDs)), token(std::move(token)), issuedAt(issuedAt) {
    // Sorts but keeps duplicates, so a confirmation built with repeated ids fails the comparison
    // in validate. The member needs this-> because the parameter of the same name has been moved
    // from.
    std::sort(this->itemIDs.begin(), this->itemIDs.end());
}

CloudDeletionConfirmation CloudDeletionGuard::issueConfirmation(CloudProvider provider,
                                                                const std::vector<std::string>& itemIDs,
                                                                Date now) const {
    auto ids = cloudDeletionNormalized(itemIDs);
    cloudDeletionCheckSize(ids);
    // A fresh nonce gives two confirmations of the same selection in the same second different
    // tokens; otherwise using one would block the other.
    std::string nonce = makeUUID();
    auto token = cloudDeletionDigest(provider, ids, now, nonce);
    CloudDeletionConfirmation confirmation(provider, std::move(ids), std::move(token), now);
    confirmation.nonce = std::move(nonce);
    return confirmation;
}

void CloudDeletionGuard::validate(const CloudDeletionConfirmation& confirmation, CloudProvider provider,
                                  const std::vector<std::string>& itemIDs, Date now) const {
    const auto ids = cloudDeletionNormalized(itemIDs);
    cloudDeletionCheckSize(ids);
    if (confirmation.provider != provider) throw CloudProviderClientError::invalidConfirmationToken();
    if (confirmation.itemIDs != ids) throw CloudProviderClientError::confirmationSelectionMismatch();
    if (cloudDeletionDigest(confirmation.provider, confirmation.itemIDs, confirmation.issuedAt, confirmation.nonce) !=
        confirmation.token) {
        throw CloudProviderClientError::invalidConfirmationToken();
    }
    const DateTicks elapsed = (now - confirmation.issuedAt).count();
    constexpr DateTicks nanosecondsPerSecond = 1'000'000'000;
    // A slightly negative age is tolerated, as when the clock was set back; an age equal to either
    // limit still passes.
    if (elapsed < -static_cast<DateTicks>(futureTolerance) * nanosecondsPerSecond ||
        elapsed > static_cast<DateTicks>(confirmationTimeToLive) * nanosecondsPerSecond) {
        throw CloudProviderClientError::confirmationExpired();
    }
    auto& redeemed = cloudDeletionRedeemed();
    std::lock_guard guard(redeemed.lock);
    // One insert under the lock both looks up and marks the token, so of two threads holding it
    // just one gets through. It comes last so that a failed check does not use the token up.
    if (!redeemed.tokens.insert(confirmation.token).second) throw CloudProviderClientError::confirmationExpired();
}

} // namespace corvane
