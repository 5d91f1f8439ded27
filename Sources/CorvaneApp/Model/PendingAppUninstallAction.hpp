#pragma once

// The uninstall under review: the Applications screen shows the review sheet while the view model
// holds one, and only its confirm runs the uninstall. `id` tells one review from the next.

#include <cstdint>
#include <string>
#include <vector>

#include "CorvaneCore/Apps/AppUninstallPlan.hpp"

namespace corvane::app {

struct PendingAppUninstallAction {
    std::string id = makeUUID();
    AppUninstallPlan plan;

    bool operator==(const PendingAppUninstallAction&) const = default;

    // The removable items other than the bundle, in plan order.
    std::vector<ScanCandidate> relatedCandidates() const;
    // Every removable item's size, the bundle included (saturating).
    std::int64_t totalBytes() const;
    // Protected items other than the bundle.
    std::size_t notRemovedCount() const;
};

} // namespace corvane::app
