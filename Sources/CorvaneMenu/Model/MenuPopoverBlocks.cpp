#include "CorvaneMenu/Model/MenuPopoverBlocks.hpp"

#include <algorithm>

#include "CorvaneCore/Foundation/AsciiText.hpp"
#include "CorvaneCore/Monitoring/SaturatingConversion.hpp"
#include "CorvaneCore/Scan/HealthBand.hpp"
#include "CorvaneMenu/Model/MenuMonitorMetrics.hpp"

namespace corvane::menu {

namespace {

constexpr ColorRef kBlocksWarning{ColorGroup::palette, "warning"};
constexpr ColorRef kBlocksDanger{ColorGroup::palette, "danger"};
constexpr ColorRef kBlocksPrimaryInk{ColorGroup::ink, "primary"};

struct BlocksSeverityStyle {
    ColorRef tint;
    ColorRef softFill;
    std::string_view symbol;
};

BlocksSeverityStyle blocksStyle(MenuAlertSeverity severity) {
    switch (severity) {
    case MenuAlertSeverity::info: return {kMenuBrand, {ColorGroup::palette, "brandSoft"}, "info.circle.fill"};
    case MenuAlertSeverity::warning:
        return {kBlocksWarning, {ColorGroup::palette, "energySoft"}, "exclamationmark.triangle.fill"};
    case MenuAlertSeverity::critical:
        return {kBlocksDanger, {ColorGroup::palette, "dangerSoft"}, "exclamationmark.octagon.fill"};
    }
    return {kMenuBrand, {ColorGroup::palette, "brandSoft"}, "info.circle.fill"};
}

// The tint of a monitor row: info and no severity both keep the brand colour.
ColorRef blocksMonitorTint(const std::optional<MenuAlertSeverity>& severity) {
    if (!severity) return kMenuBrand;
    return blocksStyle(*severity).tint;
}

} // namespace

namespace MenuPopoverBlocks {

MenuHealthPill healthPill(MenuHealthStatus status, std::optional<std::int64_t> healthScore) {
    MenuHealthPill pill;
    pill.text = std::string(healthScore ? title(healthBand(*healthScore)) : title(status));
    pill.accessibilityLabel = "Status: " + pill.text;
    switch (status) {
    case MenuHealthStatus::healthy:
        pill.symbol = "checkmark.circle.fill";
        pill.tint = kMenuBrand;
        pill.softFill = {ColorGroup::palette, "brandSoft"};
        break;
    case MenuHealthStatus::attention:
        pill.symbol = "exclamationmark.triangle.fill";
        pill.tint = kBlocksWarning;
        pill.softFill = {ColorGroup::palette, "energySoft"};
        break;
    case MenuHealthStatus::critical:
        pill.symbol = "exclamationmark.octagon.fill";
        pill.tint = kBlocksDanger;
        pill.softFill = {ColorGroup::palette, "dangerSoft"};
        break;
    }
    return pill;
}

MenuSectionLabel sectionLabel(const std::string& text, std::int64_t count) {
    MenuSectionLabel label;
    label.text = asciiUppercased(text);
    label.accessibilityLabel = text;
    if (count >= 1) {
        label.badge = std::to_string(count);
        label.accessibilityLabel += ", " + *label.badge;
    }
    return label;
}

ColorRef defaultAccent(MonitorMetricKind metric) {
    switch (metric) {
    case MonitorMetricKind::swapUsedBytes: return {ColorGroup::palette, "violet"};
    case MonitorMetricKind::networkReceiveBytesPerSecond:
    case MonitorMetricKind::storageFreeBytes: return {ColorGroup::palette, "sky"};
    case MonitorMetricKind::networkSendBytesPerSecond:
    case MonitorMetricKind::batteryPercent: return {ColorGroup::palette, "mint"};
    case MonitorMetricKind::cpuLoadPercent:
    case MonitorMetricKind::memoryUsedBytes:
    case MonitorMetricKind::memoryPressurePercent: return kMenuBrand;
    }
    return kMenuBrand;
}

MenuGraph graph(MonitorMetricKind metric, const std::vector<MonitorSample>& samples, MonitorGraphSize size,
                ColorRef accent) {
    MenuGraph graph;
    graph.metric = metric;
    graph.size = size;
    graph.accent = accent;
    graph.baselineY = size.height - 0.5;
    graph.accessibilityLabel = std::string(title(metric)) + " sparkline";
    graph.accessibilityValue = MonitorGraphFormat::accessibilitySummary(samples, metric);

    const std::optional<double> fixedMax =
        graphScale(metric) == MonitorGraphScale::percent ? std::optional<double>(100) : std::nullopt;
    const auto points = MonitorGraphPoints::points(samples, size, fixedMax);
    if (points.size() < 2) {
        graph.placeholder = MenuGraphBar{0.25 * size.width, 0.5 * size.height - 1.5, 0.5 * size.width, 3, 1.5};
        return graph;
    }
    graph.line = MonitorGraphPoints::linePath(points);
    graph.area = MonitorGraphPoints::areaPath(points, size.height);
    graph.marker = points.back();
    return graph;
}

MenuMonitorRow monitorRow(const MenuMonitorCard& card, const std::vector<MonitorSample>& samples,
                          std::optional<std::int64_t> installedMemoryBytes) {
    MenuMonitorRow row;
    row.id = std::string(toString(card.id));
    row.symbol = std::string(menuMonitorSymbol(card.kind));
    row.tint = blocksMonitorTint(card.severity);
    row.title = card.title;
    row.value = card.value;
    const auto latest = samples.empty() ? std::nullopt : std::optional<std::int64_t>(saturatedInt64(samples.back().value));
    const auto binary = [](std::int64_t bytes) { return formatBinaryByteCount(std::max<std::int64_t>(bytes, 0)); };
    if (card.kind == MenuMonitorKind::memory && installedMemoryBytes && *installedMemoryBytes > 0) {
        row.value = latest ? binary(*latest) + " used of " + binary(*installedMemoryBytes)
                           : binary(*installedMemoryBytes) + " installed";
    } else if (card.kind == MenuMonitorKind::swapHealth && latest) {
        row.value = binary(*latest) + " swap";
    }
    row.valueColor = card.severity ? row.tint : kBlocksPrimaryInk;
    row.detail = card.detail;
    row.accessibilityText = card.title + ": " + row.value + ". " + card.detail;

    const auto metric = menuMonitorMetric(card.kind);
    if (!metric) return row;
    row.graph = graph(*metric, samples, kMonitorRowGraphSize, card.severity ? row.tint : defaultAccent(*metric));
    // A detail that is already a sentence ends it; a bare phrase is ended here.
    row.accessibilityText += row.accessibilityText.ends_with('.') ? " " : ". ";
    if (samples.empty()) {
        row.accessibilityText += "Sparkline collecting first samples.";
    } else {
        row.accessibilityText += "Trend " + std::string(toString(MonitorGraphTrends::evaluate(samples))) + ", latest " +
                                 MonitorGraphFormat::spokenValue(samples.back().value, *metric) + " over " +
                                 std::to_string(samples.size()) + " samples.";
    }
    return row;
}

MenuAlertRow alertRow(const MenuAlertItem& alert) {
    const BlocksSeverityStyle style = blocksStyle(alert.severity);
    MenuAlertRow row;
    row.id = alert.id;
    row.symbol = std::string(style.symbol);
    row.tint = style.tint;
    row.softFill = style.softFill;
    row.title = alert.title;
    row.detail = alert.detail;
    row.action = alert.action;
    row.accessibilityLabel = alert.title + ". " + alert.detail;
    if (alert.action) row.accessibilityHint = "Opens the related review in Corvane";
    return row;
}

MenuScheduleRow scheduleRow(const MenuScheduleSummary& summary, const FormattingEnvironment& formatting) {
    // A fixed locale, so the date reads the same whatever the user's language or region.
    const LocaleFormatters formatters("en_US_POSIX", formatting);
    const std::optional<std::string> date =
        summary.nextRunAt ? std::optional<std::string>(formatters.date(*summary.nextRunAt)) : std::nullopt;
    const bool due = summary.dueCount > 0;
    const std::string dueText = std::to_string(summary.dueCount) + " due now";

    MenuScheduleRow row;
    row.title = "Schedule";
    row.symbol = due ? "alarm.fill" : "calendar";
    row.symbolColor = due ? kBlocksWarning : kMenuBrand;
    row.valueColor = due ? kBlocksWarning : kBlocksPrimaryInk;
    row.value = due ? dueText : date.value_or("Off");

    if (due) {
        row.detail = summary.executesInApp ? "Due tasks run the next time Corvane is open."
                                           : "Open Corvane to run due tasks \u2014 a reminder is sent instead.";
    } else if (!date) {
        row.detail = summary.executesInApp ? "No maintenance scheduled. Enable schedules in Settings."
                                           : "No maintenance reminders. Enable schedules in Settings.";
    } else {
        row.detail = (summary.executesInApp ? "Next scheduled run " : "Next reminder ") + *date + ".";
    }

    row.accessibilityText = "Scheduled maintenance";
    if (due) row.accessibilityText += ", " + dueText;
    row.accessibilityText += date ? ", next run " + *date : std::string(", nothing scheduled");
    row.accessibilityText += summary.executesInApp ? ", runs in app" : ", reminders only";
    return row;
}

} // namespace MenuPopoverBlocks

} // namespace corvane::menu
