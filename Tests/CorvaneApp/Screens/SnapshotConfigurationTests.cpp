// What a snapshot run reads from its environment, and the names of the files it writes.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "CorvaneApp/Snapshot/SnapshotConfiguration.hpp"

namespace corvane::app {
namespace {

SnapshotEnvironment snapshotFakeEnvironment(std::map<std::string, std::string> values) {
    return [values = std::move(values)](std::string_view name) -> std::optional<std::string> {
        const auto found = values.find(std::string(name));
        if (found == values.end()) return std::nullopt;
        return found->second;
    };
}

TEST(SnapshotConfiguration, NothingWithoutTheFolderAndDefaultsWithItAlone) {
    EXPECT_FALSE(SnapshotConfiguration::read(snapshotFakeEnvironment({{"CORVANE_SNAPSHOT_MODULES", "apps"}})));
    const auto configuration = SnapshotConfiguration::read(snapshotFakeEnvironment({{"CORVANE_SNAPSHOT_DIR", ""}}));
    ASSERT_TRUE(configuration);
    EXPECT_EQ(configuration->outputFolder, "");
    EXPECT_EQ(configuration->modules, defaultSnapshotModules());
    EXPECT_EQ(configuration->modules.size(), 16u);
    EXPECT_EQ(configuration->appearances, (std::vector<std::string>{"light", "dark"}));
    EXPECT_FALSE(configuration->onboarding);
    EXPECT_EQ(configuration->onboardingStep, "welcome");
    EXPECT_EQ(configuration->width, 1440);
    EXPECT_EQ(configuration->height, 900);
    EXPECT_FALSE(configuration->forceAppearance);

    const auto forced = SnapshotConfiguration::read(snapshotFakeEnvironment(
        {{"CORVANE_SNAPSHOT_DIR", "/x"}, {"CORVANE_FORCE_APPEARANCE", ""}, {"CORVANE_SNAPSHOT_ONBOARDING", "1"}}));
    EXPECT_TRUE(forced->forceAppearance);
    EXPECT_TRUE(forced->onboarding);
}

TEST(SnapshotConfiguration, ModuleListsKeepExactNamesAndRepeats) {
    struct Case {
        std::optional<std::string> value;
        std::vector<CorvaneModule> modules;
    };
    const Case cases[] = {
        {"apps,Tools,nothing", {CorvaneModule::apps}},
        {"files,,files,", {CorvaneModule::files, CorvaneModule::files}},
        {" files", defaultSnapshotModules()},
        {"nothing,VellScan", defaultSnapshotModules()},
        {",,,", defaultSnapshotModules()},
        {std::nullopt, defaultSnapshotModules()},
        {"vellScan,safety", {CorvaneModule::vellScan, CorvaneModule::safety}},
    };
    for (const auto& c : cases) EXPECT_EQ(snapshotModules(c.value), c.modules) << c.value.value_or("(missing)");
}

TEST(SnapshotConfiguration, AppearanceListsAreUsedAsGiven) {
    EXPECT_EQ(snapshotAppearances(std::nullopt), (std::vector<std::string>{"light", "dark"}));
    EXPECT_EQ(snapshotAppearances(",,,"), std::vector<std::string>{});
    EXPECT_EQ(snapshotAppearances(""), std::vector<std::string>{});
    EXPECT_EQ(snapshotAppearances("system,,Dark ,dark"), (std::vector<std::string>{"system", "Dark ", "dark"}));
}

TEST(SnapshotConfiguration, NumbersMustBeTheWholeTextWithoutLeadingSpace) {
    struct Case {
        const char* text;
        std::optional<double> number;
    };
    const Case cases[] = {
        {"1280", 1280},   {"1280.5", 1280.5}, {"-40", -40},         {"+12", 12},       {"1e3", 1000},
        {" 1280", {}},    {"1280 ", {}},      {"\t5", {}},          {"", {}},          {"wide", {}},
        {"12px", {}},     {"0x10", 16},       {"1,5", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(parseSnapshotNumber(c.text), c.number) << '"' << c.text << '"';
    EXPECT_TRUE(std::isnan(*parseSnapshotNumber("nan")));
}

TEST(SnapshotConfiguration, WindowSizesFallBackWhenUnusable) {
    struct Case {
        std::optional<std::string> value;
        double width;
    };
    const Case cases[] = {
        {std::nullopt, 1440}, {" 1280", 1440}, {"word", 1440}, {"1280.5", 1280.5}, {"0", 1440},
        {"-800", 1440},       {"inf", 1440},   {"nan", 1440},  {"1280", 1280},
    };
    for (const auto& c : cases) EXPECT_EQ(snapshotDimension(c.value, 1440), c.width) << c.value.value_or("(missing)");
}

TEST(SnapshotConfiguration, ScrollPositionsAndTheirFileNames) {
    EXPECT_EQ(snapshotScrollPositions(std::nullopt), std::vector<double>{0});
    EXPECT_EQ(snapshotScrollPositions(""), std::vector<double>{});
    EXPECT_EQ(snapshotScrollPositions("0,600,-40,12.7"), (std::vector<double>{0, 600, -40, 12.7}));
    // Unparsable, not finite or beyond 2^53: position 0.
    EXPECT_EQ(snapshotScrollPositions("word,nan,inf,-inf,1e300,9007199254740994"), (std::vector<double>(6, 0.0)));
    EXPECT_EQ(snapshotScrollPositions("9007199254740992"), std::vector<double>{9007199254740992.0});

    struct Case {
        double position;
        const char* name;
    };
    const Case cases[] = {
        {0, "files-light.png"},           {600, "files-scroll600-light.png"}, {-40, "files-scroll-40-light.png"},
        {12.7, "files-scroll12-light.png"}, {-0.5, "files-scroll0-light.png"},
    };
    for (const auto& c : cases) EXPECT_EQ(moduleCaptureFileName(CorvaneModule::files, c.position, "light"), c.name);
    EXPECT_EQ(pendingAppsCaptureFileName("dark"), "apps-pending-dark.png");
    EXPECT_EQ(onboardingCaptureFileName("permissions", "light"), "onboarding-permissions-light.png");
}

TEST(SnapshotConfiguration, NamePartsThatWouldLeaveTheFolderMakeNoFile) {
    for (const std::string& step : std::vector<std::string>{"/", "../x", ".", "..", std::string("a\0b", 3)}) {
        EXPECT_EQ(onboardingCaptureFileName(step, "light"), std::nullopt) << step;
    }
    EXPECT_EQ(onboardingCaptureFileName("...", "light"), "onboarding-...-light.png");
    EXPECT_EQ(moduleCaptureFileName(CorvaneModule::files, 0, "../dark"), std::nullopt);
    EXPECT_EQ(pendingAppsCaptureFileName(".."), std::nullopt);
    EXPECT_EQ(describedCaptureFileName("onboarding-", "../x", "light"), "onboarding-../x-light.png");
}

} // namespace
} // namespace corvane::app
