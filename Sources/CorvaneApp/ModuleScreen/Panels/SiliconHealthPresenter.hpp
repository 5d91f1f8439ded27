#pragma once

// The swap-write monitor of the silicon-health screen: every text, tone and enabled state of its
// four figures, its reduction plan and its memory contributors, from the module's findings.
//
// The swap finding is the first `ssdSwapWriteRisk` finding in list order (the scanner writes at
// most one: the risk or its healthy baseline). Memory contributors are the `memoryPressure`
// findings, largest resident memory first, equal sizes in list order; four rows at most. Numbers
// in metadata are read strictly (`metadataInteger`): missing, malformed or out-of-range text reads
// 0 and falls through to the next fallback. The block judges no threshold of its own but the
// colour of "Recent rate": from 5 GiB per hour energy, from 20 GiB per hour danger.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CorvaneCore/Foundation/HomeLayout.hpp"
#include "CorvaneCore/Foundation/LocaleFormatters.hpp"
#include "CorvaneCore/Foundation/ScanRecords.hpp"

namespace corvane::app {

struct SiliconHealthPanelInput {
    // The module's findings as its screen lists them.
    std::vector<ScanCandidate> candidates;
    bool isExecutingActions = false;
    std::string preferredLocaleIdentifier;
    FormattingEnvironment formatting;
    // Names the source of the swap-write estimate ("vm_stat estimate", "/proc/vmstat estimate").
    HomeLayoutKind layout = HomeLayoutKind::macOS;
};

// One figure of the strip; tone is "neutral", "brand", "energy" or "danger".
struct SiliconHealthStat {
    std::string label;
    std::string value;
    std::string detail;
    std::string tone;
    bool operator==(const SiliconHealthStat&) const = default;
};

struct SiliconHealthProcessRow {
    std::string candidateID;
    std::string name;
    std::string control;  // the recommended control, else the finding's reason
    bool localAIWorkload = false;
    std::string sizeText;
    std::string percentText;  // "12% RAM"
    bool hasQuitButton = false;  // terminateProcess findings only
    std::string quitTitle;
    bool quitEnabled = false;
    std::string quitAccessibilityLabel;
    std::string accessibilityLabel;
    std::string accessibilityValue;
    bool showsHairline = false;  // a divider below, except under the last row shown
    bool operator==(const SiliconHealthProcessRow&) const = default;
};

struct SiliconHealthPresentation {
    std::string eyebrow;
    std::string title;
    bool hasSwapCandidate = false;
    std::vector<SiliconHealthStat> stats;  // four with a swap finding, else none
    std::string planTitle;
    std::string planSymbol;
    std::string planAccessibilityLabel;
    std::string planBody;
    bool showsTrendLine = false;
    std::string trendLine;
    std::vector<std::string> planLines;
    std::string contributorsTitle;
    std::string contributorsCount;  // "5", or "None"
    std::string contributorsAccessibilityLabel;
    std::string contributorsAccessibilityValue;
    std::string contributorsEmptyText;  // shown only without rows
    std::string localAIPill;
    std::string quitSymbol;
    std::string quitAccessibilityHint;
    std::vector<SiliconHealthProcessRow> rows;
    bool operator==(const SiliconHealthPresentation&) const = default;
};

namespace SiliconHealthPresenter {

// The metadata value read as a signed 64-bit decimal integer; anything else gives 0.
std::int64_t int64Metadata(const ScanCandidate& candidate, const std::string& key);

// The figures' texts and tones of the swap finding.
std::string signalText(const ScanCandidate& swap);
std::string signalTone(const ScanCandidate& swap);
// The trend rate, else the rate since the previous scan; 0 for none.
std::int64_t hourlyRate(const ScanCandidate& swap);
std::string hourlyText(const ScanCandidate& swap, const LocaleFormatters& formatters);
std::string rateTone(const ScanCandidate& swap);
std::string monitoringWindowText(const ScanCandidate& swap);
std::string projectionText(const ScanCandidate& swap, const LocaleFormatters& formatters);
std::string trendDetailText(const ScanCandidate& swap);
std::string trendTone(const ScanCandidate& swap);

// The memory findings, largest first (stable).
std::vector<ScanCandidate> memoryCandidates(const std::vector<ScanCandidate>& candidates);

SiliconHealthPresentation present(const SiliconHealthPanelInput& input);

// The finding a row's quit button hands on: a shown memory finding with this id that ends a
// process, while no actions execute; none otherwise.
std::optional<ScanCandidate> quitTarget(const SiliconHealthPanelInput& input, std::string_view candidateID);

} // namespace SiliconHealthPresenter

} // namespace corvane::app
