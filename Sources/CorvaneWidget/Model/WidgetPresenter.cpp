#include "CorvaneWidget/Model/WidgetPresenter.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "CorvaneCore/Foundation/CorvaneModule.hpp"
#include "CorvaneCore/Foundation/PlatformTerms.hpp"
#include "CorvaneCore/MenuSupport/MenuAlerts.hpp"
#include "CorvaneCore/Monitoring/DiskHealthReport.hpp"
#include "CorvaneWidget/Model/WidgetBrandBolt.hpp"

namespace corvane::widget {
namespace {

constexpr double kBoltWidth = 15;
constexpr double kBoltHeight = 22;

std::string memoryPressureLine(WidgetMemoryPressureLevel level) {
    switch (level) {
    case WidgetMemoryPressureLevel::normal: return "Memory pressure normal";
    case WidgetMemoryPressureLevel::elevated: return "Memory pressure elevated";
    case WidgetMemoryPressureLevel::critical: return "Memory pressure critical";
    }
    return "Memory pressure normal";
}

std::string emptyStateMessage(WidgetSnapshotReadState state) {
    switch (state) {
    case WidgetSnapshotReadState::stale: return "Data is out of date.\nOpen Corvane to refresh.";
    case WidgetSnapshotReadState::missing: return "No status yet.\nOpen Corvane to run a scan.";
    case WidgetSnapshotReadState::unreadable: return "Status unavailable.\nOpen Corvane to refresh.";
    case WidgetSnapshotReadState::fresh: return {};
    }
    return {};
}

WidgetColors widgetColors(ColorScheme scheme) {
    return {WidgetTheme::canvas(scheme),       WidgetTheme::brand(scheme),       WidgetTheme::inkPrimary(scheme),
            WidgetTheme::inkSecondary(scheme), WidgetTheme::inkTertiary(scheme), WidgetTheme::track(scheme)};
}

} // namespace

namespace CorvaneWidgetLinks {

std::string dashboard() { return std::string(modulePrefix) + std::string(toString(CorvaneModule::dashboard)); }

std::optional<std::string> module(std::string_view id) {
    if (!parseCorvaneModule(id)) return std::nullopt;
    return std::string(modulePrefix) + std::string(id);
}

} // namespace CorvaneWidgetLinks

WidgetPresenter::WidgetPresenter(std::string localeIdentifier, std::string timeZoneIdentifier, HomeLayoutKind layout)
    : formatters_(localeIdentifier, FormattingEnvironment{localeIdentifier, std::move(timeZoneIdentifier)}),
      layout_(layout) {}

ui::Size WidgetPresenter::familySize(WidgetFamily family) {
    return family == WidgetFamily::medium ? ui::Size{364, 170} : ui::Size{170, 170};
}

std::string WidgetPresenter::footerText(const WidgetSnapshot& snapshot, Date now) const {
    // A run on another day names its day: "Next run 7:00 AM" for one three days away read as today.
    if (snapshot.nextScheduledRunAt) return "Next run " + formatters_.timeWithDay(*snapshot.nextScheduledRunAt, now);
    return memoryPressureLine(snapshot.memoryPressureLevel);
}

std::string WidgetPresenter::footerSymbol(const WidgetSnapshot& snapshot) {
    return snapshot.nextScheduledRunAt ? "calendar" : "memorychip";
}

HealthRingPresentation WidgetPresenter::healthRing(std::optional<std::int64_t> score, double size, double lineWidth,
                                                   ColorScheme scheme, HomeLayoutKind layout) {
    HealthRingPresentation ring;
    ring.size = size;
    ring.lineWidth = lineWidth;
    ring.frame = size + lineWidth;
    ring.fontSize = size * 0.32;
    ring.track = WidgetTheme::track(scheme);
    ring.accessibilityLabel = std::string(PlatformTerms(layout)[PlatformTerm::macAtSentenceStart]) + " health";
    if (!score) {
        // No score until the app has one: the track alone, a dash where the number goes.
        ring.scoreText = "\u2013";
        ring.tone = ring.track;
        ring.text = WidgetTheme::inkTertiary(scheme);
        ring.accessibilityValue = "Not scanned";
        return ring;
    }
    ring.score = *score;
    ring.scoreText = std::to_string(*score);
    ring.progress = std::clamp(static_cast<double>(*score) / 100.0, 0.0, 1.0);
    ring.showsArc = ring.progress > 0;
    ring.tone = WidgetTheme::healthTone(*score, scheme);
    ring.text = WidgetTheme::inkPrimary(scheme);
    ring.accessibilityValue = ring.scoreText + " out of 100";
    return ring;
}

StorageFreeBarPresentation WidgetPresenter::storageFreeBar(std::optional<std::int64_t> freeBytes,
                                                           std::optional<std::int64_t> totalBytes, double width,
                                                           ColorScheme scheme,
                                                           std::optional<std::int64_t> usedBytes) const {
    StorageFreeBarPresentation bar;
    bar.width = width;
    bar.track = WidgetTheme::track(scheme);
    bar.fill = WidgetTheme::brand(scheme);
    bar.captionColor = WidgetTheme::inkTertiary(scheme);
    bar.accessibilityLabel = "Storage free";
    bar.caption = freeBytes ? formatters_.fileSize(*freeBytes) + " free" : "Storage unavailable";
    if (freeBytes && totalBytes && *totalBytes > 0) {
        // The fill is the used share, as the app's disk bar fills it, toned as that bar is; the
        // caption keeps naming what is free.
        const auto capacity = usedBytes ? DiskCapacitySnapshot::make(*totalBytes, *totalBytes - std::max<std::int64_t>(*usedBytes, 0), *freeBytes)
                                        : DiskCapacitySnapshot::make(*totalBytes, *freeBytes);
        const double fraction = static_cast<double>(capacity.usedPercent) / 100.0;
        bar.showsFill = true;
        bar.fillWidth = fraction == 0 ? 0 : std::max(3.0, width * fraction);
        bar.fill = capacity.usedPercent >= 90   ? WidgetTheme::danger(scheme)
                   : capacity.usedPercent >= 75 ? WidgetTheme::energy(scheme)
                                                : WidgetTheme::brand(scheme);
        bar.accessibilityValue = std::to_string(capacity.usedPercent) + " percent used, " +
                                 formatters_.fileSize(capacity.availableBytes) + " available";
    }
    return bar;
}

StorageFreeBarPresentation WidgetPresenter::storageBar(const CorvaneWidgetEntry& entry, double width,
                                                       ColorScheme scheme) const {
    if (const auto& live = entry.storage) {
        // The Monitor's figure: available to the user; used is the total less every free block.
        const auto capacity = DiskCapacitySnapshot::make(live->totalBytes, live->freeBytes, live->availableBytes);
        auto bar = storageFreeBar(capacity.availableBytes, live->totalBytes, width, scheme, capacity.usedBytes);
        // A home on a volume of its own: the figure is that volume's, named as the popover and the
        // Monitor name it.
        if (!live->mountPath.empty() && live->mountPath != "/") {
            const std::string on = " on " + menuVolumeLabel(live->mountPath);
            bar.caption += on;
            if (!bar.accessibilityValue.empty()) bar.accessibilityValue += on;
        }
        return bar;
    }
    const WidgetSnapshot& snapshot = *entry.read.snapshot;
    auto bar = storageFreeBar(snapshot.storageFreeBytes, snapshot.storageTotalBytes, width, scheme,
                              snapshot.storageUsedBytes);
    if (snapshot.storageFreeBytes) {
        // A figure from the app's last snapshot says when it was true.
        const std::string asOf = " as of " + formatters_.timeWithDay(snapshot.generatedAt, entry.date);
        bar.caption += asOf;
        if (!bar.accessibilityValue.empty()) bar.accessibilityValue += asOf;
    }
    return bar;
}

WidgetEmptyState WidgetPresenter::emptyState(WidgetSnapshotReadState state) {
    WidgetEmptyState empty;
    const bool stale = state == WidgetSnapshotReadState::stale;
    empty.showsBolt = !stale;
    if (stale) {
        empty.symbol = "clock.arrow.circlepath";
    } else {
        empty.bolt = WidgetBrandBolt::path({0, 0, kBoltWidth, kBoltHeight});
    }
    empty.title = stale ? "Open Corvane to refresh" : "Open Corvane";
    empty.message = emptyStateMessage(state);
    empty.accessibilityLabel = empty.message;
    std::replace(empty.accessibilityLabel.begin(), empty.accessibilityLabel.end(), '\n', ' ');
    empty.link = CorvaneWidgetLinks::dashboard();
    return empty;
}

WidgetPresentation WidgetPresenter::present(const CorvaneWidgetEntry& entry, WidgetFamily family,
                                            ColorScheme scheme) const {
    WidgetPresentation presentation;
    presentation.family = family;
    presentation.scheme = scheme;
    presentation.size = familySize(family);
    presentation.colors = widgetColors(scheme);
    if (!entry.read.isRenderable()) {
        presentation.empty = emptyState(entry.read.state);
        return presentation;
    }

    const WidgetSnapshot& snapshot = *entry.read.snapshot;
    const bool medium = family == WidgetFamily::medium;
    WidgetDataLayout data;
    data.ring = medium ? healthRing(snapshot.healthScore, 74, 6, scheme, layout_)
                       : healthRing(snapshot.healthScore, 56, 5, scheme, layout_);
    data.reclaimedText = formatters_.fileSize(snapshot.reclaimedSpaceBytes);
    data.reclaimedFontSize = medium ? 19 : 17;
    data.reclaimedLabel = "reclaimed";
    data.bar = storageBar(entry, medium ? mediumLeftColumnWidth : smallContentWidth, scheme);
    data.footerText = footerText(snapshot, entry.date);
    if (!medium) {
        data.link = CorvaneWidgetLinks::dashboard();
    } else {
        data.modulesHeader = "Top modules";
        data.footerSymbol = footerSymbol(snapshot);
        if (snapshot.moduleStatuses.empty()) data.modulesEmptyText = "Run a scan to see module status.";
        const std::size_t count = std::min(snapshot.moduleStatuses.size(), mediumRowLimit);
        for (std::size_t i = 0; i < count; ++i) {
            const auto& status = snapshot.moduleStatuses[i];
            data.rows.push_back({status.id, status.title, status.detail.value_or(""), CorvaneWidgetLinks::module(status.id)});
        }
    }
    presentation.data = std::move(data);
    return presentation;
}

} // namespace corvane::widget
