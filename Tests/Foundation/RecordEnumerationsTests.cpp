// Raw values, titles and JSON of the small enumerations shared by settings, snapshots and screens.
#include "CorvaneCore/Foundation/CloudProvider.hpp"
#include "CorvaneCore/Foundation/JsonSupport.hpp"
#include "CorvaneCore/Foundation/MenuMonitorKind.hpp"
#include "CorvaneCore/Foundation/RealtimeMonitorAvailability.hpp"
#include "CorvaneCore/Foundation/ScanDepths.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace corvane {
namespace {

// E must be named by the caller, since it appears in no parameter and can't be deduced. Each value
// has to come back equal by two routes, the JSON conversion and the plain text parser, so the two
// can't drift apart. An empty list would pass without checking anything.
template <typename E, typename All, typename Parse>
void expectEveryCaseRoundTrips(const All& all, Parse parse) {
    for (E value : all) {
        const Json json = value;
        // This stops the helper at a value that isn't written as text, because reading it as a
        // string below would throw. It returns from the helper only; the calling test carries on.
        ASSERT_TRUE(json.is_string());
        EXPECT_EQ(json.get<E>(), value);
        EXPECT_EQ(parse(json.get<std::string>()), value);
    }
}

TEST(VellScanDepth, RawValuesTitlesAndTraversalDepths) {
    expectEveryCaseRoundTrips<VellScanDepth>(allVellScanDepths(), parseVellScanDepth);
    const struct {
        VellScanDepth depth;
        const char* raw;
        const char* title;
        const char* button;
        int maximum;
    } cases[] = {{VellScanDepth::quick, "quick", "Quick", "Run Quick Scan", 4},
                 {VellScanDepth::balanced, "balanced", "Balanced", "Run Balanced Scan", 8},
                 {VellScanDepth::deep, "deep", "Deep", "Run Deep Scan", 12}};
    for (const auto& c : cases) {
        EXPECT_EQ(toString(c.depth), c.raw);
        EXPECT_EQ(title(c.depth), c.title);
        EXPECT_EQ(runButtonTitle(c.depth), c.button);
        EXPECT_EQ(maximumSharedTraversalDepth(c.depth), c.maximum);
    }
    // The requested depth is held between 0 and the maximum of the chosen scan depth. For balanced
    // that is 8, so -3 becomes 0, 5 stays 5 and 12 becomes 8.
    EXPECT_EQ(boundedTraversalDepth(VellScanDepth::balanced, -3), 0);
    EXPECT_EQ(boundedTraversalDepth(VellScanDepth::balanced, 5), 5);
    EXPECT_EQ(boundedTraversalDepth(VellScanDepth::balanced, 12), 8);
    // The strict parser refuses a word that the lenient one accepts as another name for balanced.
    EXPECT_EQ(parseVellScanDepth("standard"), std::nullopt);
    // "Quick" is the title, not the raw value; JSON reading is case-sensitive and throws where the
    // parser would return an empty optional.
    EXPECT_THROW(Json("Quick").get<VellScanDepth>(), CorvaneError);
}

TEST(VellScanDepth, LenientParsingLowerCasesButDoesNotTrim) {
    EXPECT_EQ(parseVellScanDepthLeniently("DEEP"), VellScanDepth::deep);
    // Lower-casing comes first, then "standard" is taken as balanced, so the result's raw value
    // differs from the text given.
    EXPECT_EQ(parseVellScanDepthLeniently("Standard"), VellScanDepth::balanced);
    EXPECT_EQ(parseVellScanDepthLeniently("balanced"), VellScanDepth::balanced);
    EXPECT_EQ(parseVellScanDepthLeniently(" quick"), std::nullopt);
    EXPECT_EQ(parseVellScanDepthLeniently("thorough"), std::nullopt);
}

TEST(MalwareScanDepth, RawValuesAndTitles) {
    expectEveryCaseRoundTrips<MalwareScanDepth>(allMalwareScanDepths(), parseMalwareScanDepth);
    EXPECT_EQ(title(MalwareScanDepth::standard), "Standard");
    // The middle level is "standard" here and "balanced" in VellScanDepth, and neither strict
    // parser takes the other's word.
    EXPECT_EQ(parseMalwareScanDepth("balanced"), std::nullopt);
    EXPECT_EQ(parseMalwareScanDepth("Deep"), std::nullopt);
}

TEST(CloudProvider, RawValueIsTheTitle) {
    expectEveryCaseRoundTrips<CloudProvider>(allCloudProviders(), parseCloudProvider);
    // The JSON text is the full display name and not the enumerator's name, so rewording it would
    // stop existing JSON from being read.
    EXPECT_EQ(Json(CloudProvider::oneDrive), "Microsoft OneDrive");
    EXPECT_THROW(Json("oneDrive").get<CloudProvider>(), CorvaneError);
    EXPECT_EQ(parseCloudProvider("dropbox"), std::nullopt);  // case-sensitive
    EXPECT_EQ(slug(CloudProvider::googleDrive), "google-drive");
    // This slug leaves out "drive" while the Google one keeps it, so slugs can't be worked out
    // from the enumerator names.
    EXPECT_EQ(slug(CloudProvider::iCloudDrive), "icloud");
    EXPECT_EQ(title(CloudProvider::dropbox), "Dropbox");
}

TEST(CloudProvider, LenientNameMatching) {
    // Case, outer whitespace, and inner spaces, hyphens and underscores don't matter, so "
    // ONEDRIVE \n" and "one_drive" both give oneDrive. The whole name is still needed: "box" and
    // "Microsoft" are only parts of names and match nothing.
    const struct {
        const char* name;
        std::optional<CloudProvider> provider;
    } cases[] = {
        {"Microsoft OneDrive", CloudProvider::oneDrive}, {"one_drive", CloudProvider::oneDrive},
        {" ONEDRIVE \n", CloudProvider::oneDrive},       {"icloud", CloudProvider::iCloudDrive},
        {"iCloudDrive", CloudProvider::iCloudDrive},     {"Google-Drive", CloudProvider::googleDrive},
        {"googleDrive", CloudProvider::googleDrive},     {"DROP BOX", CloudProvider::dropbox},
        {"box", std::nullopt},                           {"", std::nullopt},
        {"Microsoft", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(cloudProviderFromCLI(c.name), c.provider) << c.name;
}

TEST(MenuMonitorKind, DisplayOrderAndTitles) {
    expectEveryCaseRoundTrips<MenuMonitorKind>(allMenuMonitorKinds(), parseMenuMonitorKind);
    const auto& all = allMenuMonitorKinds();
    // Positions are part of the contract, so a kind added before swapHealth or after
    // recommendations breaks these checks.
    EXPECT_EQ(all.front(), MenuMonitorKind::storage);
    EXPECT_EQ(all[2], MenuMonitorKind::swapHealth);
    EXPECT_EQ(all.back(), MenuMonitorKind::recommendations);
    EXPECT_EQ(title(MenuMonitorKind::swapHealth), "Swap");
    EXPECT_EQ(title(MenuMonitorKind::cpu), "CPU");
    EXPECT_EQ(parseMenuMonitorKind("swap"), std::nullopt);
}

TEST(RealtimeMonitorAvailability, RawValues) {
    // The expected texts come from the table itself. The loop therefore proves that JSON and the
    // parser agree with the table, not what the texts are.
    for (auto [value, raw] : kRealtimeMonitorAvailabilityNames.entries) {
        EXPECT_EQ(Json(value), raw);
        EXPECT_EQ(parseRealtimeMonitorAvailability(raw), value);
    }
    EXPECT_EQ(parseRealtimeMonitorAvailability("Available"), std::nullopt);
}

} // namespace
} // namespace corvane
