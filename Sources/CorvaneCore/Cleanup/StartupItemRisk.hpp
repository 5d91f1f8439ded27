#pragma once

// The risk grading every startup item gets, and the rule that decides which background items are
// worth surfacing. Grading adds four metadata keys:
//   "guardEscalation"     "true" with at least one suspicion reason, else "false"
//   "guardSurface"        "background-item" / "none"
//   "guardCandidateKind"  "suspicious-background-item" / ""
//   "suspicionReasons"    the reasons in the order found, joined with "," / ""
// Reasons, in the order tested: "unsigned-or-unverifiable" or "invalid-signature" (at most one),
// "orphaned-missing-executable", "unknown-owner", "shared-or-system-location". Only "valid" and
// "apple-system" signatures are trusted; on a platform that can't verify signatures every item
// reads "unknown" and so carries "unsigned-or-unverifiable".

#include <string_view>

#include "CorvaneCore/Foundation/ScanRecords.hpp"

namespace corvane::StartupItemRisk {

// The four risk keys for an item with this metadata ("codeSignStatus", "ownerApp", "itemType").
Metadata riskMetadata(const Metadata& metadata, bool isUserOwned, bool executableExists);

// Items outside the user's folders are surfaced only when they are privileged helper tools; the
// user's own only when broken, invalidly signed, or a native-messaging host of unknown owner.
bool shouldSurfaceBackgroundItem(const Metadata& metadata, std::string_view itemType, bool isUserOwned);

} // namespace corvane::StartupItemRisk
