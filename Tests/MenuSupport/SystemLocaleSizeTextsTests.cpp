// Size texts the agent and the widget show are built where no screen's locale is at hand: each
// must still write its digits in the system locale (LANG here), as the app's screens do, so a
// German desktop reads "1,23 GB" in the tray's popover, its notifications and the widget alike.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "CorvaneCore/MenuSupport/MenuDashboardRules.hpp"
#include "CorvaneCore/MenuSupport/WidgetSnapshotFactory.hpp"
#include "CorvaneCore/Foundation/ScanRecords.hpp"
#include "CorvaneCore/Monitoring/MonitorGraph.hpp"
#include "Support/ScopedEnvironment.hpp"

namespace corvane {
namespace {

std::string widgetModuleRow(std::int64_t bytes) {
    ScanCandidate finding;
    finding.id = "cache";
    finding.module = CorvaneModule::clean;
    finding.kind = CandidateKind::userCache;
    finding.path = "~/.cache/tool";
    finding.sizeBytes = bytes;
    ScanReport report;
    report.candidates.push_back(finding);
    const auto rows = WidgetSnapshotFactory::moduleStatuses(report, 3);
    return rows.empty() ? std::string() : rows.front().detail.value_or("");
}

TEST(SystemLocaleSizeTexts, EverySiteOutsideTheAppWritesTheSystemLocalesDigits) {
    const struct {
        const char* site;
        std::function<std::string()> text;
        const char* german;
        const char* posix;
    } cases[] = {
        {"widget module row", [] { return widgetModuleRow(1'234'567'890); }, "1 finding \u00B7 1,23 GB",
         "1 finding \u00B7 1.23 GB"},
        {"storage free graph value",
         [] { return MonitorGraphFormat::value(310'300'000, MonitorMetricKind::storageFreeBytes); }, "310,3 MB",
         "310.3 MB"},
        {"memory graph value",
         [] { return MonitorGraphFormat::value(1'320'702'444, MonitorMetricKind::memoryUsedBytes); }, "1,23 GiB",
         "1.23 GiB"},
        {"network rate", [] { return MenuDashboardRules::formatRate(1'230'000); }, "1,2 MB/s", "1.2 MB/s"},
    };
    testing::ScopedEnvironment environment;
    environment.set("LC_ALL", nullptr);
    environment.set("LC_NUMERIC", nullptr);
    for (const auto& c : cases) {
        environment.set("LANG", "de_DE.UTF-8");
        EXPECT_EQ(c.text(), c.german) << c.site;
        environment.set("LANG", "C");
        EXPECT_EQ(c.text(), c.posix) << c.site;
    }
}

} // namespace
} // namespace corvane
