#pragma once

// How the one-pass scan treats a finding when it plans a cleanup. It reads nothing but the
// candidate, so the planner, the result grouper and the screens all agree on it.
// Raw values are the case names; the declaration order is the order wherever dispositions sort.

#include <array>
#include <optional>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "CorvaneCore/Foundation/EnumTable.hpp"

namespace corvane {

struct ScanCandidate;

enum class VellScanSelectionDisposition { autoSelected, needsReview, manualWorkflow, blocked };

inline constexpr EnumTable<VellScanSelectionDisposition, 4> kVellScanSelectionDispositionNames{{{
    {VellScanSelectionDisposition::autoSelected, "autoSelected"},
    {VellScanSelectionDisposition::needsReview, "needsReview"},
    {VellScanSelectionDisposition::manualWorkflow, "manualWorkflow"},
    {VellScanSelectionDisposition::blocked, "blocked"},
}}};

std::string_view toString(VellScanSelectionDisposition disposition);
std::optional<VellScanSelectionDisposition> parseVellScanSelectionDisposition(std::string_view rawValue);
const std::array<VellScanSelectionDisposition, 4>& allVellScanSelectionDispositions();

CORVANE_JSON_ENUM(VellScanSelectionDisposition, kVellScanSelectionDispositionNames)

// True only for a reviewRecommended or safeWithAppClosed candidate that would be moved to the Trash
// or quarantined and whose scanner marked it as fit for the batch review flow: metadata
// "batchCleanupEligible" "true", "manualReviewRequired" "false", "requiresReview" "false",
// "lowRiskDefaultSuggestion" "true", or (safeWithAppClosed only) "selectionPolicy"
// "selectable-after-apps-close" together with "requiresWipeConfirmation" "true". Exact texts.
bool isReviewBatchCleanupEligible(const ScanCandidate& candidate);

// The first rule that applies: high-risk or blocked -> blocked; safe default moved to the Trash or
// quarantined -> autoSelected; batch-review eligible -> needsReview; any other behaviour than Trash
// or quarantine -> manualWorkflow; files, downloads, apps and every kind from privacy items on ->
// manualWorkflow; the remaining (cache, log, leftover, installer, malware...) kinds -> needsReview.
VellScanSelectionDisposition vellScanSelectionDisposition(const ScanCandidate& candidate);

} // namespace corvane
