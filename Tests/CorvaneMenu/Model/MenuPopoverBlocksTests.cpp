#include "CorvaneMenu/Model/MenuPopoverBlocks.hpp"
#include "CorvaneMenu/Model/MenuMonitorMetrics.hpp"

#include <vector>

#include <gtest/gtest.h>

#include "Support/ScopedEnvironment.hpp"

namespace corvane::menu {
namespace {

using MenuPopoverBlocks::kMonitorRowGraphSize;

std::vector<MonitorSample> blocksSeries(const std::vector<double>& values) {
    std::vector<MonitorSample> samples;
    for (std::size_t i = 0; i < values.size(); ++i) {
        samples.push_back({dateFromUnixSeconds(1'800'000'000 + static_cast<long long>(i)), values[i]});
    }
    return samples;
}

TEST(MenuSectionLabel, BadgeOnlyFromOne) {
    struct Case { std::int64_t count; std::optional<std::string> badge; const char* spoken; };
    const std::vector<Case> cases{
        {0, std::nullopt, "Alerts"}, {-1, std::nullopt, "Alerts"}, {1, "1", "Alerts, 1"}, {3, "3", "Alerts, 3"}};
    for (const auto& c : cases) {
        const auto label = MenuPopoverBlocks::sectionLabel("Alerts", c.count);
        EXPECT_EQ(label.text, "ALERTS");
        EXPECT_EQ(label.badge, c.badge) << c.count;
        EXPECT_EQ(label.accessibilityLabel, c.spoken) << c.count;
    }
}

TEST(MenuHealthPill, StatusStyles) {
    struct Case { MenuHealthStatus status; const char* symbol; const char* tint; const char* fill; const char* spoken; };
    const std::vector<Case> cases{
        {MenuHealthStatus::healthy, "checkmark.circle.fill", "brand", "brandSoft", "Status: Healthy"},
        {MenuHealthStatus::attention, "exclamationmark.triangle.fill", "warning", "energySoft", "Status: Needs Attention"},
        {MenuHealthStatus::critical, "exclamationmark.octagon.fill", "danger", "dangerSoft", "Status: Critical"},
    };
    for (const auto& c : cases) {
        const auto pill = MenuPopoverBlocks::healthPill(c.status);
        EXPECT_EQ(pill.symbol, c.symbol);
        EXPECT_EQ(pill.tint, (ColorRef{ColorGroup::palette, c.tint}));
        EXPECT_EQ(pill.softFill, (ColorRef{ColorGroup::palette, c.fill}));
        EXPECT_EQ(pill.accessibilityLabel, c.spoken);
    }
}

TEST(MenuGraph, PlaceholderOrLineAreaAndMarker) {
    const auto single = MenuPopoverBlocks::graph(MonitorMetricKind::cpuLoadPercent, blocksSeries({40}),
                                                 kMonitorRowGraphSize, kMenuBrand);
    // The sparkline spans its row's text column (248 of the popover's 340 points), not half of it.
    EXPECT_EQ(kMonitorRowGraphSize.width, 248);
    EXPECT_EQ(single.placeholder, (MenuGraphBar{62, 15.5, 124, 3, 1.5}));
    EXPECT_TRUE(single.line.points.empty());
    EXPECT_FALSE(single.marker);
    EXPECT_EQ(single.baselineY, 33.5);
    EXPECT_EQ(single.accessibilityLabel, "CPU load sparkline");
    EXPECT_EQ(single.accessibilityValue, "40 percent, steady over 1 samples");

    const auto none = MenuPopoverBlocks::graph(MonitorMetricKind::memoryUsedBytes, {}, kMonitorRowGraphSize, kMenuBrand);
    EXPECT_TRUE(none.placeholder);
    EXPECT_EQ(none.accessibilityValue, "Collecting first samples");

    // Percent metrics use the fixed ceiling 100: 50 % lies halfway.
    const auto half = MenuPopoverBlocks::graph(MonitorMetricKind::batteryPercent, blocksSeries({50, 50}),
                                               kMonitorRowGraphSize, kMenuBrand);
    EXPECT_FALSE(half.placeholder);
    EXPECT_EQ(half.line.points, (std::vector<MonitorGraphPoint>{{0, 17}, {248, 17}}));
    EXPECT_TRUE(half.area.closed);
    EXPECT_EQ(half.area.points.size(), 4U);
    EXPECT_EQ(half.marker, (MonitorGraphPoint{248, 17}));
    // Byte metrics scale to their largest sample.
    const auto bytes = MenuPopoverBlocks::graph(MonitorMetricKind::memoryUsedBytes, blocksSeries({50, 50}),
                                                kMonitorRowGraphSize, kMenuBrand);
    EXPECT_NEAR(bytes.marker->y, 34 - 34 / 1.15, 1e-9);
}

TEST(MenuMonitorMetrics, KindsMetricsAndAccents) {
    using M = MonitorMetricKind;
    struct Case { MenuMonitorKind kind; std::optional<M> metric; const char* symbol; const char* accent; };
    const std::vector<Case> cases{
        {MenuMonitorKind::storage, M::storageFreeBytes, "externaldrive.fill", "sky"},
        {MenuMonitorKind::memory, M::memoryUsedBytes, "memorychip.fill", "brand"},
        {MenuMonitorKind::swapHealth, M::swapUsedBytes, "arrow.left.arrow.right.circle.fill", "violet"},
        {MenuMonitorKind::cpu, M::cpuLoadPercent, "cpu.fill", "brand"},
        {MenuMonitorKind::battery, M::batteryPercent, "battery.75percent", "mint"},
        {MenuMonitorKind::network, M::networkReceiveBytesPerSecond, "network", "sky"},
        {MenuMonitorKind::devices, std::nullopt, "cable.connector", nullptr},
        {MenuMonitorKind::protection, std::nullopt, "shield.lefthalf.filled", nullptr},
        {MenuMonitorKind::recommendations, std::nullopt, "lightbulb.fill", nullptr},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(menuMonitorMetric(c.kind), c.metric) << toString(c.kind);
        EXPECT_EQ(menuMonitorSymbol(c.kind), c.symbol);
        if (c.metric) {
            EXPECT_EQ(MenuPopoverBlocks::defaultAccent(*c.metric), (ColorRef{ColorGroup::palette, c.accent}));
        }
    }
    EXPECT_EQ(MenuPopoverBlocks::defaultAccent(M::memoryPressurePercent), kMenuBrand);
    EXPECT_EQ(MenuPopoverBlocks::defaultAccent(M::networkSendBytesPerSecond), (ColorRef{ColorGroup::palette, "mint"}));
}

TEST(MenuMonitorRow, KindsSeveritiesAndSpokenTrend) {
    testing::ScopedEnvironment environment;
    environment.set("LC_ALL", "en_US.UTF-8");
    const auto cpu = [](std::optional<MenuAlertSeverity> severity) {
        return MenuMonitorCard::make(MenuMonitorKind::cpu, "CPU", "20%", "4 cores", severity);
    };
    const auto series = blocksSeries({10, 10, 10, 20, 20, 20});

    const auto plain = MenuPopoverBlocks::monitorRow(cpu(std::nullopt), series);
    EXPECT_EQ(plain.symbol, "cpu.fill");
    EXPECT_EQ(plain.tint, kMenuBrand);
    EXPECT_EQ(plain.valueColor, (ColorRef{ColorGroup::ink, "primary"}));
    EXPECT_EQ(plain.graph->accent, MenuPopoverBlocks::defaultAccent(MonitorMetricKind::cpuLoadPercent));
    EXPECT_EQ(plain.accessibilityText, "CPU: 20%. 4 cores. Trend rising, latest 20 percent over 6 samples.");

    const auto info = MenuPopoverBlocks::monitorRow(cpu(MenuAlertSeverity::info), series);
    EXPECT_EQ(info.valueColor, kMenuBrand);
    EXPECT_EQ(info.graph->accent, kMenuBrand);
    const auto critical = MenuPopoverBlocks::monitorRow(cpu(MenuAlertSeverity::critical), {});
    EXPECT_EQ(critical.tint, (ColorRef{ColorGroup::palette, "danger"}));
    EXPECT_EQ(critical.valueColor, critical.tint);
    EXPECT_EQ(critical.graph->accent, critical.tint);
    EXPECT_EQ(critical.accessibilityText, "CPU: 20%. 4 cores. Sparkline collecting first samples.");

    // The default accent differs from the brand where the metric has its own colour.
    const auto swap = MenuPopoverBlocks::monitorRow(
        MenuMonitorCard::make(MenuMonitorKind::swapHealth, "Swap", "2 GB", "Low", std::nullopt), {});
    EXPECT_EQ(swap.graph->accent, (ColorRef{ColorGroup::palette, "violet"}));

    const auto devices = MenuPopoverBlocks::monitorRow(
        MenuMonitorCard::make(MenuMonitorKind::devices, "Devices", "3", "2 USB, 1 Bluetooth", std::nullopt), series);
    EXPECT_EQ(devices.symbol, "cable.connector");
    EXPECT_FALSE(devices.graph);
    EXPECT_EQ(devices.accessibilityText, "Devices: 3. 2 USB, 1 Bluetooth");
}

// The memory and swap headlines read what the sparklines and the app's monitor read, in binary
// units; the storage row's spoken latest value is the same decimal figure as its headline.
TEST(MenuMonitorRow, HeadlinesSayWhatTheyShowInOneUnitPerFact) {
    testing::ScopedEnvironment environment;
    environment.set("LC_ALL", "en_US.UTF-8");
    const auto memoryCard = MenuMonitorCard::make(MenuMonitorKind::memory, "Memory", "25.27 GB", "Thermal unknown, uptime 2h",
                                                  std::nullopt);
    const auto swapCard = MenuMonitorCard::make(MenuMonitorKind::swapHealth, "Swap", "Not scanned",
                                                "Run Silicon Health to baseline swap writes.", std::nullopt);
    const auto storageCard = MenuMonitorCard::make(MenuMonitorKind::storage, "Storage", "70.89 GB available",
                                                   "270.55 GB total on /", std::nullopt);
    const std::int64_t installed = 27'133'000'000;  // 25.27 GiB
    const struct {
        const char* name;
        MenuMonitorCard card;
        std::vector<double> samples;
        std::optional<std::int64_t> installed;
        const char* value;
        const char* spoken;
    } cases[] = {
        {"memory used of installed", memoryCard, {731'163'853}, installed, "697.3 MiB used of 25.27 GiB",
         "Memory: 697.3 MiB used of 25.27 GiB. Thermal unknown, uptime 2h. Trend steady, latest 697.3 MiB over 1 samples."},
        {"memory before a sample", memoryCard, {}, installed, "25.27 GiB installed",
         "Memory: 25.27 GiB installed. Thermal unknown, uptime 2h. Sparkline collecting first samples."},
        {"memory without a reading", memoryCard, {731'163'853}, std::nullopt, "25.27 GB", nullptr},
        {"swap from the readings", swapCard, {0, 536'870'912}, std::nullopt, "512 MiB swap",
         "Swap: 512 MiB swap. Run Silicon Health to baseline swap writes. Trend steady, latest 512 MiB over 2 samples."},
        {"swap before a sample", swapCard, {}, std::nullopt, "Not scanned", nullptr},
        {"storage", storageCard, {70'890'000'000}, installed, "70.89 GB available",
         "Storage: 70.89 GB available. 270.55 GB total on /. Trend steady, latest 70.89 GB over 1 samples."},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const auto shown = MenuPopoverBlocks::monitorRow(row.card, blocksSeries(row.samples), row.installed);
        EXPECT_EQ(shown.value, row.value);
        if (row.spoken) {
            EXPECT_EQ(shown.accessibilityText, row.spoken);
        }
    }
}

TEST(MenuAlertRow, ActionMakesItAButton) {
    const auto withAction = MenuPopoverBlocks::alertRow(MenuAlertItem::make(
        MenuAlertKind::malwareDetection, "Threat found", "Review it.", MenuQuickAction::reviewMalware,
        MenuAlertSeverity::critical));
    EXPECT_EQ(withAction.symbol, "exclamationmark.octagon.fill");
    EXPECT_EQ(withAction.softFill, (ColorRef{ColorGroup::palette, "dangerSoft"}));
    EXPECT_EQ(withAction.action, MenuQuickAction::reviewMalware);
    EXPECT_EQ(withAction.accessibilityLabel, "Threat found. Review it.");
    EXPECT_EQ(withAction.accessibilityHint, "Opens the related review in Corvane");

    const auto plain = MenuPopoverBlocks::alertRow(MenuAlertItem::make(
        MenuAlertKind::thermalPressure, "Warm", "Let it cool.", std::nullopt, MenuAlertSeverity::info));
    EXPECT_EQ(plain.symbol, "info.circle.fill");
    EXPECT_EQ(plain.tint, kMenuBrand);
    EXPECT_FALSE(plain.action);
    EXPECT_EQ(plain.accessibilityHint, "");
}

TEST(MenuScheduleRow, TextsForEachSummary) {
    const FormattingEnvironment utc{"", "UTC"};
    const Date next = dateFromUnixSeconds(1'800'003'600);  // 2027-01-15 09:00 UTC
    const std::string date = LocaleFormatters("en_US_POSIX", utc).date(next);
    struct Case {
        MenuScheduleSummary summary;
        std::string value;
        std::string detail;
        std::string spoken;
        bool due;
    };
    const std::vector<Case> cases{
        {{std::nullopt, 0, true}, "Off", "No maintenance scheduled. Enable schedules in Settings.",
         "Scheduled maintenance, nothing scheduled, runs in app", false},
        {{std::nullopt, -1, false}, "Off", "No maintenance reminders. Enable schedules in Settings.",
         "Scheduled maintenance, nothing scheduled, reminders only", false},
        {{next, 2, false}, "2 due now", "Open Corvane to run due tasks \u2014 a reminder is sent instead.",
         "Scheduled maintenance, 2 due now, next run " + date + ", reminders only", true},
        {{std::nullopt, 1, true}, "1 due now", "Due tasks run the next time Corvane is open.",
         "Scheduled maintenance, 1 due now, nothing scheduled, runs in app", true},
        {{next, 0, true}, date, "Next scheduled run " + date + ".",
         "Scheduled maintenance, next run " + date + ", runs in app", false},
        {{next, 0, false}, date, "Next reminder " + date + ".",
         "Scheduled maintenance, next run " + date + ", reminders only", false},
    };
    for (const auto& c : cases) {
        const auto row = MenuPopoverBlocks::scheduleRow(c.summary, utc);
        EXPECT_EQ(row.value, c.value);
        EXPECT_EQ(row.detail, c.detail);
        EXPECT_EQ(row.accessibilityText, c.spoken);
        EXPECT_EQ(row.symbol, c.due ? "alarm.fill" : "calendar");
        EXPECT_EQ(row.valueColor, (c.due ? ColorRef{ColorGroup::palette, "warning"} : ColorRef{ColorGroup::ink, "primary"}));
    }
}

TEST(MenuScheduleRow, DateIgnoresTheUsersLocale) {
    const FormattingEnvironment utc{"", "UTC"};
    const MenuScheduleSummary summary{dateFromUnixSeconds(1'800'003'600), 0, true};
    testing::ScopedEnvironment environment;
    environment.set("LC_ALL", nullptr);
    environment.set("LC_TIME", nullptr);
    environment.set("LANG", "de_DE.UTF-8");
    const std::string german = MenuPopoverBlocks::scheduleRow(summary, utc).value;
    environment.set("LANG", "C");
    EXPECT_EQ(MenuPopoverBlocks::scheduleRow(summary, utc).value, german);
    EXPECT_EQ(german.substr(0, 12), "Jan 15, 2027");
}

} // namespace
} // namespace corvane::menu
