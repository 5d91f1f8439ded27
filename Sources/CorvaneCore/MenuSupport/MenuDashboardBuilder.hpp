#pragma once

// Builds the popover's model at each refresh, from one system snapshot, the scan report the agent
// keeps, the settings, the resource decision, the alerts, the hung applications, the activity log
// (newest first), the network throughput rates and the edition. Stateless and never fails.
//
//   decision      the one given, else the default resource policy's verdict on settings + snapshot
//   alerts        the ones given, else the alert policy's over the same inputs
//   score         the health scorer's score of the report; absent without a report
//   cards         none while the menu monitor is off; else one per monitor the decision keeps
//                 running (not the settings' set), in display order; storage only with a reading
//   activity      the messages of the first five events that record something done (a scan, an
//                 action, an incident, a change of settings; not a recommendation shown or
//                 dismissed), in the given order
//
// The cards' texts are fixed English sentences around the figures; disk amounts go through one
// byte-text function (the locale's file-size text unless a test pins another), memory is in
// binary units (formatBinaryByteCount) as everywhere memory is shown, integers are plain decimal
// without grouping.

#include <optional>
#include <vector>

#include "CorvaneCore/Foundation/ActivityEvent.hpp"
#include "CorvaneCore/MenuSupport/MenuDashboardModel.hpp"
#include "CorvaneCore/MenuSupport/MenuDashboardRules.hpp"
#include "CorvaneCore/Monitoring/NetworkThroughputHistory.hpp"

namespace corvane {

struct MenuDashboardBuilder {
    using ByteText = MenuAlertPolicy::ByteText;

    static constexpr std::size_t recentActivityLimit = 5;

    static MenuDashboardModel build(const SystemSnapshot& snapshot, const std::optional<ScanReport>& report,
                                    const CorvaneSettings& settings,
                                    const std::optional<MenuMonitorResourceDecision>& resourceDecision,
                                    const std::optional<std::vector<MenuAlertItem>>& alerts,
                                    const std::vector<HungAppRecord>& hungApps,
                                    const std::vector<ActivityEvent>& recentActivity,
                                    const std::vector<NetworkThroughputRate>& networkRates,
                                    const CorvaneDistributionPolicy& policy, ByteText bytes = nullptr,
                                    HomeLayoutKind layout = HomeLayoutKind::macOS);

    // One monitor's card; only the storage monitor without a storage reading has none.
    //   storage          "<available> available" / "<total> total on <volume>"
    //   memory           "<physical, binary units>" / "Thermal <state>, uptime <1h|59m>"
    //   swapHealth       from the first silicon-health swap-risk finding, else "Not scanned"
    //   cpu              "<n> cores" / "Thermal <state>"
    //   battery          "<n>%" or "Unknown" / "charging|not charging|state unknown, <source>"
    //   network          the first active interface and its rates, never a severity
    //   devices          "<n> connected" / "<e> external, <b> Bluetooth, <u> USB, <t> Thunderbolt"
    //   under the freedesktop layout the memory, cpu, battery, network and devices details are
    //   sentences: "Temperature is raised. Up for 2h.", "Not charging. On battery power.", "Wired or
    //   Wi-Fi at 192.168.1.20. Down 1 KB/s, up 2 KB/s.", "1 external drive and 2 USB devices are
    //   connected." (only the kinds present, "Nothing is connected." for none), and the swap
    //   card's "Swap writes are moderate. Recent rate 1 GB/hr, 24 GB/day projected." (or, without
    //   a rate, "Nothing was written to swap recently." after a measured window, else "The write
    //   rate needs a second scan.")
    //   protection       "<n> threats" / "DB <version>, real-time <availability>, background on|off";
    //                    under the freedesktop layout each state a sentence ("Signatures <version>.
    //                    Real-time watch is off in Settings. Background scans are off.");
    //                    in the store edition the "Privacy" card, never a severity
    //   recommendations  "Available" / "Open Corvane for ranked recommendations.", never a severity
    static std::optional<MenuMonitorCard> card(MenuMonitorKind monitor, const SystemSnapshot& snapshot,
                                               const std::optional<ScanReport>& report,
                                               const std::vector<MenuAlertItem>& alerts,
                                               const std::vector<NetworkThroughputRate>& networkRates,
                                               const CorvaneDistributionPolicy& policy, ByteText bytes = nullptr,
                                               HomeLayoutKind layout = HomeLayoutKind::macOS);
};

} // namespace corvane
