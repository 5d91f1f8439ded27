/*
 * Checks how a distribution channel name becomes an edition and what that edition exposes. The
 * text comes from a constructor argument, an Info.plist or a scoped override; the policy trims and
 * lowercases it, and mac-app-store-free then gives the reduced edition, while direct, blank and
 * unknown names give the full one. The plist reader hands over the text with its blanks and
 * capitals, so normalising is left to the policy. The current policy follows the innermost scoped
 * override still alive.
 */
#include "CorvaneCore/Foundation/DistributionPolicy.hpp"

#include <cstdlib>

#include <gtest/gtest.h>

#include "Support/TempDir.hpp"

namespace corvane {
namespace {

using M = CorvaneModule;
using Modules = std::vector<CorvaneModule>;

const CorvaneDistributionPolicy kStore(std::string_view("mac-app-store-free"));
const CorvaneDistributionPolicy kDirect(std::string_view("direct"));

TEST(DistributionPolicy, NormalisesTheChannel) {
    // An unknown name is kept as the channel, so beta stays beta, although it gives the same full
    // edition as direct.
    const std::pair<std::optional<std::string_view>, const char*> cases[] = {
        {std::nullopt, "direct"},
        {"", "direct"},
        {" \t\n ", "direct"},
        {"direct", "direct"},
        {" Mac-App-Store-Free\n", "mac-app-store-free"},
        {"MAC-APP-STORE-FREE", "mac-app-store-free"},
        {"beta", "beta"},
        {" Beta ", "beta"},
    };
    for (const auto& [input, expected] : cases) {
        EXPECT_EQ(CorvaneDistributionPolicy(input).channel(), expected) << (input ? *input : "<absent>");
    }
    EXPECT_TRUE(CorvaneDistributionPolicy(std::string_view(" Mac-App-Store-Free\n")).isAppStoreFreeEdition());
    EXPECT_EQ(CorvaneDistributionPolicy(), kDirect);
}

TEST(DistributionPolicy, StoreEditionExposesOnlySiliconHealthAndMonitor) {
    EXPECT_EQ(kStore.exposedCareModules(), (Modules{M::siliconHealth, M::monitor}));
    EXPECT_EQ(kStore.scannableCareModules(), (Modules{M::siliconHealth}));
    // Only the last of these sets overlaps the scannable list. With clean and files enabled
    // nothing would be left to scan, so the result falls back to the whole scannable list, here
    // siliconHealth.
    for (const auto& enabled : {std::set<M>{}, std::set<M>{M::clean, M::files}, std::set<M>{M::siliconHealth}}) {
        EXPECT_EQ(kStore.scanModules(enabled), (Modules{M::siliconHealth}));
    }
    // Modules outside the care group, such as dashboard and settings, stay exposed in the store
    // edition; within the group only the two listed above do.
    for (auto module : allCorvaneModules()) {
        const bool expected = !CorvaneDistributionPolicy::isCareModule(module) || module == M::siliconHealth ||
                              module == M::monitor;
        EXPECT_EQ(kStore.exposes(module), expected) << toString(module);
    }
    EXPECT_TRUE(kStore.exposes(M::dashboard));
    EXPECT_TRUE(kStore.exposes(M::settings));
    EXPECT_FALSE(kStore.exposes(M::clean));
    EXPECT_FALSE(kStore.exposes(M::shredder));
    EXPECT_FALSE(kStore.enablesMalwareScanner());
    EXPECT_FALSE(kStore.requiresPrivilegedHelper());
}

TEST(DistributionPolicy, DirectAndUnknownChannelsGiveTheFullEdition) {
    const Modules nine{M::clean, M::guardModule, M::tune, M::apps, M::files, M::storageMap, M::cloud, M::localAI,
                       M::siliconHealth};
    for (const auto& policy : {kDirect, CorvaneDistributionPolicy(std::string_view("beta")), CorvaneDistributionPolicy()}) {
        EXPECT_FALSE(policy.isAppStoreFreeEdition());
        EXPECT_EQ(policy.exposedCareModules().size(), 11u);
        EXPECT_EQ(policy.scannableCareModules(), nine);
        // Shredder and monitor are care modules that cannot be scanned, so this choice leaves
        // nothing and yields the full nine, just as an empty one does. A choice of scannable
        // modules is kept, but in module order: files and clean come back as clean, files.
        EXPECT_EQ(policy.scanModules({M::shredder, M::monitor}), nine);
        EXPECT_EQ(policy.scanModules({}), nine);
        EXPECT_EQ(policy.scanModules({M::files, M::clean}), (Modules{M::clean, M::files}));
        for (auto module : allCorvaneModules()) EXPECT_TRUE(policy.exposes(module));
        EXPECT_TRUE(policy.enablesMalwareScanner());
        EXPECT_TRUE(policy.requiresPrivilegedHelper());
    }
}

TEST(DistributionPolicy, ReadsTheChannelFromAnXmlInfoPlist) {
    auto plist = [](const std::string& value) {
        return "<?xml version=\"1.0\"?>\n<plist version=\"1.0\">\n<dict>\n\t<key>CFBundleName</key>\n\t<string>Corvane</string>\n"
               "\t<key>CorvaneDistributionChannel</key>\n\t" + value + "\n</dict>\n</plist>\n";
    };
    // Entities are decoded, but blanks and capitals survive. An empty string element gives an
    // empty string, while a missing key or a value of another type gives no value.
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {plist("<string>mac-app-store-free</string>"), "mac-app-store-free"},
        {plist("<string> Mac-App-Store-Free\n</string>"), " Mac-App-Store-Free\n"},
        {plist("<string/>"), ""},
        {plist("<string>a&amp;b&lt;c</string>"), "a&b<c"},
        {plist("<true/>"), std::nullopt},
        {plist("<integer>1</integer>"), std::nullopt},
        {"<plist><dict><key>Other</key><string>x</string></dict></plist>", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [xml, expected] : cases) {
        EXPECT_EQ(xmlPlistStringValue(xml, "CorvaneDistributionChannel"), expected) << xml;
    }

    testing::TempDir dir;
    const auto path = dir.write("Corvane.app/Contents/Info.plist", plist("<string> Mac-App-Store-Free\n</string>"));
    EXPECT_TRUE(CorvaneDistributionPolicy::fromSource(InfoPlistDistributionChannelSource(path)).isAppStoreFreeEdition());
    // A plist that does not exist, or a channel of the wrong type, is not an error; it ends in the
    // direct edition.
    EXPECT_EQ(CorvaneDistributionPolicy::fromSource(InfoPlistDistributionChannelSource(dir / "missing.plist")), kDirect);
    const auto boolean = dir.write("Other.plist", plist("<false/>"));
    EXPECT_EQ(CorvaneDistributionPolicy::fromSource(InfoPlistDistributionChannelSource(boolean)), kDirect);
}

TEST(DistributionPolicy, ShippedInfoPlistsNameTheirEditions) {
    // ctest names the source folder; run by hand, it is found from this file's own path.
    const char* root = std::getenv("CORVANE_TEST_SOURCE_DIR");
    // Three parent steps lead from this source file to Foundation, then to Tests, then to the
    // source root.
    const auto source = root ? std::filesystem::path(root)
                             : std::filesystem::path(__FILE__).parent_path().parent_path().parent_path();
    const auto packaging = source / "packaging";
    EXPECT_EQ(CorvaneDistributionPolicy::fromSource(InfoPlistDistributionChannelSource(packaging / "Info.plist")), kDirect);
    // This check also proves that the packaging folder was found, since a missing plist would give
    // the direct edition.
    EXPECT_EQ(CorvaneDistributionPolicy::fromSource(InfoPlistDistributionChannelSource(packaging / "Info-store.plist")),
              kStore);
}

TEST(DistributionPolicy, CurrentFollowsTheInjectedSource) {
    // A test program does not live in a bundle, so by default it is the direct edition.
    EXPECT_TRUE(InfoPlistDistributionChannelSource::runningProgramInfoPlistPath().empty());
    EXPECT_EQ(CorvaneDistributionPolicy::current(), kDirect);
    {
        ScopedDistributionChannel store("mac-app-store-free");
        EXPECT_EQ(CorvaneDistributionPolicy::current(), kStore);
        {
            // A blank override still counts as an override: it hides the store channel outside it
            // and normalises to direct. Leaving the scope brings the store channel back.
            ScopedDistributionChannel blank("  ");
            EXPECT_EQ(CorvaneDistributionPolicy::current(), kDirect);
        }
        EXPECT_EQ(CorvaneDistributionPolicy::current(), kStore);
    }
    EXPECT_EQ(CorvaneDistributionPolicy::current(), kDirect);
}

} // namespace
} // namespace corvane
