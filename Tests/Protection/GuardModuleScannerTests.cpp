#include "CorvaneCore/Scan/WiredModuleScanners.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "CorvaneCore/Foundation/CorvaneSettings.hpp"
#include "Protection/GuardScannerFixture.hpp"
#include "Support/ScopedEnvironment.hpp"

namespace corvane {
namespace {

class GuardModuleWiring : public testing::GuardScannerFixture {};

TEST_F(GuardModuleWiring, OnePassScanRunsTheGuardScannerWithTheSettingsOptionsAndLiveProgress) {
    write("Downloads/payload.sh", launcherMarker());
    write("Documents/notes.txt", launcherMarker());
    CorvaneSettings settings;
    settings.malwareScanDepth = MalwareScanDepth::quick; // Documents is not a quick root
    const GuardModuleScanner module(scanner);
    std::vector<VellScanLiveProgress> live;
    const auto result = module.scan(context(), settings, [&](const VellScanLiveProgress& progress) { live.push_back(progress); });
    ASSERT_EQ(result.candidates.size(), 1u);
    EXPECT_EQ(result.candidates[0].path, "~/Downloads/payload.sh");
    ASSERT_FALSE(live.empty());
    EXPECT_EQ(live.front().currentWorkDescription, "Preparing malware, privacy, and permission checks");
    EXPECT_EQ(live.back().currentWorkDescription, "Finalizing protection results");
    EXPECT_DOUBLE_EQ(live.back().fractionComplete, 0.98);
    EXPECT_EQ(live.back().candidateCount, 1);

    settings.malwareScanDepth = MalwareScanDepth::standard;
    EXPECT_EQ(module.scan(context(), settings, {}).candidates.size(), 2u);
}

TEST(GuardModuleLiveProgress, CarriesTheScannersOwnValues) {
    GuardScanProgress progress;
    progress.stage = GuardScanStage::scanningFiles;
    progress.scannedFiles = 3;
    progress.estimatedTotalFiles = 4;
    progress.candidateCount = 2;
    progress.currentPath = "/home/someone/Downloads/a.sh";
    progress.currentWorkDescription = "Checking malware scan files";
    progress.fractionComplete = 0.61;
    const auto live = GuardModuleScanner::liveProgress(progress);
    EXPECT_EQ(live, (VellScanLiveProgress{"/home/someone/Downloads/a.sh", 3, 4, "Checking malware scan files", 2, 0.61}));
}

TEST_F(GuardModuleWiring, TheDefaultEngineScansWithTheBuiltInDatabaseWhenNoVerifiedFileExists) {
    testing::ScopedEnvironment environment;
    environment.set("HOME", home.c_str());
    environment.set("CORVANE_UPDATE_TRUSTED_PUBLIC_KEY", nullptr);
    write("Downloads/payload.sh", launcherMarker());
    const auto engine = makeVellScanEngine();
    ASSERT_NE(engine.guardScanner, nullptr);
    const auto result = engine.guardScanner->scan(context(), CorvaneSettings{}, {});
    ASSERT_EQ(result.candidates.size(), 1u);
    EXPECT_EQ(result.candidates[0].metadata.at("databaseVersion"), "local-malware-db-1");
}

} // namespace
} // namespace corvane
