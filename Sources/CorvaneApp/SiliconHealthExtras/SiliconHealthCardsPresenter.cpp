#include "CorvaneApp/SiliconHealthExtras/SiliconHealthCardsPresenter.hpp"

#include <algorithm>
#include <cstdio>

#include "CorvaneCore/Foundation/LocaleFormatters.hpp"
#include "CorvaneCore/Foundation/PlatformTerms.hpp"

namespace corvane::app {
namespace {

std::string cardsBytes(std::int64_t bytes) { return formatFileSize(std::max<std::int64_t>(0, bytes)); }

std::string cardsJoined(const std::vector<std::string>& parts, std::string_view separator) {
    std::string text;
    for (const auto& part : parts) {
        if (!text.empty()) text += separator;
        text += part;
    }
    return text;
}

SiliconHealthPill cardsConditionPill(BatteryCondition condition) {
    switch (condition) {
    case BatteryCondition::normal: return {"Normal", "brand"};
    case BatteryCondition::serviceRecommended: return {"Service Recommended", "danger"};
    case BatteryCondition::unknown: return {"Unknown", "neutral"};
    }
    return {"Unknown", "neutral"};
}

std::string cardsChargeWord(BatteryChargeState state) {
    switch (state) {
    case BatteryChargeState::charging: return "Charging";
    case BatteryChargeState::charged: return "Charged";
    case BatteryChargeState::onPower: return "On power adapter";
    case BatteryChargeState::onBattery: return "On battery";
    case BatteryChargeState::unknown: return "Unknown";
    }
    return "Unknown";
}

std::string cardsSourceWord(DiskSMARTSource source) {
    switch (source) {
    case DiskSMARTSource::ioRegistry: return "IORegistry";
    case DiskSMARTSource::diskutil: return "diskutil";
    case DiskSMARTSource::unavailable: return "unavailable";
    case DiskSMARTSource::smartctl: return "smartctl";
    }
    return "unavailable";
}

SiliconHealthBatteryCard cardsBattery(const std::optional<BatteryHealthReport>& report, HomeLayoutKind layout) {
    const PlatformTerms terms(layout);
    const bool desktop = layout == HomeLayoutKind::freedesktop;
    const std::string machine(terms[PlatformTerm::thisMac]);
    SiliconHealthBatteryCard card;
    card.title = "Battery health";
    card.accessibilityLabel = "Battery health";
    card.noBatteryTitle = "No battery detected";
    card.noBatteryDetail = std::string(terms[PlatformTerm::thisMacAtSentenceStart]) +
                           " runs on wired power, so battery health diagnostics are not available. Nothing is wrong — "
                           "desktop " + std::string(terms[PlatformTerm::mac]) + "s have no battery controller to read.";
    card.present = report && report->isPresent;
    if (!card.present) {
        card.accessibilityValue = "No battery detected on " + std::string(machine);
        return card;
    }
    const BatteryHealthReport& b = *report;
    card.conditionPill = cardsConditionPill(b.condition);
    card.capacityCaption = "MAX CAPACITY";
    card.capacityDetail = "of design capacity";
    if (b.healthPercent) {
        card.capacityValue = std::to_string(*b.healthPercent) + "%";
        card.capacityColor = *b.healthPercent > 79 ? SiliconHealthColor{"ink", "primary"}
                                                   : SiliconHealthColor{"palette", "warning"};
    } else {
        card.capacityValue = "—";
        card.capacityColor = {"ink", "tertiary"};
    }
    card.temperatureCaption = "TEMPERATURE";
    card.temperatureValue = b.temperatureCelsius ? SiliconHealthCardsPresenter::temperatureText(*b.temperatureCelsius) : "—";
    card.chargeLine = SiliconHealthCardsPresenter::chargeLine(b);
    card.cyclesText = b.cycleCount ? std::to_string(*b.cycleCount) + " cycles" : "Cycles not reported";
    const std::string designLife = std::to_string(BatteryHealthReport::designLifeCycles);
    if (b.cycleLifeUsedPercent) {
        card.cycleLifeText = std::to_string(*b.cycleLifeUsedPercent) + "% of " + designLife + "-cycle design life";
        card.cycleBarValue = static_cast<double>(*b.cycleLifeUsedPercent);
        card.cycleNote = std::string("Cycle usage against ") + (desktop ? "a typical " : "Apple's rated ") + designLife +
                         "-cycle design life. Batteries keep working past 100%.";
    }
    if (!b.recommendations.empty()) {
        card.firstRecommendation = b.recommendations.front();
        card.otherRecommendations =
            cardsJoined(std::vector<std::string>(b.recommendations.begin() + 1, b.recommendations.end()), " ");
    }
    const std::vector<std::string> spoken{
        b.healthPercent ? "Maximum capacity " + std::to_string(*b.healthPercent) + " percent of design"
                        : "Capacity not reported",
        b.cycleCount ? std::to_string(*b.cycleCount) + " charge cycles" : "Cycle count not reported",
        "Condition " + card.conditionPill.text,
        b.temperatureCelsius ? "Temperature " + batteryTemperatureText(*b.temperatureCelsius) + " degrees Celsius"
                             : "Temperature not reported",
        cardsChargeWord(b.chargeState),
    };
    card.accessibilityValue = cardsJoined(spoken, ", ");
    return card;
}

SiliconHealthDiskCard cardsDisk(const std::optional<DiskHealthReport>& report,
                                const std::optional<ScanCandidate>& swapRiskCandidate, HomeLayoutKind layout) {
    const std::string_view machine = PlatformTerms(layout)[PlatformTerm::thisMac];
    const bool desktop = layout == HomeLayoutKind::freedesktop;
    SiliconHealthDiskCard card;
    card.title = "Disk health";
    card.accessibilityLabel = "Disk health";
    card.missingText = "Disk diagnostics could not be read on " + std::string(machine) + ".";
    card.hasReport = report.has_value();
    if (!report) {
        card.accessibilityValue = "Disk diagnostics unavailable";
        return card;
    }
    const DiskHealthReport& d = *report;
    const std::string source = cardsSourceWord(d.smartSource);
    std::vector<std::string> spoken;
    card.smartColor = {"ink", "secondary"};
    switch (d.smartHealth.kind) {
    case DiskSMARTHealth::Kind::verified:
        card.smartPill = {"SMART Verified", "brand"};
        card.smartText = "The disk's S.M.A.R.T. self-report is \"Verified\" (read via " + source +
                         "). No failure is predicted by the drive itself.";
        spoken.push_back("SMART status Verified");
        break;
    case DiskSMARTHealth::Kind::failing:
        card.smartPill = {"SMART Failing", "danger"};
        card.smartText = "The disk reports S.M.A.R.T. status \"Failing\" (read via " + source + ").";
        card.smartColor = {"palette", "danger"};
        card.smartAdvice = desktop ? "Back up your data now, then replace the drive or contact its maker's support or "
                                     "an authorized service provider."
                                   : "Back up your data now with Time Machine or another backup, then contact Apple "
                                     "Support or an authorized service provider.";
        spoken.push_back("SMART status Failing, back up your data");
        break;
    case DiskSMARTHealth::Kind::notReportable:
        card.smartPill = {"Not reported by this disk", "neutral"};
        card.smartText = d.smartHealth.explanation;
        spoken.push_back("SMART status not reported by this disk");
        break;
    }
    if (d.capacity) {
        const DiskCapacitySnapshot& c = *d.capacity;
        const std::int64_t percent = std::clamp<std::int64_t>(c.usedPercent, 0, 100);
        card.showsCapacity = true;
        card.usedText = cardsBytes(c.usedBytes) + " used of " + cardsBytes(c.totalBytes);
        card.freeText = cardsBytes(c.availableBytes) + " free";
        card.usageFraction = static_cast<double>(percent) / 100.0;
        card.usageColor = SiliconHealthCardsPresenter::usageColor(c.usedPercent);
        card.usageAccessibilityLabel = "Volume space used";
        card.usageAccessibilityValue =
            std::to_string(c.usedPercent) + " percent used, " + cardsBytes(c.availableBytes) + " available";
        spoken.push_back(std::to_string(c.usedPercent) + " percent used, " + cardsBytes(c.availableBytes) +
                         " available of " + cardsBytes(c.totalBytes));
    }
    if (const auto echo = SiliconHealthCardsPresenter::swapEcho(report, swapRiskCandidate)) {
        card.hasEcho = true;
        card.echoTitle = "Swap-write load";
        card.echoPill = SiliconHealthCardsPresenter::signalPill(echo->signal);
        card.echoDetail = "Swap writes since boot: " + cardsBytes(echo->estimatedSwapWriteBytes) +
                          " · rate: " + cardsBytes(echo->swapWriteBytesPerHour) +
                          "/hr. This is memory-pressure activity from the Silicon Health monitor — not an SSD wear "
                          "percentage, which this disk does not report.";
        card.echoSummary = echo->summary;
        spoken.push_back("Swap-write load " + card.echoPill.text);
    } else {
        card.echoHint = std::string("Run a Silicon Health scan to see swap-write activity — the only SSD-load signal ") +
                        (desktop ? "this computer exposes" : "macOS exposes") +
                        " here. Corvane does not estimate wear percentages it cannot read.";
    }
    card.accessibilityValue = cardsJoined(spoken, ", ");
    return card;
}

} // namespace

namespace SiliconHealthCardsPresenter {

SiliconHealthPill signalPill(std::string_view writeCycleSignal) {
    if (writeCycleSignal == "normal") return {"Normal", "brand"};
    if (writeCycleSignal == "moderate") return {"Moderate", "energy"};
    if (writeCycleSignal == "elevated") return {"Elevated", "energy"};
    if (writeCycleSignal == "high") return {"High", "danger"};
    return {"Unknown", "neutral"};
}

std::optional<SwapWriteRiskSignal> swapEcho(const std::optional<DiskHealthReport>& disk,
                                            const std::optional<ScanCandidate>& swapRiskCandidate) {
    if (disk && disk->swapWriteRisk) return disk->swapWriteRisk;
    if (swapRiskCandidate) return SwapWriteRiskSignal::fromSwapCandidate(swapRiskCandidate);
    return std::nullopt;
}

std::string chargeLine(const BatteryHealthReport& battery) {
    std::vector<std::string> parts{cardsChargeWord(battery.chargeState)};
    if (battery.chargePercent) parts.push_back(std::to_string(*battery.chargePercent) + "% charge");
    if (battery.timeRemainingMinutes) {
        // A negative time left (a confused controller) reads as 0:00 rather than "-1:-5".
        const std::int64_t minutes = std::max<std::int64_t>(0, *battery.timeRemainingMinutes);
        char text[64];
        std::snprintf(text, sizeof text, "%lld:%02lld remaining", static_cast<long long>(minutes / 60),
                      static_cast<long long>(minutes % 60));
        parts.push_back(text);
    }
    return cardsJoined(parts, " · ");
}

std::string temperatureText(double celsius) { return batteryTemperatureText(celsius) + " °C"; }

std::string usageColor(std::int64_t usedPercent) {
    if (usedPercent >= 90) return "danger";
    if (usedPercent >= 75) return "energy";
    return "blue";
}

SiliconHealthCardsPresentation present(const SiliconHealthCardsInput& input) {
    SiliconHealthCardsPresentation p;
    p.eyebrow = "Read-only diagnostics";
    p.title = "Battery & disk health";
    p.accessibilityLabel = "Battery and disk health, read-only diagnostics";
    p.readOnlyPill = "Read-only";
    p.refreshText = "Refresh";
    p.refreshSymbol = "arrow.clockwise";
    p.refreshEnabled = input.state != SiliconHealthExtrasState::loading;
    p.refreshAccessibilityLabel = "Refresh battery and disk health";
    p.refreshAccessibilityHint = "Re-reads battery and disk diagnostics. These checks only read system data.";
    p.showsCards = input.state == SiliconHealthExtrasState::loaded;
    p.wantsRefresh = input.state == SiliconHealthExtrasState::idle;
    p.loadingTitle = "Reading system diagnostics…";
    p.loadingDetail = input.layout == HomeLayoutKind::freedesktop
                          ? "These checks only read battery, disk and volume data; nothing is modified."
                          : "These checks only read IORegistry and volume data; nothing is modified.";
    p.loadingAccessibilityLabel = "Loading battery and disk health";
    p.battery = cardsBattery(input.battery, input.layout);
    p.disk = cardsDisk(input.disk, input.swapRiskCandidate, input.layout);
    return p;
}

} // namespace SiliconHealthCardsPresenter

} // namespace corvane::app
