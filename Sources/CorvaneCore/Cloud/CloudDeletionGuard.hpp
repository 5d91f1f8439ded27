#pragma once

// The guard between a user's confirmation and a remote deletion. The review sheet asks for a
// confirmation when the user confirms a selection; the provider client hands it back with the ids
// it is about to delete before it sends any request.
//
// A confirmation binds one provider, exactly the confirmed ids (at most 100, de-duplicated and
// sorted), its issue second and a random value of its own, signed with HMAC-SHA-256 under this
// process's confirmation key (the one action confirmation tokens use), so only confirmations this
// process issued, unchanged, validate. The random value makes every confirmation distinct: the
// same selection confirmed twice within one second gets two confirmations, each good once. It
// lives 600 s (and tolerates an issue time up to 30 s ahead) and authorises one deletion: a second
// validation of the same confirmation is refused as expired.

#include <cstdint>
#include <string>
#include <vector>

#include "CorvaneCore/Foundation/CloudProvider.hpp"
#include "CorvaneCore/Foundation/JsonSupport.hpp"

namespace corvane {

struct CloudDeletionConfirmation {
    CloudProvider provider = CloudProvider::dropbox;
    std::vector<std::string> itemIDs; // ascending; duplicates, if built by hand, are kept
    std::string token;                // 64 lower-case hexadecimal characters
    Date issuedAt{};
    std::string nonce;                // a fresh random UUID per issued confirmation; signed with the rest

    CloudDeletionConfirmation() = default;
    CloudDeletionConfirmation(CloudProvider provider, std::vector<std::string> itemIDs, std::string token, Date issuedAt);

    bool operator==(const CloudDeletionConfirmation&) const = default;
};

class CloudDeletionGuard {
public:
    static constexpr std::int64_t maximumItemsPerConfirmedBatch = 100;
    static constexpr double confirmationTimeToLive = 600;
    static constexpr double futureTolerance = 30;

    // Throws CloudProviderClientError: emptySelection, batchTooLarge.
    CloudDeletionConfirmation issueConfirmation(CloudProvider provider, const std::vector<std::string>& itemIDs,
                                                Date now) const;
    // Accepts the confirmation for deleting `itemIDs` at `provider` at `now`, once. Throws, in this
    // order: emptySelection, batchTooLarge, invalidConfirmationToken (other provider),
    // confirmationSelectionMismatch, invalidConfirmationToken (signature), confirmationExpired
    // (outside -30 s ... +600 s, or already used).
    void validate(const CloudDeletionConfirmation& confirmation, CloudProvider provider,
                  const std::vector<std::string>& itemIDs, Date now) const;
};

} // namespace corvane
