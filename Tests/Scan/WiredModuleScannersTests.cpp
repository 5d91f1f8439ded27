#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "CorvaneCore/Scan/HealthScorer.hpp"
#include "CorvaneCore/Scan/VellScanSelectionPlanner.hpp"
#include "CorvaneCore/Scan/WiredModuleScanners.hpp"
#include "ScanTestSupport.hpp"
#include "Support/TempDir.hpp"

namespace corvane {
namespace {

using Stage = FileScanProgress::Stage;

TEST(WiredModuleScannersTest, FilesProgressBecomesALiveValueNamingItsStage) {
    const std::pair<Stage, const char*> stages[] = {
        {Stage::indexing, "Indexing files"},
        {Stage::largeFiles, "Checking large and old files"},
        {Stage::duplicates, "Hashing duplicate candidates"},
        {Stage::similarImages, "Comparing similar images"},
        {Stage::downloads, "Reviewing downloads"},
        {Stage::finishing, "Finalizing Files results"},
    };
    for (const auto& [stage, text] : stages) {
        const FileScanProgress progress(stage, 120, 7500, std::string("/home/u/Documents/a.pdf"), 4, 0.5);
        const auto live = FilesModuleScanner::liveProgress(progress);
        EXPECT_EQ(live.currentWorkDescription, text);
        EXPECT_EQ(live.scannedItemCount, 120);
        EXPECT_EQ(live.estimatedItemCount, 7500);
        EXPECT_EQ(live.currentPath, "/home/u/Documents/a.pdf");
        EXPECT_EQ(live.candidateCount, 4);
        EXPECT_DOUBLE_EQ(live.fractionComplete, 0.5);
    }
    const FileScanProgress unestimated(Stage::indexing, 1, std::nullopt, std::nullopt, 0, 0.1);
    EXPECT_FALSE(FilesModuleScanner::liveProgress(unestimated).estimatedItemCount.has_value());
    EXPECT_FALSE(FilesModuleScanner::liveProgress(unestimated).currentPath.has_value());
}

TEST(WiredModuleScannersTest, LocalAIWorkTextsByStage) {
    const std::optional<std::string> own = "Reading shard 3 of 9";
    const std::optional<std::string> name = "llama-3-8b";
    EXPECT_EQ(localAIProgressDescription("inventory", 5, own, name), "Inventorying Local AI locations");
    EXPECT_EQ(localAIProgressDescription("finishing", 5, own, name), "Finalizing Local AI map");
    EXPECT_EQ(localAIProgressDescription("measuring", 5, own, name), "Reading shard 3 of 9");
    EXPECT_EQ(localAIProgressDescription("measuring", 0, own, name), "Mapping llama-3-8b");
    EXPECT_EQ(localAIProgressDescription("measuring", 0, own, std::nullopt), "Mapping Local AI artifacts");
}

TEST(WiredModuleScannersTest, DefaultEngineWiresEveryModule) {
    const auto engine = makeVellScanEngine();
    const CorvaneSettings settings;
    EXPECT_THAT(engine.enabledScanModules(settings),
                ::testing::ElementsAre(CorvaneModule::clean, CorvaneModule::guardModule, CorvaneModule::tune,
                                       CorvaneModule::apps, CorvaneModule::files, CorvaneModule::storageMap,
                                       CorvaneModule::cloud, CorvaneModule::localAI, CorvaneModule::siliconHealth));
    EXPECT_TRUE(engine.unavailableScanModules(settings).empty());
}

// One whole scan with the real scanners over a small home folder made for the test.
TEST(WiredModuleScannersTest, OnePassScanOverAFixtureHome) {
    const testing::TempDir home;
    const testing::TempDir root;
    home.write("Library/Caches/com.example.editor/cache.db", std::string(64 * 1024, 'c'));
    home.write("Library/Logs/editor.log", std::string(8 * 1024, 'l'));
    home.write("Documents/video.mov", std::string(300 * 1024, 'v'));
    home.write("Documents/notes.txt", "hello");
    home.write("Library/CloudStorage/Dropbox/film.mov", std::string(300 * 1024, 'f'));
    home.write("Movies/film.mov", std::string(300 * 1024, 'f'));

    CorvaneSettings settings;
    settings.largeFileThresholdBytes = 200 * 1024;
    ScanContext context;
    context.homeDirectory = home.path();
    context.systemRoot = root.path();
    context.maximumTraversalDepth = 12;
    context.now = std::chrono::system_clock::now();

    std::vector<VellScanProgress> published;
    const auto report = makeVellScanEngine().scan(context, settings, testing::makeEvaluator({}, home.path()),
                                                  std::make_shared<ScanCancellationToken>(),
                                                  [&](const VellScanProgress& value) { published.push_back(value); });

    const auto has = [&](CorvaneModule module, CandidateKind kind) {
        return std::any_of(report.candidates.begin(), report.candidates.end(),
                           [&](const auto& c) { return c.module == module && c.kind == kind; });
    };
    EXPECT_TRUE(has(CorvaneModule::clean, CandidateKind::userCache));
    EXPECT_TRUE(has(CorvaneModule::files, CandidateKind::largeFile));
    EXPECT_TRUE(has(CorvaneModule::storageMap, CandidateKind::storageNode));
    const auto cloudCopy = std::find_if(report.candidates.begin(), report.candidates.end(), [](const auto& c) {
        return c.module == CorvaneModule::cloud && c.path == "~/Movies/film.mov";
    });
    ASSERT_NE(cloudCopy, report.candidates.end());
    EXPECT_EQ(cloudCopy->metadata.at("provider"), "Dropbox");
    EXPECT_TRUE(has(CorvaneModule::cloud, CandidateKind::cloudFile));
    // The swap finding or the baseline card, or, on a machine where other programs hold much memory
    // and no swap is in use, the memory-pressure findings that take the baseline card's place.
    EXPECT_TRUE(has(CorvaneModule::siliconHealth, CandidateKind::ssdSwapWriteRisk) ||
                has(CorvaneModule::siliconHealth, CandidateKind::memoryPressure));
    for (const auto& candidate : report.candidates) {
        EXPECT_EQ(candidate.metadata.at("safetyRulesVersion"), "test-rules-7");
    }
    EXPECT_EQ(report.candidates, VellScanEngine::sortedCandidates(report.candidates));
    ASSERT_FALSE(published.empty());
    EXPECT_EQ(published.back().phase, VellScanProgress::Phase::finished);
    EXPECT_EQ(published.back().completedModules, 9);
    EXPECT_EQ(published.back().foundCandidates, static_cast<std::int64_t>(report.candidates.size()));

    const auto plan = VellScanSelectionPlanner(ActionExecutor(home.path() / "q", home.path())).plan(report);
    EXPECT_EQ(plan.selectedCount() + plan.reviewCount() + plan.manualWorkflowCount() + plan.blockedCount(),
              report.candidates.size());
    EXPECT_GE(HealthScorer(HomeLayoutKind::macOS).score(report).score, 8);
}

} // namespace
} // namespace corvane
