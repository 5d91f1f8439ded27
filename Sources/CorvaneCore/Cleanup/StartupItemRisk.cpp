/*
 * Grades a startup item by collecting reasons for suspicion, and decides from those reasons
 * whether a background item is shown. The second step reads back the "suspicionReasons" text that
 * the first one produces, so grading has to be done and merged into the item's metadata
 * beforehand. The reason words are the contract between the two: they must be spelled alike in
 * both functions and contain no comma, since the list is split on commas.
 */
#include "CorvaneCore/Cleanup/StartupItemRisk.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "CorvaneCore/Cleanup/StartupItemAttributes.hpp"
#include "CorvaneCore/Foundation/MetadataText.hpp"

namespace corvane::StartupItemRisk {

namespace {

std::string valueOr(const Metadata& metadata, const char* key, std::string fallback) {
    auto it = metadata.find(key);
    return it == metadata.end() ? std::move(fallback) : it->second;
}

} // namespace

Metadata riskMetadata(const Metadata& metadata, bool isUserOwned, bool executableExists) {
    std::vector<std::string> reasons;
    const auto status = valueOr(metadata, "codeSignStatus", "unknown");
    if (status != "valid" && status != "apple-system") {
        reasons.emplace_back(status == "unknown" ? "unsigned-or-unverifiable" : "invalid-signature");
    }
    if (!executableExists) reasons.emplace_back("orphaned-missing-executable");
    // A missing owner falls back to the empty string and adds no reason; only the literal
    // "unknown" does.
    if (valueOr(metadata, "ownerApp", "") == "unknown") reasons.emplace_back("unknown-owner");
    const auto itemType = valueOr(metadata, "itemType", "");
    // Daemons and privileged helper tools normally live outside the user's folders, so their
    // location says nothing about them. A "launch-agent" found there does get the reason.
    if (!isUserOwned && itemType != "launch-daemon" && itemType != "privileged-helper-tool") {
        reasons.emplace_back("shared-or-system-location");
    }

    const bool suspicious = !reasons.empty();
    return {
        {"guardEscalation", suspicious ? "true" : "false"},
        {"guardSurface", suspicious ? "background-item" : "none"},
        {"guardCandidateKind", suspicious ? "suspicious-background-item" : ""},
        {"suspicionReasons", joinedText(reasons)},
    };
}

bool shouldSurfaceBackgroundItem(const Metadata& metadata, std::string_view itemType, bool isUserOwned) {
    if (!isUserOwned) return itemType == "privileged-helper-tool";
    if (valueOr(metadata, "missingExecutable", "") == "true") return true;
    const auto reasons = StartupItemAttributes::nonEmptyPieces(valueOr(metadata, "suspicionReasons", ""), ',');
    auto has = [&](std::string_view reason) { return std::find(reasons.begin(), reasons.end(), reason) != reasons.end(); };
    // "unsigned-or-unverifiable" is not enough to surface an item; otherwise every item would show
    // up on a platform that can't verify signatures.
    if (has("orphaned-missing-executable") || has("invalid-signature")) return true;
    return itemType == "browser-native-messaging-host" && has("unknown-owner");
}

} // namespace corvane::StartupItemRisk
