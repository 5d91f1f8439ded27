#pragma once

// The battery and disk health block of the silicon-health screen: every text, tone and colour of
// its header, its loading placeholders and its two cards, from the extras model's state, its two
// reports and the swap-write finding it was given.
//
// Numbers inside sentences use no digit grouping ("1000-cycle"); the temperature reads "%.1f °C"
// and the time left "%d:%02d" in the C locale whatever the process locale; byte counts use the
// decimal file style. The swap echo is the disk report's own signal, else the one the finding
// gives, else none; its word is compared exactly ("Normal" with a capital is no known word).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "CorvaneCore/Foundation/HomeLayout.hpp"
#include "CorvaneCore/Foundation/ScanRecords.hpp"
#include "CorvaneCore/Monitoring/BatteryHealthReport.hpp"
#include "CorvaneCore/Monitoring/DiskHealthReport.hpp"

namespace corvane::app {

enum class SiliconHealthExtrasState { idle, loading, loaded };

struct SiliconHealthCardsInput {
    SiliconHealthExtrasState state = SiliconHealthExtrasState::idle;
    std::optional<BatteryHealthReport> battery;
    std::optional<DiskHealthReport> disk;
    std::optional<ScanCandidate> swapRiskCandidate;
    HomeLayoutKind layout = HomeLayoutKind::macOS;
};

// A theme colour: group ("ink", "palette") and name.
struct SiliconHealthColor {
    std::string group;
    std::string name;
    bool operator==(const SiliconHealthColor&) const = default;
};

struct SiliconHealthPill {
    std::string text;  // empty: no pill
    std::string tone;
    bool operator==(const SiliconHealthPill&) const = default;
};

struct SiliconHealthBatteryCard {
    std::string title;
    std::string accessibilityLabel;
    std::string accessibilityValue;
    bool present = false;
    SiliconHealthPill conditionPill;
    std::string capacityCaption;
    std::string capacityValue;
    SiliconHealthColor capacityColor;
    std::string capacityDetail;
    std::string temperatureCaption;
    std::string temperatureValue;
    std::string chargeLine;
    std::string cyclesText;
    std::string cycleLifeText;  // empty: none, and no bar
    double cycleBarValue = 0;   // percent; the bar clamps it
    std::string cycleNote;
    std::string firstRecommendation;
    std::string otherRecommendations;
    std::string noBatteryTitle;
    std::string noBatteryDetail;
    bool operator==(const SiliconHealthBatteryCard&) const = default;
};

struct SiliconHealthDiskCard {
    std::string title;
    std::string accessibilityLabel;
    std::string accessibilityValue;
    bool hasReport = false;
    std::string missingText;
    SiliconHealthPill smartPill;
    std::string smartText;
    SiliconHealthColor smartColor;
    std::string smartAdvice;  // failing disks only
    bool showsCapacity = false;
    std::string usedText;
    std::string freeText;
    double usageFraction = 0;     // 0...1 of the bar's width
    double usageMinimumFill = 4;  // points, also at 0 %
    std::string usageColor;       // palette name
    std::string usageAccessibilityLabel;
    std::string usageAccessibilityValue;
    bool hasEcho = false;
    std::string echoTitle;
    SiliconHealthPill echoPill;
    std::string echoDetail;
    std::string echoSummary;
    std::string echoHint;  // without an echo
    bool operator==(const SiliconHealthDiskCard&) const = default;
};

struct SiliconHealthCardsPresentation {
    std::string eyebrow;
    std::string title;
    std::string accessibilityLabel;
    std::string readOnlyPill;
    std::string refreshText;
    std::string refreshSymbol;
    bool refreshEnabled = true;
    std::string refreshAccessibilityLabel;
    std::string refreshAccessibilityHint;
    bool showsCards = false;
    // Asks for a read as soon as the block is shown (nothing read yet).
    bool wantsRefresh = false;
    std::string loadingTitle;
    std::string loadingDetail;
    std::string loadingAccessibilityLabel;
    SiliconHealthBatteryCard battery;
    SiliconHealthDiskCard disk;
    bool operator==(const SiliconHealthCardsPresentation&) const = default;
};

namespace SiliconHealthCardsPresenter {

SiliconHealthPill signalPill(std::string_view writeCycleSignal);
std::optional<SwapWriteRiskSignal> swapEcho(const std::optional<DiskHealthReport>& disk,
                                            const std::optional<ScanCandidate>& swapRiskCandidate);
// "Charging · 64% charge · 3:10 remaining"
std::string chargeLine(const BatteryHealthReport& battery);
// "%.1f °C"
std::string temperatureText(double celsius);
std::string usageColor(std::int64_t usedPercent);

SiliconHealthCardsPresentation present(const SiliconHealthCardsInput& input);

} // namespace SiliconHealthCardsPresenter

} // namespace corvane::app
