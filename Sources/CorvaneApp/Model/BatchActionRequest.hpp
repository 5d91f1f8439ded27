#pragma once

// A batch of findings proposed for one confirmation: a section's review batch or the similar-image
// compare sheet's removal. The root view shows the batch alert while the view model holds one;
// only the alert's confirm runs it. `id` tells one proposal from the next.

#include <string>
#include <vector>

#include "CorvaneCore/Foundation/ScanRecords.hpp"

namespace corvane::app {

struct BatchActionRequest {
    std::string id = makeUUID();
    std::string scopeName;
    std::vector<ScanCandidate> candidates;
    // Only the compare sheet sets it, when its plan deletes permanently.
    bool allowsPermanentDelete = false;

    bool operator==(const BatchActionRequest&) const = default;
};

// The account actions the root view confirms before they run.
enum class AccountConfirmationAction { deleteAccountData };

// "delete-account-data"
const char* accountConfirmationActionID(AccountConfirmationAction action);

} // namespace corvane::app
