// The popover's model: each monitor card's texts and severity, the cards the resource decision
// keeps, the status and title from score and alerts, and the activity lines.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "CorvaneCore/Foundation/LocaleFormatters.hpp"
#include "CorvaneCore/MenuSupport/MenuDashboardBuilder.hpp"

namespace corvane {
namespace {

// Injected into the builder in place of the locale's file-size text, so 500 always reads "500 B"
// whatever the machine's locale. The memory card's amount does not go through it: the tests expect
// "16 GiB" there even with this function passed in.
std::string menuBoardTestBytes(std::int64_t bytes) { return std::to_string(bytes) + " B"; }

// A volume path that cannot be stat'ed, so the storage texts name it as given.
constexpr const char* menuBoardVolume = "/nonexistent-menu-dashboard-volume";

// The baseline that nearly all the tests start from. Each caller gets its own copy and changes one
// or two fields, so a value altered here shifts the expected texts of many cases at once.
SystemSnapshot menuBoardSnapshot() {
    SystemSnapshot snapshot;
    // Capacity is 1000 and the last two numbers differ on purpose-sized steps: the storage card
    // must read "500 B available", so it takes the last one and not the 600.
    snapshot.storage = StorageMetric{menuBoardVolume, 1000, 600, 500};
    // 17'179'869'184 is 16 times 2^30, hence "16 GiB". An uptime of 7260 seconds is two hours and
    // one minute, and the cards show it as "2h", so the odd minute is dropped.
    snapshot.memory = MemoryMetric{17'179'869'184, 8, 7260, "fair"};
    snapshot.battery = BatteryMetric{76, false, "Battery Power"};
    snapshot.protection.signatureDatabaseVersion = "2026.12.1";
    snapshot.protection.realtimeAvailability = RealtimeMonitorAvailability::missingEndpointSecurityEntitlement;
    snapshot.protection.backgroundScanEnabled = true;
    snapshot.protection.lastThreatCount = 2;
    // The inactive loopback stands first, so the network card has to look past it for an active
    // interface. Tests below reach the active one as networkInterfaces[1], so the order of these
    // two entries must stay.
    snapshot.networkInterfaces = {{"lo", "lo", false, "127.0.0.1", "other", {}, {}},
                                  {"wlan0", "Secondary network", true, "192.168.1.20", "ethernet-or-wifi", {}, {}}};
    // Two drives, one Bluetooth device and one of the remaining kind give "4 connected". The last
    // number of a drive is its free space: the derived alerts further down report Backup's 50 B
    // and say nothing of Photos with 90.
    snapshot.connectedDevices = {{ConnectedDeviceKind::externalVolume, "Backup", "", {}, 100, 50},
                                 {ConnectedDeviceKind::externalVolume, "Photos", "", {}, 100, 90},
                                 {ConnectedDeviceKind::bluetooth, "Keyboard", "", 80, {}, {}},
                                 {ConnectedDeviceKind::other, "Hub", "", {}, {}, {}}};
    return snapshot;
}

// Title and detail are fillers, because a card takes only a severity from its alerts. Where a test
// compares whole alerts, both sides hold the same items, so the fillers match too.
MenuAlertItem menuBoardAlert(MenuAlertKind kind, MenuAlertSeverity severity) {
    return MenuAlertItem::make(kind, "t", "d", std::nullopt, severity);
}

// The metadata is taken by value and moved into the candidate, so a caller can hand over a
// temporary map without a copy. Fields not set here keep the defaults of ScanCandidate.
ScanCandidate menuBoardCandidate(CorvaneModule module, CandidateKind kind, Metadata metadata = {}) {
    ScanCandidate candidate;
    candidate.module = module;
    candidate.kind = kind;
    candidate.metadata = std::move(metadata);
    return candidate;
}

// The report comes last here but third in the builder's own call, since few cases need one. No
// layout is passed, so the card comes out in the builder's default form, the terse macOS one. The
// result is empty when the monitor has no card to show.
std::optional<MenuMonitorCard> menuBoardCard(MenuMonitorKind monitor, const SystemSnapshot& snapshot,
                                                 const std::vector<MenuAlertItem>& alerts = {},
                                                 const std::vector<NetworkThroughputRate>& rates = {},
                                                 const CorvaneDistributionPolicy& policy = CorvaneDistributionPolicy(),
                                                 const std::optional<ScanReport>& report = std::nullopt) {
    return MenuDashboardBuilder::card(monitor, snapshot, report, alerts, rates, policy, menuBoardTestBytes);
}

// Reduces the cards to their kinds and keeps their order, so one vector comparison checks both
// which cards are present and how they are sorted.
std::vector<MenuMonitorKind> menuBoardKinds(const std::vector<MenuMonitorCard>& cards) {
    std::vector<MenuMonitorKind> kinds;
    for (const auto& card : cards) kinds.push_back(card.kind);
    return kinds;
}

// Compares whole cards, so a change to any title, value, detail or severity shows up. All the
// monitors see the same alerts, which also proves that an alert colours its own cards and no
// others.
TEST(MenuDashboardCardTest, EveryMonitorOnOneSnapshot) {
    // One thermal alert marks both the memory and the CPU card. Protection gets a warning and a
    // critical alert and must show the critical one. The app-updates alert marks none of the
    // cards, and battery has no alert here, so it stays without a severity.
    const std::vector<MenuAlertItem> alerts = {
        menuBoardAlert(MenuAlertKind::lowStorage, MenuAlertSeverity::warning),
        menuBoardAlert(MenuAlertKind::thermalPressure, MenuAlertSeverity::warning),
        menuBoardAlert(MenuAlertKind::lowBluetoothBattery, MenuAlertSeverity::warning),
        menuBoardAlert(MenuAlertKind::malwareDetection, MenuAlertSeverity::critical),
        menuBoardAlert(MenuAlertKind::protectionUnavailable, MenuAlertSeverity::warning),
        menuBoardAlert(MenuAlertKind::appUpdates, MenuAlertSeverity::info),
    };
    // Both interfaces have a rate, and the card must pick the one belonging to the active wlan0,
    // not the 5 B/s of the loopback. 1500.9 is cut to "1500 B/s", not rounded up to 1501.
    const std::vector<NetworkThroughputRate> rates = {{"lo", "lo", 1, 5, 5, {}}, {"wlan0", "Secondary network", 2, 1500.9, 250, {}}};
    using S = std::optional<MenuAlertSeverity>;
    // S() is an empty severity, which means no alert touches the card. That is different from the
    // info level, which is a severity of its own.
    const std::vector<MenuMonitorCard> expected = {
        MenuMonitorCard::make(MenuMonitorKind::storage, "Storage", "500 B available",
                              std::string("1000 B total on ") + menuBoardVolume, MenuAlertSeverity::warning),
        MenuMonitorCard::make(MenuMonitorKind::memory, "Memory", "16 GiB", "Thermal fair, uptime 2h",
                              MenuAlertSeverity::warning),
        MenuMonitorCard::make(MenuMonitorKind::swapHealth, "Swap", "Not scanned", "Run Silicon Health to baseline swap writes.", S()),
        MenuMonitorCard::make(MenuMonitorKind::cpu, "CPU", "8 cores", "Thermal fair", MenuAlertSeverity::warning),
        MenuMonitorCard::make(MenuMonitorKind::battery, "Battery", "76%", "not charging, Battery Power", S()),
        MenuMonitorCard::make(MenuMonitorKind::network, "Network", "Secondary network",
                              "ethernet-or-wifi, 192.168.1.20, Down 1500 B/s, up 250 B/s", S()),
        MenuMonitorCard::make(MenuMonitorKind::devices, "Devices", "4 connected", "2 external, 1 Bluetooth, 0 USB, 0 Thunderbolt",
                              MenuAlertSeverity::warning),
        MenuMonitorCard::make(MenuMonitorKind::protection, "Protection", "2 threats",
                              "DB 2026.12.1, real-time missingEndpointSecurityEntitlement, background on",
                              MenuAlertSeverity::critical),
        MenuMonitorCard::make(MenuMonitorKind::recommendations, "Recommendations", "Available",
                              "Open Corvane for ranked recommendations.", S()),
    };
    const auto snapshot = menuBoardSnapshot();
    for (const auto& want : expected) {
        const auto card = menuBoardCard(want.kind, snapshot, alerts, rates);
        // An ASSERT, because the next checks dereference the optional. It ends the whole test at
        // the first missing card, and the streamed name tells which monitor it was.
        ASSERT_TRUE(card) << toString(want.kind);
        EXPECT_EQ(*card, want) << toString(want.kind);
        EXPECT_EQ(card->id, card->kind);
    }
}

// On this desktop the protection card says each state in a sentence, never an availability's raw
// name; the macOS layout keeps the product's form above.
TEST(MenuDashboardCardTest, FreedesktopProtectionCardSaysEachStateInASentence) {
    // The threat count stays at 2 in all the cases, yet the detail never mentions it: only the
    // signature version, the real-time state and the background flag shape this text.
    const struct {
        RealtimeMonitorAvailability availability;
        bool background;
        const char* detail;
    } cases[] = {
        {RealtimeMonitorAvailability::disabledInSettings, false,
         "Signatures builtin. Real-time watch is off in Settings. Background scans are off."},
        {RealtimeMonitorAvailability::available, true, "Signatures builtin. Real-time watch is on. Background scans are on."},
        {RealtimeMonitorAvailability::missingEndpointSecurityEntitlement, false,
         "Signatures builtin. Real-time watch is not available on this computer. Background scans are off."},
    };
    for (const auto& c : cases) {
        // A fresh snapshot for each case, so no state from the case before leaks into the next.
        auto snapshot = menuBoardSnapshot();
        snapshot.protection.signatureDatabaseVersion = "builtin";
        snapshot.protection.realtimeAvailability = c.availability;
        snapshot.protection.backgroundScanEnabled = c.background;
        // Calls the builder directly, since the helper above has no layout parameter and would
        // give the macOS text.
        const auto card = MenuDashboardBuilder::card(MenuMonitorKind::protection, snapshot, std::nullopt, {}, {},
                                                     CorvaneDistributionPolicy(), menuBoardTestBytes,
                                                     HomeLayoutKind::freedesktop);
        ASSERT_TRUE(card);
        EXPECT_EQ(card->detail, c.detail);
        // The same text must come out of a full build, which shows that the layout is handed on to
        // the cards. With no decision and no alerts given, the builder works both out from the
        // snapshot and the settings.
        const auto model = MenuDashboardBuilder::build(snapshot, std::nullopt, CorvaneSettings{}, std::nullopt, std::nullopt,
                                                       {}, {}, {}, CorvaneDistributionPolicy(), menuBoardTestBytes,
                                                       HomeLayoutKind::freedesktop);
        // Searches by kind and not by position, because the place of a card in the list depends on
        // which monitors the decision keeps.
        for (const auto& built : model.cards) {
            if (built.kind == MenuMonitorKind::protection) {
                EXPECT_EQ(built.detail, c.detail);
            }
        }
    }
}

// On this desktop the memory, processor, battery and devices cards say their states in sentences
// ("Thermal fair" is no sentence), and a device kind is named only when one is connected, so a
// computer without Thunderbolt never reads "0 Thunderbolt".
TEST(MenuDashboardCardTest, FreedesktopCardsSayTheirStatesInSentences) {
    const struct {
        const char* name;
        MenuMonitorKind monitor;
        // A plain function pointer, which lambdas without a capture convert to. A case that needs
        // a captured variable would not compile here.
        void (*change)(SystemSnapshot&);
        const char* detail;
    } cases[] = {
        {"memory, warm", MenuMonitorKind::memory, [](SystemSnapshot&) {}, "Temperature is raised. Up for 2h."},
        {"memory, no thermal zone", MenuMonitorKind::memory, [](SystemSnapshot& s) { s.memory.thermalState = "unknown"; },
         "No temperature reading. Up for 2h."},
        {"cpu, nominal", MenuMonitorKind::cpu, [](SystemSnapshot& s) { s.memory.thermalState = "nominal"; },
         "Temperature is normal."},
        {"cpu, serious", MenuMonitorKind::cpu, [](SystemSnapshot& s) { s.memory.thermalState = "serious"; },
         "Temperature is high."},
        {"cpu, critical", MenuMonitorKind::cpu, [](SystemSnapshot& s) { s.memory.thermalState = "critical"; },
         "Temperature is critical."},
        {"battery on battery power", MenuMonitorKind::battery, [](SystemSnapshot&) {}, "Not charging. On battery power."},
        {"battery charging on mains", MenuMonitorKind::battery,
         [](SystemSnapshot& s) { s.battery = BatteryMetric{80, true, "AC Power"}; }, "Charging. On mains power."},
        {"no battery", MenuMonitorKind::battery, [](SystemSnapshot& s) { s.battery = BatteryMetric::unknown(); },
         "Charging state unknown."},
        {"drives, a keyboard and a hub", MenuMonitorKind::devices, [](SystemSnapshot&) {},
         "2 external drives, 1 Bluetooth device and 1 other device are connected."},
        {"one USB device", MenuMonitorKind::devices,
         [](SystemSnapshot& s) { s.connectedDevices = {{ConnectedDeviceKind::usb, "Stick", "", {}, {}, {}}}; },
         "1 USB device is connected."},
        {"one of each kind", MenuMonitorKind::devices,
         [](SystemSnapshot& s) {
             // Emptied first, then filled with one device of each known kind. A kind added to the
             // enumeration later joins this list by itself and makes the expected sentence fail
             // until it is updated.
             s.connectedDevices = {};
             for (const auto kind : allConnectedDeviceKinds()) s.connectedDevices.push_back({kind, "d", "", {}, {}, {}});
         },
         "1 external drive, 1 Bluetooth device, 1 USB device, 1 Thunderbolt device and 1 other device are connected."},
        {"nothing connected", MenuMonitorKind::devices, [](SystemSnapshot& s) { s.connectedDevices.clear(); },
         "Nothing is connected."},
        {"network before a rate", MenuMonitorKind::network, [](SystemSnapshot&) {},
         "Wired or Wi-Fi at 192.168.1.20. Measuring throughput."},
        {"network without IPv4", MenuMonitorKind::network,
         [](SystemSnapshot& s) {
             // Index 1 is the active interface of the baseline snapshot. Without an address the
             // sentence drops the "at" part, and the "vpn" code must turn into "VPN".
             s.networkInterfaces[1].ipv4Address.reset();
             s.networkInterfaces[1].connectionType = "vpn";
         },
         "VPN, no IPv4 address. Measuring throughput."},
    };
    for (const auto& c : cases) {
        // Attaches the case name to each failure inside this iteration, so the checks below need
        // no name of their own.
        SCOPED_TRACE(c.name);
        auto snapshot = menuBoardSnapshot();
        // The change must run before the card is built, as the card's texts are worked out from
        // the snapshot at the time of the call.
        c.change(snapshot);
        const auto card = MenuDashboardBuilder::card(c.monitor, snapshot, std::nullopt, {}, {}, CorvaneDistributionPolicy(),
                                                     menuBoardTestBytes, HomeLayoutKind::freedesktop);
        ASSERT_TRUE(card);
        EXPECT_EQ(card->detail, c.detail);
    }
}

// The macOS layout's texts when a reading is missing, at a limit or out of range. No rates, alerts
// or report are passed, so the texts rest on the changed snapshot alone.
TEST(MenuDashboardCardTest, MissingReadingsFallBack) {
    struct Case {
        const char* name;
        MenuMonitorKind monitor;
        void (*change)(SystemSnapshot&);
        std::string value;
        std::string detail;
    };
    // Uptime switches from minutes to hours at exactly 3600 seconds: 3599 is 59 full minutes and
    // reads "59m". The largest unsigned memory size is held to the signed maximum, about 2^63
    // bytes, and 2^63 / 2^40 is 8388608 TiB. A bare conversion to a signed number would have
    // turned it negative.
    const std::vector<Case> cases = {
        {"battery without percent or state", MenuMonitorKind::battery,
         [](SystemSnapshot& s) { s.battery = BatteryMetric::unknown(); }, "Unknown", "state unknown, Unknown"},
        {"battery charging", MenuMonitorKind::battery, [](SystemSnapshot& s) { s.battery.isCharging = true; }, "76%",
         "charging, Battery Power"},
        {"uptime just under an hour", MenuMonitorKind::memory, [](SystemSnapshot& s) { s.memory.systemUptime = 3599; },
         "16 GiB", "Thermal fair, uptime 59m"},
        {"uptime exactly an hour", MenuMonitorKind::memory, [](SystemSnapshot& s) { s.memory.systemUptime = 3600; },
         "16 GiB", "Thermal fair, uptime 1h"},
        {"physical memory beyond the signed range", MenuMonitorKind::memory,
         [](SystemSnapshot& s) { s.memory.physicalBytes = std::numeric_limits<std::uint64_t>::max(); },
         "8388608 TiB", "Thermal fair, uptime 2h"},
        {"no active interface", MenuMonitorKind::network,
         [](SystemSnapshot& s) { s.networkInterfaces[1].isActive = false; }, "No active interface",
         "Network collection is enabled."},
        {"no interfaces at all", MenuMonitorKind::network, [](SystemSnapshot& s) { s.networkInterfaces.clear(); },
         "No active interface", "Network collection is enabled."},
        {"active interface without IPv4 or rate", MenuMonitorKind::network,
         [](SystemSnapshot& s) {
             // Address and rate fall back separately: "no IPv4" comes from this reset, "Throughput
             // pending" from the absent rate.
             s.networkInterfaces[1].ipv4Address.reset();
             // Only the system name changes. The card still reads "Secondary network", so its
             // value comes from the display name.
             s.networkInterfaces[1].name = "wlan1";
         },
         "Secondary network", "ethernet-or-wifi, no IPv4, Throughput pending"},
        {"no devices", MenuMonitorKind::devices, [](SystemSnapshot& s) { s.connectedDevices.clear(); }, "0 connected",
         "0 external, 0 Bluetooth, 0 USB, 0 Thunderbolt"},
        {"one of each device kind", MenuMonitorKind::devices,
         [](SystemSnapshot& s) {
             // One device of each kind gives "5 connected" while the detail adds up to 4: the kind
             // "other" counts in the total but has no place of its own in the macOS text.
             s.connectedDevices = {};
             for (const auto kind : allConnectedDeviceKinds()) s.connectedDevices.push_back({kind, "d", "", {}, {}, {}});
         },
         "5 connected", "1 external, 1 Bluetooth, 1 USB, 1 Thunderbolt"},
        {"protection off", MenuMonitorKind::protection,
         [](SystemSnapshot& s) {
             // Replaces the whole metric by its defaults, which read as no threats, real-time off
             // in the settings and background scans off. The signature version is then set again,
             // as the detail prints it.
             s.protection = ProtectionMetric{};
             s.protection.signatureDatabaseVersion = "builtin";
         },
         "0 threats", "DB builtin, real-time disabledInSettings, background off"},
    };
    for (const auto& testCase : cases) {
        auto snapshot = menuBoardSnapshot();
        testCase.change(snapshot);
        const auto card = menuBoardCard(testCase.monitor, snapshot);
        ASSERT_TRUE(card) << testCase.name;
        EXPECT_EQ(card->value, testCase.value) << testCase.name;
        EXPECT_EQ(card->detail, testCase.detail) << testCase.name;
    }

    // Storage is an optional reading. When it is absent there is no card at all, where the
    // monitors in the table above keep a card with a fallback text.
    auto noStorage = menuBoardSnapshot();
    noStorage.storage.reset();
    EXPECT_FALSE(menuBoardCard(MenuMonitorKind::storage, noStorage));
    // A zero-capacity reading is still a reading: the card stays.
    noStorage.storage = StorageMetric{menuBoardVolume, 0, 0, 0};
    EXPECT_TRUE(menuBoardCard(MenuMonitorKind::storage, noStorage));
}

// In this edition the card keeps the protection kind but changes title, value and detail. The
// baseline's 2 threats and the critical malware alert must both leave no trace on it.
TEST(MenuDashboardCardTest, StoreEditionShowsPrivacyWithoutSeverity) {
    const std::vector<MenuAlertItem> alerts = {menuBoardAlert(MenuAlertKind::malwareDetection, MenuAlertSeverity::critical)};
    const auto store = menuBoardCard(MenuMonitorKind::protection, menuBoardSnapshot(), alerts, {},
                                         CorvaneDistributionPolicy("mac-app-store-free"));
    ASSERT_TRUE(store);
    EXPECT_EQ(*store, MenuMonitorCard::make(MenuMonitorKind::protection, "Privacy", "On device",
                                            "Review privacy traces and sensitive permissions in Corvane.", std::nullopt));
    // Network and recommendations never carry a severity, whatever the alerts.
    std::vector<MenuAlertItem> all;
    // A critical alert of several kinds at once, so a card that wrongly picked up a foreign alert
    // would show it.
    for (const auto kind : {MenuAlertKind::lowStorage, MenuAlertKind::hungApps, MenuAlertKind::appUpdates,
                            MenuAlertKind::malwareDetection, MenuAlertKind::swapWritePressure}) {
        all.push_back(menuBoardAlert(kind, MenuAlertSeverity::critical));
    }
    EXPECT_FALSE(menuBoardCard(MenuMonitorKind::network, menuBoardSnapshot(), all)->severity);
    EXPECT_FALSE(menuBoardCard(MenuMonitorKind::recommendations, menuBoardSnapshot(), all)->severity);
    // The counter-check: the same list does mark the swap card, through its swap-write alert, so
    // the two empty severities above are not down to an ineffective list.
    EXPECT_EQ(menuBoardCard(MenuMonitorKind::swapHealth, menuBoardSnapshot(), all)->severity, MenuAlertSeverity::critical);
}

// The signal is a code ("moderate") in the macOS layout's text; this desktop's card says it in a
// sentence, and says what a missing rate waits for.
TEST(MenuDashboardCardTest, SwapCardFromTheRiskFinding) {
    // The value is the same in both layouts and only the detail differs, hence one value and two
    // detail texts for each case.
    struct Case {
        const char* name;
        std::vector<ScanCandidate> candidates;
        std::string value;
        std::string detail;
        std::string desktopDetail;
    };
    // Module and kind must both match for the card to read a finding. The cases include one with
    // the right kind from another module and one with the right module but another kind, and both
    // leave the card at "Not scanned".
    const auto risk = [](Metadata metadata) {
        return menuBoardCandidate(CorvaneModule::siliconHealth, CandidateKind::ssdSwapWriteRisk, std::move(metadata));
    };
    const std::string unscanned = "Run Silicon Health to baseline swap writes.";
    // The desktop text for a missing rate. It does not apply once a measured window is recorded:
    // then a rate of 0 is a real result and the sentence says that nothing was written.
    const std::string pending = "The write rate needs a second scan.";
    // With rates of 300 and 200 the larger one is shown, and a projection appears only when it is
    // above zero. The trend signal comes before the write-cycle signal, but only if it is a known
    // word: "low" is not, so "high" is used. An unknown write-cycle word such as "surging" stays
    // raw in the macOS text and becomes "moderate" in the sentence. "12kB" counts as 0 and not as
    // 12, because the whole text has to be a number.
    const std::vector<Case> cases = {
        {"no finding", {menuBoardCandidate(CorvaneModule::siliconHealth, CandidateKind::memoryPressure)}, "Not scanned",
         unscanned, unscanned},
        {"a swap-risk finding of another module does not count",
         {menuBoardCandidate(CorvaneModule::tune, CandidateKind::ssdSwapWriteRisk, {{"swapUsedBytes", "9"}})}, "Not scanned",
         unscanned, unscanned},
        {"only swap used", {risk({{"swapUsedBytes", "2048"}})}, "2048 B swap", "Recent baseline pending, signal moderate",
         "Swap writes are moderate. " + pending},
        {"larger of the two rates, projection, trend signal",
         {risk({{"swapUsedBytes", "10"},
                {"trendSwapWriteBytesPerHour", "300"},
                {"swapWriteBytesPerHour", "200"},
                {"projectedDailySwapWriteBytes", "7200"},
                {"trendSignal", "elevated"},
                {"writeCycleSignal", "high"}})},
         "10 B swap", "Recent 300 B/hr, 7200 B/day projected, signal elevated",
         "Swap writes are elevated. Recent rate 300 B/hr, 7200 B/day projected."},
        {"a normal trend wins over the write-cycle signal",
         {risk({{"swapWriteBytesPerHour", "5"}, {"trendSignal", "normal"}, {"writeCycleSignal", "high"}})}, "0 B swap",
         "Recent 5 B/hr, signal normal", "Swap writes are normal. Recent rate 5 B/hr."},
        {"an unknown trend falls back to the write-cycle signal",
         {risk({{"trendSignal", "low"}, {"writeCycleSignal", "high"}})}, "0 B swap", "Recent baseline pending, signal high",
         "Swap writes are high. " + pending},
        {"an unknown write-cycle signal reads as moderate",
         {risk({{"writeCycleSignal", "surging"}})}, "0 B swap", "Recent baseline pending, signal surging",
         "Swap writes are moderate. " + pending},
        {"no rate over a measured window is no writes",
         {risk({{"trendWindowSeconds", "1800"}, {"swapWriteBytesPerHour", "0"}, {"writeCycleSignal", "normal"}})},
         "0 B swap", "Recent baseline pending, signal normal",
         "Swap writes are normal. Nothing was written to swap recently."},
        {"unparsable and negative numbers count as nothing",
         {risk({{"swapUsedBytes", "12kB"}, {"swapWriteBytesPerHour", "-40"}, {"projectedDailySwapWriteBytes", "-1"}})},
         "0 B swap", "Recent baseline pending, signal moderate", "Swap writes are moderate. " + pending},
        {"the first risk finding is read",
         {menuBoardCandidate(CorvaneModule::siliconHealth, CandidateKind::memoryPressure), risk({{"swapUsedBytes", "1"}}),
          risk({{"swapUsedBytes", "2"}})},
         "1 B swap", "Recent baseline pending, signal moderate", "Swap writes are moderate. " + pending},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        ScanReport report;
        // The order of the candidates matters: with two risk findings the card reads the first, so
        // "1 B swap" is expected and not "2 B swap".
        report.candidates = testCase.candidates;
        // Both layouts run on the same report, which pins that the layout changes the wording of
        // the detail and never the value.
        for (const auto layout : {HomeLayoutKind::macOS, HomeLayoutKind::freedesktop}) {
            const auto card = MenuDashboardBuilder::card(MenuMonitorKind::swapHealth, menuBoardSnapshot(), report, {}, {},
                                                         CorvaneDistributionPolicy(), menuBoardTestBytes, layout);
            ASSERT_TRUE(card);
            EXPECT_EQ(card->value, testCase.value);
            EXPECT_EQ(card->detail, layout == HomeLayoutKind::macOS ? testCase.detail : testCase.desktopDetail);
        }
    }
}

TEST(MenuDashboardCardTest, RatesAreWholeNonNegativeAmounts) {
    // A double must be brought into range before it becomes an integer, as converting NaN or a too
    // large value is undefined in C++. Negative values and NaN give 0, and fractions are cut, so
    // 1.99 gives 1. The last case looks like the signed maximum, but as a double it rounds up to
    // 2^63, one past the range, and so has to be capped as well.
    const std::vector<std::pair<double, std::string>> cases = {
        {0, "0 B/s"},
        {1.99, "1 B/s"},
        {-5, "0 B/s"},
        {std::nan(""), "0 B/s"},
        {-std::numeric_limits<double>::infinity(), "0 B/s"},
        {std::numeric_limits<double>::infinity(), "9223372036854775807 B/s"},
        {1e300, "9223372036854775807 B/s"},
        {9'223'372'036'854'775'807.0, "9223372036854775807 B/s"},
    };
    // The rate is streamed into the message, since several cases expect the same text and the text
    // alone would not tell which one failed.
    for (const auto& [rate, text] : cases) EXPECT_EQ(MenuDashboardRules::formatRate(rate, menuBoardTestBytes), text) << rate;
    // Without a pinned text the amount is the file-size text of the system locale.
    EXPECT_EQ(MenuDashboardRules::formatRate(1500.7), formatFileSize(1500) + "/s");
}

// The arguments of a full build with calm defaults, so that a test states only what it changes.
// The defaults give no report, no alerts and no decision.
struct MenuDashboardBuildInputs {
    SystemSnapshot snapshot = menuBoardSnapshot();
    std::optional<ScanReport> report;
    CorvaneSettings settings;
    // Left empty, the builder makes its own decision from the snapshot and the settings. A value
    // here is taken as it is.
    std::optional<MenuMonitorResourceDecision> decision;
    // An empty list and no list are different inputs. This default says that there are no alerts,
    // and the builder keeps it so. After a reset() the builder derives the alerts itself.
    std::optional<std::vector<MenuAlertItem>> alerts = std::vector<MenuAlertItem>{};
    std::vector<HungAppRecord> hungApps;
    std::vector<ActivityEvent> activity;
    CorvaneDistributionPolicy policy;

    // Const and without side effects on the inputs, so a test can build, change one field and
    // build again. Rates are always empty here and the layout is the default one.
    MenuDashboardModel build() const {
        return MenuDashboardBuilder::build(snapshot, report, settings, decision, alerts, hungApps, activity, {}, policy,
                                           menuBoardTestBytes);
    }
};

// With 0 threats the result is a report without findings, which scores 100. That is not the same
// as no report, which gives no score at all.
ScanReport menuBoardThreatReport(int threats) {
    ScanReport report;
    for (int index = 0; index < threats; ++index) {
        report.candidates.push_back(menuBoardCandidate(CorvaneModule::guardModule, CandidateKind::malwareThreat));
    }
    return report;
}

TEST(MenuDashboardBuildTest, StatusAndTitleFromScoreAndAlerts) {
    // The title carries the score when there is one, and otherwise a mark for the worst alert:
    // "OK", "!" or "!!".
    struct Case {
        const char* name;
        std::optional<int> threats;  // a report holding this many threats (85 for one, 70 for two, 60 from three)
        bool blocked;                // and a blocked finding (5 less)
        std::vector<MenuAlertItem> alerts;
        MenuHealthStatus status;
        std::string title;
        std::optional<std::int64_t> score;
    };
    const auto warning = menuBoardAlert(MenuAlertKind::lowBattery, MenuAlertSeverity::warning);
    const auto critical = menuBoardAlert(MenuAlertKind::malwareDetection, MenuAlertSeverity::critical);
    // One threat costs 15, so 100 becomes 85, and a blocked finding takes it to 80, the lowest
    // score that is still healthy. Three threats give 60, and 55 with the blocked finding. Once a
    // score exists the alerts no longer move the status: 85 with a warning stays healthy, and 55
    // with a critical alert stays at attention.
    const std::vector<Case> cases = {
        {"no report, no alerts", std::nullopt, false, {}, MenuHealthStatus::healthy, "Corvane OK", std::nullopt},
        {"no report, a warning", std::nullopt, false, {warning}, MenuHealthStatus::attention, "Corvane !", std::nullopt},
        {"no report, a critical alert", std::nullopt, false, {critical}, MenuHealthStatus::critical, "Corvane !!", std::nullopt},
        {"empty report", 0, false, {}, MenuHealthStatus::healthy, "Corvane 100", 100},
        {"score 85 with a warning", 1, false, {warning}, MenuHealthStatus::healthy, "Corvane 85", 85},
        // With a score, the health scorer's bands the app shows: 80 is Healthy, 50 to 79 Watch.
        {"score 80", 1, true, {}, MenuHealthStatus::healthy, "Corvane 80", 80},
        {"score 60", 3, false, {}, MenuHealthStatus::attention, "Corvane 60", 60},
        {"score 55", 3, true, {}, MenuHealthStatus::attention, "Corvane 55", 55},
        // The threat's alert stands in the list; the score's tone stays the one the app shows.
        {"score 80 with the threat's critical alert", 1, true, {critical}, MenuHealthStatus::healthy, "Corvane 80", 80},
        {"score 55 with a critical alert", 3, true, {critical}, MenuHealthStatus::attention, "Corvane 55", 55},
    };
    for (const auto& testCase : cases) {
        MenuDashboardBuildInputs inputs;
        // Tests whether the optional holds a value, not whether the value is above zero, so a case
        // with 0 threats still gets its empty report.
        if (testCase.threats) inputs.report = menuBoardThreatReport(*testCase.threats);
        // Writes into the report made just above, so a case may set blocked only together with a
        // threat count. Without a report this would dereference an empty optional.
        if (testCase.blocked) {
            auto blocked = menuBoardCandidate(CorvaneModule::clean, CandidateKind::userCache);
            // The safety class is what lowers the score here, by 5.
            blocked.safety = SafetyClassification::blocked;
            inputs.report->candidates.push_back(blocked);
        }
        inputs.alerts = testCase.alerts;
        const auto model = inputs.build();
        EXPECT_EQ(model.healthStatus, testCase.status) << testCase.name;
        EXPECT_EQ(model.statusItemTitle, testCase.title) << testCase.name;
        EXPECT_EQ(model.healthScore, testCase.score) << testCase.name;
        EXPECT_EQ(model.alerts, testCase.alerts) << testCase.name;
    }
}

TEST(MenuDashboardBuildTest, MonitorOffKeepsAlertsActionsAndActivity) {
    MenuDashboardBuildInputs inputs;
    // Turning the monitor off empties the cards and fixes status and title, but what the caller
    // passes in still comes through.
    inputs.settings.menuMonitorEnabled = false;
    // Kept in a variable of its own, so the model's alerts can be compared with exactly what was
    // passed.
    const auto passed = std::vector<MenuAlertItem>{menuBoardAlert(MenuAlertKind::malwareDetection, MenuAlertSeverity::critical)};
    inputs.alerts = passed;
    inputs.activity = {ActivityEvent{}};
    inputs.activity[0].message = "VellScan completed with health score 90.";
    const auto model = inputs.build();
    // Attention and not critical, although a critical alert is in the list: the switched-off state
    // decides the status before the alerts do.
    EXPECT_EQ(model.healthStatus, MenuHealthStatus::attention);
    EXPECT_EQ(model.statusItemTitle, "Corvane Off");
    EXPECT_TRUE(model.cards.empty());
    EXPECT_EQ(model.alerts, passed);
    EXPECT_EQ(model.quickActions.size(), 7u);
    EXPECT_EQ(model.recentActivityMessages, std::vector<std::string>{"VellScan completed with health score 90."});
    // The default decision pauses everything while the monitor is off.
    EXPECT_EQ(model.resourceMode, MenuMonitorResourceMode::paused);
    // The longest of the three intervals the default decision gives in these tests: 30 seconds in
    // normal mode, 120 in reduced and 300 when paused.
    EXPECT_EQ(model.refreshIntervalSeconds, 300);

    // Left to the alert policy, nothing is raised while the monitor is off.
    inputs.alerts.reset();
    // 1 byte free of 1000 is far below the 10 % limit and would raise a low-storage alert with the
    // monitor on. The empty list below is therefore due to the switch alone.
    inputs.snapshot.storage = StorageMetric{menuBoardVolume, 1000, 1, 1};
    EXPECT_TRUE(inputs.build().alerts.empty());
}

TEST(MenuDashboardBuildTest, CardsFollowTheDecisionNotTheSettings) {
    // The full list in its fixed order, which is also the order of the cards. It serves as the
    // expected result when nothing is dropped.
    const auto all = std::vector<MenuMonitorKind>(allMenuMonitorKinds().begin(), allMenuMonitorKinds().end());
    struct Case {
        const char* name;
        std::optional<MenuMonitorResourceDecision> decision;
        void (*change)(MenuDashboardBuildInputs&);
        std::vector<MenuMonitorKind> kinds;
        MenuMonitorResourceMode mode;
        double interval;
        std::vector<std::string> reasons;
    };
    // A battery at 25 % and not charging gives the reduced mode, in which network, devices and
    // recommendations go. The given decision lists protection before storage, yet the cards come
    // out as storage, protection: the decision chooses the cards and the fixed order sorts them.
    // It also shows that the paused mode by itself hides no card, as only the decision's set
    // counts.
    const std::vector<Case> cases = {
        {"default decision, everything on", std::nullopt, [](MenuDashboardBuildInputs&) {}, all,
         MenuMonitorResourceMode::normal, 30, {"Menu monitor resource usage is within budget."}},
        {"default decision on a low battery drops the expensive monitors", std::nullopt,
         [](MenuDashboardBuildInputs& in) { in.snapshot.battery = BatteryMetric{25, false, "Battery Power"}; },
         {MenuMonitorKind::storage, MenuMonitorKind::memory, MenuMonitorKind::swapHealth, MenuMonitorKind::cpu,
          MenuMonitorKind::battery, MenuMonitorKind::protection},
         MenuMonitorResourceMode::reduced, 120, {"Battery is low enough to reduce menu polling."}},
        {"a given decision wins over the settings' set",
         MenuMonitorResourceDecision{MenuMonitorResourceMode::paused, 300,
                                     {MenuMonitorKind::protection, MenuMonitorKind::storage}, {"Paused for a video call."}},
         [](MenuDashboardBuildInputs&) {}, {MenuMonitorKind::storage, MenuMonitorKind::protection},
         MenuMonitorResourceMode::paused, 300, {"Paused for a video call."}},
        {"a monitor the settings turned off but the decision keeps still shows",
         MenuMonitorResourceDecision{MenuMonitorResourceMode::normal, 30, {MenuMonitorKind::network}, {}},
         [](MenuDashboardBuildInputs& in) { in.settings.enabledMenuMonitors = {MenuMonitorKind::storage}; },
         {MenuMonitorKind::network}, MenuMonitorResourceMode::normal, 30, {}},
        {"no storage reading drops only the storage card",
         MenuMonitorResourceDecision{MenuMonitorResourceMode::normal, 30, {MenuMonitorKind::storage, MenuMonitorKind::memory}, {}},
         [](MenuDashboardBuildInputs& in) { in.snapshot.storage.reset(); }, {MenuMonitorKind::memory},
         MenuMonitorResourceMode::normal, 30, {}},
    };
    for (const auto& testCase : cases) {
        MenuDashboardBuildInputs inputs;
        inputs.decision = testCase.decision;
        // Runs after the decision is set, and none of the changes touches the decision, so the
        // case table alone says which one is in force.
        testCase.change(inputs);
        const auto model = inputs.build();
        // Compares the order as well as the set, so a card in the wrong place fails too.
        EXPECT_EQ(menuBoardKinds(model.cards), testCase.kinds) << testCase.name;
        EXPECT_EQ(model.resourceMode, testCase.mode) << testCase.name;
        EXPECT_EQ(model.refreshIntervalSeconds, testCase.interval) << testCase.name;
        EXPECT_EQ(model.resourceReasons, testCase.reasons) << testCase.name;
    }
}

// One derived list must feed the model's alerts, the status, the title and the severities of the
// cards, so that they cannot contradict each other.
TEST(MenuDashboardBuildTest, AlertsDerivedWhenNotGivenAndSharedWithCards) {
    MenuDashboardBuildInputs inputs;
    // No list at all, in contrast to the empty default, which makes the builder derive the alerts
    // from the snapshot, settings and hung apps.
    inputs.alerts.reset();
    inputs.snapshot.storage = StorageMetric{menuBoardVolume, 1000, 100, 100};  // 10 % free: at the threshold
    // The baseline has 2 threats, which would count against the three alerts expected below.
    inputs.snapshot.protection.lastThreatCount = 0;
    // Takes the absolute limit out of play, so the low-storage alert can come only from the
    // percentage: 100 free of 1000.
    inputs.settings.menuLowStorageBytesThreshold = 0;
    // The three records carry the states "U" and "T", and all of them count, which gives "3
    // app(s)" in a single alert instead of one for each app.
    inputs.hungApps = {{10, "a", "U", {}}, {11, "b", "T", {}}, {12, "c", "U", {}}};
    const auto model = inputs.build();
    // Has to stop the test when the size is wrong, as the lines below index into the list. They
    // also pin its order: storage, hung apps, then the external drive.
    ASSERT_EQ(model.alerts.size(), 3u);
    EXPECT_EQ(model.alerts[0].title, "Low storage");
    EXPECT_EQ(model.alerts[0].detail, std::string("100 B available on ") + menuBoardVolume + ".");
    EXPECT_EQ(model.alerts[1].detail, "3 app(s) may need to be quit.");
    EXPECT_EQ(model.alerts[2].detail, "Backup has 50 B available.");
    EXPECT_EQ(model.healthStatus, MenuHealthStatus::attention);
    EXPECT_EQ(model.statusItemTitle, "Corvane !");
    ASSERT_FALSE(model.cards.empty());
    // Position 0 is the storage card. Its warning comes from the derived low-storage alert, as no
    // alert was passed in.
    EXPECT_EQ(model.cards[0].severity, MenuAlertSeverity::warning);
    EXPECT_TRUE(model.quickActions[5].enabled);  // quitHungApps

    // Backup's low-space alert marks the devices card, not the storage card. Position 6 holds only
    // while the decision keeps all the monitors, as it does here.
    EXPECT_EQ(model.cards[6].severity, MenuAlertSeverity::warning);  // devices

    // The store edition: no hung-apps alert, three actions, the privacy card.
    inputs.policy = CorvaneDistributionPolicy("mac-app-store-free");
    // Builds again from the same inputs with only the policy changed, so each difference from the
    // first model comes from the edition.
    const auto store = inputs.build();
    // Low storage and the Backup drive are left, although the three hung apps are still among the
    // inputs.
    EXPECT_EQ(store.alerts.size(), 2u);
    EXPECT_EQ(store.quickActions.size(), 3u);
    // Position 7 is the protection card, which stays in its place under its new title.
    EXPECT_EQ(store.cards[7].title, "Privacy");
}

TEST(MenuDashboardBuildTest, ActivityShowsTheFirstFiveMessagesInOrder) {
    // Covers an empty list, fewer than the limit, exactly the limit of five and more than the
    // limit.
    for (const std::size_t count : {0u, 3u, 5u, 8u}) {
        MenuDashboardBuildInputs inputs;
        std::vector<std::string> expected;
        for (std::size_t index = 0; index < count; ++index) {
            ActivityEvent event;
            event.message = "event " + std::to_string(index);
            inputs.activity.push_back(event);
            // The expected lines are the first five as given, not the last five: of 8 events,
            // "event 0" to "event 4" show and the other three are dropped. The builder neither
            // sorts nor reverses them.
            if (index < 5) expected.push_back(event.message);
        }
        EXPECT_EQ(inputs.build().recentActivityMessages, expected) << count;
    }
}

// "Recent activity" says what was done: a recommendation shown ("Quarantine detected threats",
// "Remove safe cleanup items") is advice, and five done things still fill the list past it.
TEST(MenuDashboardBuildTest, ActivityListsOnlyWhatWasDone) {
    MenuDashboardBuildInputs inputs;
    // Type and message are the only fields that matter here: the type decides whether an event is
    // listed, and the message is the text shown.
    const auto event = [](ActivityEventType type, const char* message) {
        ActivityEvent e;
        e.type = type;
        e.message = message;
        return e;
    };
    // Three of the nine events are recommendations, two of them at the very start. They have to be
    // filtered out before the list is cut to five: cutting first would leave only three lines. Of
    // the six remaining events the last one no longer fits.
    inputs.activity = {event(ActivityEventType::recommendation, "Quarantine detected threats"),
                       event(ActivityEventType::recommendation, "Remove safe cleanup items"),
                       event(ActivityEventType::scanCompleted, "Clean scan completed."),
                       event(ActivityEventType::actionCompleted, "eicar.com: completed. Quarantined."),
                       event(ActivityEventType::malwareIncident, "Background malware scan completed with 1 threat(s)."),
                       event(ActivityEventType::settingsChanged, "Settings changed."),
                       event(ActivityEventType::recommendation, "Empty the Trash"),
                       event(ActivityEventType::actionCompleted, "cache: failed. Permission denied."),
                       event(ActivityEventType::scanCompleted, "VellScan completed with health score 80.")};
    // A failed action is listed like a completed one, since it was attempted and is not advice.
    // The kept messages stay in their given order.
    EXPECT_EQ(inputs.build().recentActivityMessages,
              (std::vector<std::string>{"Clean scan completed.", "eicar.com: completed. Quarantined.",
                                        "Background malware scan completed with 1 threat(s).", "Settings changed.",
                                        "cache: failed. Permission denied."}));
}

} // namespace
} // namespace corvane
