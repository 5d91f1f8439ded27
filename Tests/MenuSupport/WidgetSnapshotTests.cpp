// The widget snapshot: normalisation, the one-line file form, validity, the reader's states, the
// folder rule, the writer's replace and the factory's rows.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "CorvaneCore/Foundation/FileOperationError.hpp"
#include "CorvaneCore/MenuSupport/WidgetSnapshot/WidgetSnapshotLocation.hpp"
#include "CorvaneCore/MenuSupport/WidgetSnapshot/WidgetSnapshotReader.hpp"
#include "CorvaneCore/MenuSupport/WidgetSnapshotFactory.hpp"
#include "CorvaneCore/MenuSupport/WidgetSnapshotWriter.hpp"
#include "CorvaneCore/Scan/DashboardModel.hpp"
#include "Support/TempDir.hpp"

namespace corvane {
namespace {

using testing::TempDir;

Date widgetTestDate(long long seconds) { return dateFromUnixSeconds(seconds); }

// 2026-05-20T08:00:00Z
constexpr long long kWidgetGenerated = 1779264000;

WidgetSnapshot widgetFixtureSnapshot() {
    return WidgetSnapshot::make(widgetTestDate(kWidgetGenerated), 2048, 84,
                                {{"clean", "Clean", "Caches / logs", std::nullopt}, {"apps", "Apps", std::nullopt, 512}},
                                widgetTestDate(kWidgetGenerated + 3600), WidgetMemoryPressureLevel::elevated, 100, 500);
}

const char* const kWidgetFixtureBytes =
    R"({"generatedAt":"2026-05-20T08:00:00Z","healthScore":84,"memoryPressureLevel":"elevated",)"
    R"("moduleStatuses":[{"detail":"Caches \/ logs","id":"clean","title":"Clean"},)"
    R"({"id":"apps","reclaimedBytes":512,"title":"Apps"}],"nextScheduledRunAt":"2026-05-20T09:00:00Z",)"
    R"("reclaimedSpaceBytes":2048,"schemaVersion":1,"storageFreeBytes":100,"storageTotalBytes":500})";

TEST(WidgetSnapshotFormTest, EncodesOneSortedLineAndDecodesBackEqual) {
    const auto snapshot = widgetFixtureSnapshot();
    const auto bytes = WidgetSnapshot::encodeJSON(snapshot);
    EXPECT_EQ(bytes, kWidgetFixtureBytes);
    EXPECT_EQ(WidgetSnapshot::decodeJSON(bytes), snapshot);

    const auto bare = WidgetSnapshot::make(widgetTestDate(kWidgetGenerated), 0, 50);
    EXPECT_EQ(WidgetSnapshot::encodeJSON(bare),
              R"({"generatedAt":"2026-05-20T08:00:00Z","healthScore":50,"memoryPressureLevel":"normal",)"
              R"("moduleStatuses":[],"reclaimedSpaceBytes":0,"schemaVersion":1})");
}

TEST(WidgetSnapshotFormTest, InitialiserNormalises) {
    const Date fractional = widgetTestDate(kWidgetGenerated) + std::chrono::milliseconds(900);
    std::vector<WidgetModuleStatus> seven(7, WidgetModuleStatus{"clean", "Clean", std::nullopt, std::nullopt});
    seven[0].id = "first";
    const auto snapshot = WidgetSnapshot::make(fractional, -10, 150, seven, widgetTestDate(-1) + std::chrono::milliseconds(500),
                                               WidgetMemoryPressureLevel::normal, -1, -1);
    EXPECT_EQ(snapshot.generatedAt, widgetTestDate(kWidgetGenerated));
    EXPECT_EQ(snapshot.nextScheduledRunAt, widgetTestDate(-1));  // -0.5 s floors to -1 s
    EXPECT_EQ(snapshot.reclaimedSpaceBytes, 0);
    EXPECT_EQ(snapshot.healthScore, 100);
    ASSERT_EQ(snapshot.moduleStatuses.size(), 5u);
    EXPECT_EQ(snapshot.moduleStatuses.front().id, "first");
    EXPECT_EQ(snapshot.storageFreeBytes, 0);
    EXPECT_EQ(snapshot.storageTotalBytes, 0);
    EXPECT_EQ(WidgetSnapshot::make(fractional, 0, -3).healthScore, 0);
    EXPECT_EQ(WidgetSnapshot::decodeJSON(WidgetSnapshot::encodeJSON(snapshot)), snapshot);
}

TEST(WidgetSnapshotFormTest, MemoryPressureFromThermalState) {
    const std::vector<std::pair<std::string, WidgetMemoryPressureLevel>> cases = {
        {"nominal", WidgetMemoryPressureLevel::normal},   {"fair", WidgetMemoryPressureLevel::normal},
        {"Serious", WidgetMemoryPressureLevel::normal},   {"", WidgetMemoryPressureLevel::normal},
        {"serious", WidgetMemoryPressureLevel::elevated}, {"critical", WidgetMemoryPressureLevel::critical},
    };
    for (const auto& [text, level] : cases) {
        EXPECT_EQ(widgetMemoryPressureLevelFromThermalState(text), level) << text;
    }
}

// Edits one key of the fixture text: the value is JSON text, or nullptr to remove the key.
std::string widgetFixtureWith(const std::string& key, const char* value) {
    auto json = nlohmann::json::parse(kWidgetFixtureBytes);
    if (value) {
        json[key] = nlohmann::json::parse(value);
    } else {
        json.erase(key);
    }
    return json.dump();
}

struct WidgetReadCase {
    const char* name;
    std::string bytes;
    WidgetSnapshotReadState state;
};

class WidgetSnapshotReaderTest : public ::testing::Test {
protected:
    TempDir folder;
    WidgetSnapshotReader reader{folder.path()};
    std::filesystem::path file() const { return folder / "widget-snapshot.json"; }
    WidgetSnapshotRead readAt(long long seconds) const { return reader.read(widgetTestDate(seconds)); }
};

TEST_F(WidgetSnapshotReaderTest, ClassifiesFileContents) {
    const std::vector<WidgetReadCase> cases = {
        {"fixture", kWidgetFixtureBytes, WidgetSnapshotReadState::fresh},
        {"no level", widgetFixtureWith("memoryPressureLevel", nullptr), WidgetSnapshotReadState::unreadable},
        {"unknown level", widgetFixtureWith("memoryPressureLevel", R"("high")"), WidgetSnapshotReadState::unreadable},
        {"fractional date", widgetFixtureWith("generatedAt", R"("2026-05-20T08:00:00.5Z")"), WidgetSnapshotReadState::unreadable},
        {"fractional score", widgetFixtureWith("healthScore", "50.5"), WidgetSnapshotReadState::unreadable},
        {"schema 2", widgetFixtureWith("schemaVersion", "2"), WidgetSnapshotReadState::unreadable},
        {"score 101", widgetFixtureWith("healthScore", "101"), WidgetSnapshotReadState::unreadable},
        {"score -1", widgetFixtureWith("healthScore", "-1"), WidgetSnapshotReadState::unreadable},
        {"reclaimed -1", widgetFixtureWith("reclaimedSpaceBytes", "-1"), WidgetSnapshotReadState::unreadable},
        {"six rows", widgetFixtureWith("moduleStatuses", R"([{"id":"a","title":"A"},{"id":"a","title":"A"},)"
                                                         R"({"id":"a","title":"A"},{"id":"a","title":"A"},)"
                                                         R"({"id":"a","title":"A"},{"id":"a","title":"A"}])"),
         WidgetSnapshotReadState::unreadable},
        {"free -1 with total", widgetFixtureWith("storageFreeBytes", "-1"), WidgetSnapshotReadState::unreadable},
        {"free -1 without total",
         [] {
             auto json = nlohmann::json::parse(kWidgetFixtureBytes);
             json.erase("storageTotalBytes");
             json["storageFreeBytes"] = -1;
             return json.dump();
         }(),
         WidgetSnapshotReadState::fresh},
        {"total -5 without free",
         [] {
             auto json = nlohmann::json::parse(kWidgetFixtureBytes);
             json.erase("storageFreeBytes");
             json["storageTotalBytes"] = -5;
             return json.dump();
         }(),
         WidgetSnapshotReadState::fresh},
        {"unknown key ignored", widgetFixtureWith("extra", "true"), WidgetSnapshotReadState::fresh},
        {"not JSON", "{", WidgetSnapshotReadState::unreadable},
        {"over 1 MiB", std::string(kWidgetFixtureBytes) + std::string((1 << 20), ' '), WidgetSnapshotReadState::unreadable},
    };
    for (const auto& testCase : cases) {
        folder.write("widget-snapshot.json", testCase.bytes);
        const auto result = readAt(kWidgetGenerated + 60);
        EXPECT_EQ(result.state, testCase.state) << testCase.name;
        EXPECT_EQ(result.snapshot.has_value(), testCase.state == WidgetSnapshotReadState::fresh) << testCase.name;
        EXPECT_EQ(result.age.has_value(), testCase.state == WidgetSnapshotReadState::fresh) << testCase.name;
    }
}

TEST_F(WidgetSnapshotReaderTest, AgesAgainstTheSixHourLimit) {
    folder.write("widget-snapshot.json", kWidgetFixtureBytes);
    const auto atLimit = readAt(kWidgetGenerated + 21'600);
    EXPECT_EQ(atLimit.state, WidgetSnapshotReadState::fresh);
    EXPECT_TRUE(atLimit.isRenderable());
    EXPECT_EQ(atLimit.age, 21'600.0);

    const auto past = readAt(kWidgetGenerated + 21'601);
    EXPECT_EQ(past.state, WidgetSnapshotReadState::stale);
    EXPECT_EQ(past.snapshot, widgetFixtureSnapshot());
    EXPECT_EQ(past.age, 21'601.0);
    EXPECT_FALSE(past.isRenderable());

    const auto future = readAt(kWidgetGenerated - 600);
    EXPECT_EQ(future.state, WidgetSnapshotReadState::fresh);
    EXPECT_EQ(future.age, 0.0);
}

TEST_F(WidgetSnapshotReaderTest, MissingFileAndFolderInItsPlace) {
    EXPECT_EQ(readAt(kWidgetGenerated), (WidgetSnapshotRead{std::nullopt, WidgetSnapshotReadState::missing, std::nullopt}));
    folder.mkdir("widget-snapshot.json");
    EXPECT_EQ(readAt(kWidgetGenerated).state, WidgetSnapshotReadState::unreadable);
}

TEST(WidgetSnapshotLocationTest, FollowsTheGroupFolderElseTheLayoutsSupportFolder) {
    TempDir home;
    const auto mac = HomeLayout::macOS();
    const auto linux = HomeLayout::freedesktop(home.path(), {});
    EXPECT_EQ(WidgetSnapshotLocation::directory(home.path(), mac), home / "Library/Application Support/Corvane");
    EXPECT_EQ(WidgetSnapshotLocation::directory(home.path(), linux), home / ".local/share/Corvane");

    home.write("Library/Group Containers/group.com.brellix.shared");  // a plain file does not count
    EXPECT_EQ(WidgetSnapshotLocation::directory(home.path(), mac), home / "Library/Application Support/Corvane");

    std::filesystem::remove(home / "Library/Group Containers/group.com.brellix.shared");
    home.mkdir("Library/Group Containers/group.com.brellix.shared");
    EXPECT_EQ(WidgetSnapshotLocation::directory(home.path(), linux), home / "Library/Group Containers/group.com.brellix.shared");
}

TEST(WidgetSnapshotWriterTest, CreatesTheFolderReplacesTheFileAndLeavesNoTemporary) {
    TempDir root;
    const auto folder = root / "not/yet";
    const WidgetSnapshotWriter writer(folder);
    EXPECT_EQ(writer.write(WidgetSnapshot::make(widgetTestDate(kWidgetGenerated), 0, 10)), folder / "widget-snapshot.json");
    EXPECT_EQ(writer.write(widgetFixtureSnapshot()), folder / "widget-snapshot.json");
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{"widget-snapshot.json"});
    EXPECT_EQ(WidgetSnapshotReader(folder).read(widgetTestDate(kWidgetGenerated)).snapshot, widgetFixtureSnapshot());
}

TEST(WidgetSnapshotWriterTest, SerializerFailureTouchesNothing) {
    TempDir root;
    const auto folder = root / "target";
    const WidgetSnapshotWriter writer(folder, [](const WidgetSnapshot&) -> std::string {
        throw WidgetSnapshotCodingError("no");
    });
    EXPECT_THROW(writer.write(widgetFixtureSnapshot()), WidgetSnapshotCodingError);
    EXPECT_FALSE(std::filesystem::exists(folder));
}

CorvaneRecommendation widgetRecommendation(CorvaneModule module, std::string title) {
    CorvaneRecommendation recommendation;
    recommendation.module = module;
    recommendation.title = std::move(title);
    return recommendation;
}

TEST(WidgetSnapshotFactoryTest, OneRowPerModuleUpToTheLimit) {
    DashboardModel dashboard;
    dashboard.healthScore = 130;
    dashboard.reclaimedSpaceBytes = -1;
    for (const auto& [module, text] : std::vector<std::pair<CorvaneModule, std::string>>{
             {CorvaneModule::clean, "first clean"}, {CorvaneModule::clean, "second clean"}, {CorvaneModule::apps, "apps"},
             {CorvaneModule::files, "files"}, {CorvaneModule::tune, "tune"}}) {
        dashboard.topRecommendations.push_back(widgetRecommendation(module, text));
    }
    SystemSnapshot system;
    system.memory.thermalState = "fair";
    const auto snapshot = WidgetSnapshotFactory::snapshot(dashboard, system, std::nullopt, std::nullopt, 3,
                                                          widgetTestDate(kWidgetGenerated));
    std::vector<std::string> ids;
    for (const auto& status : snapshot.moduleStatuses) ids.push_back(status.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"clean", "apps", "files"}));
    EXPECT_EQ(snapshot.moduleStatuses.front().detail, "first clean");
    EXPECT_EQ(snapshot.moduleStatuses.front().title, title(CorvaneModule::clean));
    EXPECT_EQ(snapshot.healthScore, 100);
    EXPECT_EQ(snapshot.reclaimedSpaceBytes, 0);
    EXPECT_EQ(snapshot.memoryPressureLevel, WidgetMemoryPressureLevel::normal);
    EXPECT_FALSE(snapshot.nextScheduledRunAt);
    EXPECT_FALSE(snapshot.storageFreeBytes);
    EXPECT_FALSE(snapshot.storageTotalBytes);

    const auto wide = WidgetSnapshotFactory::snapshot(dashboard, system, std::nullopt, std::nullopt, 8,
                                                      widgetTestDate(kWidgetGenerated));
    EXPECT_EQ(wide.moduleStatuses.size(), 4u);
}

TEST(WidgetSnapshotFactoryTest, NextRunLevelAndStorageSources) {
    DashboardModel dashboard;
    dashboard.systemSummary.storage = StorageMetric{"/", 1000, 300, 250};
    SystemSnapshot system;
    system.memory.thermalState = "serious";
    system.protection.nextBackgroundScanAt = widgetTestDate(kWidgetGenerated + 10);
    system.storage = StorageMetric{"/", 9, 9, 9};
    const auto fromSystem = WidgetSnapshotFactory::snapshot(dashboard, system, std::nullopt, std::nullopt, 3,
                                                            widgetTestDate(kWidgetGenerated));
    EXPECT_EQ(fromSystem.nextScheduledRunAt, widgetTestDate(kWidgetGenerated + 10));
    EXPECT_EQ(fromSystem.memoryPressureLevel, WidgetMemoryPressureLevel::elevated);
    EXPECT_EQ(fromSystem.storageFreeBytes, 250);
    EXPECT_EQ(fromSystem.storageTotalBytes, 1000);

    const auto given = WidgetSnapshotFactory::snapshot(dashboard, system, widgetTestDate(kWidgetGenerated + 99),
                                                       WidgetMemoryPressureLevel::critical, 3, widgetTestDate(kWidgetGenerated));
    EXPECT_EQ(given.nextScheduledRunAt, widgetTestDate(kWidgetGenerated + 99));
    EXPECT_EQ(given.memoryPressureLevel, WidgetMemoryPressureLevel::critical);
}

} // namespace
} // namespace corvane
