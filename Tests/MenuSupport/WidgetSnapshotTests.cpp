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

    // Before the app has a score the record carries none, and reads back without one.
    const auto unscored = WidgetSnapshot::make(widgetTestDate(kWidgetGenerated), 0, std::nullopt);
    const auto unscoredBytes = WidgetSnapshot::encodeJSON(unscored);
    EXPECT_EQ(unscoredBytes, R"({"generatedAt":"2026-05-20T08:00:00Z","memoryPressureLevel":"normal",)"
                             R"("moduleStatuses":[],"reclaimedSpaceBytes":0,"schemaVersion":1})");
    EXPECT_EQ(WidgetSnapshot::decodeJSON(unscoredBytes), unscored);
    EXPECT_EQ(unscored.healthScore, std::nullopt);
    EXPECT_TRUE(unscored.isValidForDisplay());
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
        {"no score yet", widgetFixtureWith("healthScore", nullptr), WidgetSnapshotReadState::fresh},
        {"score null", widgetFixtureWith("healthScore", "null"), WidgetSnapshotReadState::fresh},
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

ScanCandidate widgetFinding(CorvaneModule module, std::string path, std::int64_t size) {
    ScanCandidate candidate;
    candidate.module = module;
    candidate.path = std::move(path);
    candidate.sizeBytes = size;
    return candidate;
}

// The snapshot carries what the user can write, the size and what is used as df counts it (size
// less every free block), and the used bytes come back from the file.
TEST(WidgetSnapshotFactoryTest, StorageFiguresAreNamedForWhatTheyAre) {
    DashboardModel dashboard;
    dashboard.systemSummary.storage = StorageMetric{"/", 1000, 400, 100};
    const auto snapshot = WidgetSnapshotFactory::snapshot(dashboard, SystemSnapshot{}, nullptr, std::nullopt,
                                                          std::nullopt, std::nullopt, 3, widgetTestDate(kWidgetGenerated));
    EXPECT_EQ(snapshot.storageFreeBytes, 100);
    EXPECT_EQ(snapshot.storageTotalBytes, 1000);
    EXPECT_EQ(snapshot.storageUsedBytes, 600);
    const auto bytes = WidgetSnapshot::encodeJSON(snapshot);
    EXPECT_NE(bytes.find(R"("storageUsedBytes":600)"), std::string::npos) << bytes;
    EXPECT_EQ(WidgetSnapshot::decodeJSON(bytes), snapshot);
}

// The rows are modules, from what the latest report found, not recommendations: before a scan the
// widget says "Run a scan to see module status." instead of listing advice as modules.
TEST(WidgetSnapshotFactoryTest, RowsAreTheReportsModulesLargestFirstUpToTheLimit) {
    DashboardModel dashboard;
    dashboard.healthScore = 100;
    dashboard.reclaimedSpaceBytes = -1;
    CorvaneRecommendation advice;
    advice.module = CorvaneModule::settings;
    advice.title = "Grant Full Disk Access";
    dashboard.topRecommendations = {advice};
    SystemSnapshot system;
    system.memory.thermalState = "fair";

    const auto unscanned = WidgetSnapshotFactory::snapshot(dashboard, system, nullptr, std::nullopt, std::nullopt,
                                                           std::nullopt, 3, widgetTestDate(kWidgetGenerated));
    EXPECT_TRUE(unscanned.moduleStatuses.empty());
    EXPECT_EQ(unscanned.healthScore, std::nullopt);  // no score the app does not show
    EXPECT_EQ(unscanned.reclaimedSpaceBytes, 0);
    EXPECT_EQ(unscanned.memoryPressureLevel, WidgetMemoryPressureLevel::normal);
    EXPECT_FALSE(unscanned.nextScheduledRunAt);
    EXPECT_FALSE(unscanned.storageFreeBytes);
    EXPECT_FALSE(unscanned.storageTotalBytes);

    ScanReport report;
    report.candidates = {
        widgetFinding(CorvaneModule::clean, "/h/.cache", 3'000'000),
        widgetFinding(CorvaneModule::clean, "/h/.cache/a", 2'000'000),  // inside the first: adds nothing
        widgetFinding(CorvaneModule::files, "/h/big.iso", 2'000'000'000),
        widgetFinding(CorvaneModule::apps, "/h/app", 3'000'000),
        widgetFinding(CorvaneModule::siliconHealth, "", 0),
        widgetFinding(CorvaneModule::siliconHealth, "", 0),
        widgetFinding(CorvaneModule::tune, "/h/login", 0),
    };
    const auto scanned = WidgetSnapshotFactory::snapshot(dashboard, system, &report, 130, std::nullopt, std::nullopt, 3,
                                                         widgetTestDate(kWidgetGenerated));
    std::vector<std::string> rows;
    for (const auto& status : scanned.moduleStatuses) {
        rows.push_back(status.id + " | " + status.title + " | " + status.detail.value_or("-"));
        EXPECT_FALSE(status.reclaimedBytes);
    }
    // Ties in size go to the module with more findings, then to the module order.
    EXPECT_EQ(rows, (std::vector<std::string>{"files | Files | 1 finding \u00B7 2 GB",
                                              "clean | Clean | 2 findings \u00B7 3 MB",
                                              "apps | Apps | 1 finding \u00B7 3 MB"}));
    EXPECT_EQ(scanned.healthScore, 100);

    const auto wide = WidgetSnapshotFactory::moduleStatuses(report, 8);
    ASSERT_EQ(wide.size(), 5u);
    EXPECT_EQ(wide[3].detail, "2 findings");
    EXPECT_EQ(wide[3].id, "siliconHealth");
    EXPECT_EQ(wide[4].id, "tune");
    EXPECT_TRUE(WidgetSnapshotFactory::moduleStatuses(report, 0).empty());
}

// The storage map lists the home and its largest folders: a map of the disk, never a module's
// bytes, so the top modules never add up to more than the home.
TEST(WidgetSnapshotFactoryTest, StorageMapNodesAreNoModulesBytes) {
    ScanReport report;
    auto home = widgetFinding(CorvaneModule::storageMap, "/h", 3'520'000'000);
    home.kind = CandidateKind::storageNode;
    auto documents = widgetFinding(CorvaneModule::storageMap, "/h/Documents", 2'430'000'000);
    documents.kind = CandidateKind::storageNode;
    report.candidates = {home, documents, widgetFinding(CorvaneModule::clean, "/h/.cache", 3'000'000)};
    std::vector<std::string> rows;
    for (const auto& status : WidgetSnapshotFactory::moduleStatuses(report, 3)) rows.push_back(status.detail.value_or("-"));
    EXPECT_EQ(rows, (std::vector<std::string>{"1 finding \u00B7 3 MB", "2 findings"}));
}

TEST(WidgetSnapshotFactoryTest, NextRunLevelAndStorageSources) {
    DashboardModel dashboard;
    dashboard.systemSummary.storage = StorageMetric{"/", 1000, 300, 250};
    SystemSnapshot system;
    system.memory.thermalState = "serious";
    system.protection.nextBackgroundScanAt = widgetTestDate(kWidgetGenerated + 10);
    system.storage = StorageMetric{"/", 9, 9, 9};
    const auto fromSystem = WidgetSnapshotFactory::snapshot(dashboard, system, nullptr, 70, std::nullopt, std::nullopt,
                                                            3, widgetTestDate(kWidgetGenerated));
    EXPECT_EQ(fromSystem.nextScheduledRunAt, widgetTestDate(kWidgetGenerated + 10));
    EXPECT_EQ(fromSystem.memoryPressureLevel, WidgetMemoryPressureLevel::elevated);
    EXPECT_EQ(fromSystem.storageFreeBytes, 250);
    EXPECT_EQ(fromSystem.storageTotalBytes, 1000);

    const auto given = WidgetSnapshotFactory::snapshot(dashboard, system, nullptr, 70, widgetTestDate(kWidgetGenerated + 99),
                                                       WidgetMemoryPressureLevel::critical, 3, widgetTestDate(kWidgetGenerated));
    EXPECT_EQ(given.nextScheduledRunAt, widgetTestDate(kWidgetGenerated + 99));
    EXPECT_EQ(given.memoryPressureLevel, WidgetMemoryPressureLevel::critical);
}

} // namespace
} // namespace corvane
