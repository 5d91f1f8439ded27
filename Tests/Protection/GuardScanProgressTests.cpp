#include "CorvaneCore/Protection/GuardScanner.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Protection/GuardScannerFixture.hpp"

namespace corvane {
namespace {

class GuardScanProgressReports : public testing::GuardScannerFixture {
protected:
    std::vector<GuardScanProgress> reports;
    GuardScanProgressHandler recorder() {
        return [this](const GuardScanProgress& progress) { reports.push_back(progress); };
    }
};

TEST_F(GuardScanProgressReports, WithoutMalwareScanningFiveReportsUseThePrivacyWording) {
    write("Downloads/payload.sh", launcherMarker());
    write("Library/Keychains/login.keychain-db", "keys");
    const GuardScanner privacyOnly(database, ArchiveMalwareScanner(archiveFolder), false);
    const auto result = privacyOnly.scan(context(), MalwareScanDepth::deep, recorder());

    struct Expected {
        GuardScanStage stage;
        const char* text;
        double fraction;
        std::int64_t candidates;
    };
    const Expected expected[] = {
        {GuardScanStage::preparing, "Preparing privacy and permission checks", 0.02, 0},
        {GuardScanStage::privacyStores, "Checking browser and privacy stores", 0.74, 0},
        {GuardScanStage::recentItems, "Checking recent item traces", 0.82, 1},
        {GuardScanStage::permissions, "Reviewing app permission declarations", 0.88, 1},
        {GuardScanStage::finishing, "Finalizing privacy results", 0.98, 1},
    };
    ASSERT_EQ(reports.size(), std::size(expected));
    for (std::size_t index = 0; index < reports.size(); ++index) {
        GuardScanProgress want;
        want.stage = expected[index].stage;
        want.currentWorkDescription = expected[index].text;
        want.fractionComplete = expected[index].fraction;
        want.candidateCount = expected[index].candidates;
        EXPECT_EQ(reports[index], want) << index;
    }
    ASSERT_EQ(result.candidates.size(), 1u); // the keychain; no file was read for markers
    EXPECT_EQ(result.candidates[0].displayName, "Saved passwords");
}

TEST_F(GuardScanProgressReports, MalwareRunWalksInspectsAndFinishesWithFixedFractions) {
    for (const char* name : {"a.sh", "b.sh", "c.sh", "d.sh"}) write(std::string("Downloads/") + name, launcherMarker());
    write("Downloads/skipped.md", launcherMarker());
    const auto result = scanner.scan(context(), MalwareScanDepth::quick, recorder());
    ASSERT_EQ(result.candidates.size(), 4u);

    ASSERT_GE(reports.size(), 6u);
    EXPECT_EQ(reports.front().currentWorkDescription, "Preparing malware, privacy, and permission checks");
    EXPECT_EQ(reports.back().stage, GuardScanStage::finishing);
    EXPECT_EQ(reports.back().currentWorkDescription, "Finalizing protection results");
    EXPECT_EQ(reports.back().candidateCount, 4);

    std::vector<GuardScanProgress> walk, inspection;
    for (const auto& report : reports) {
        if (report.stage == GuardScanStage::enumeratingFiles) walk.push_back(report);
        if (report.stage == GuardScanStage::scanningFiles) inspection.push_back(report);
    }
    ASSERT_FALSE(walk.empty()); // at least the first file of the root
    EXPECT_EQ(walk.front().scannedFiles, 1);
    EXPECT_NEAR(walk.front().fractionComplete, 0.04 + 1.0 / 20'000, 1e-12);
    EXPECT_EQ(walk.front().currentWorkDescription, "Indexing malware scan roots");

    // The file its name does not choose is opened too, for its first bytes.
    ASSERT_GE(inspection.size(), 3u); // after the walk, the first file and the last file
    EXPECT_EQ(inspection[0].estimatedTotalFiles, 5);
    EXPECT_EQ(inspection[0].scannedFiles, 0);
    EXPECT_DOUBLE_EQ(inspection[0].fractionComplete, 0.28);
    EXPECT_EQ(inspection[0].currentWorkDescription, "Checking malware scan files");
    EXPECT_EQ(inspection[1].scannedFiles, 1);
    EXPECT_NEAR(inspection[1].fractionComplete, 0.28 + 0.44 / 5, 1e-12);
    EXPECT_EQ(inspection.back().scannedFiles, 5);
    EXPECT_NEAR(inspection.back().fractionComplete, 0.72, 1e-12);
    for (const auto& report : reports) EXPECT_LT(report.fractionComplete, 1.0);
}

TEST_F(GuardScanProgressReports, NoInspectableFileSaysSoAndGoesOn) {
    temp.mkdir("home/Downloads/empty");
    scanner.scan(context(), MalwareScanDepth::quick, recorder());
    const auto found = std::find_if(reports.begin(), reports.end(),
                                    [](const auto& report) { return report.stage == GuardScanStage::scanningFiles; });
    ASSERT_NE(found, reports.end());
    EXPECT_EQ(found->currentWorkDescription, "No malware scan files found");
    EXPECT_EQ(found->estimatedTotalFiles, 0);
    EXPECT_DOUBLE_EQ(found->fractionComplete, 0.28);
    ASSERT_NE(found + 1, reports.end());
    EXPECT_EQ((found + 1)->stage, GuardScanStage::privacyStores);
}

TEST_F(GuardScanProgressReports, ArchivesAreReportedAsTheirOwnStage) {
    write("Downloads/image.dmg", "x");
    scanner.scan(context(), MalwareScanDepth::quick, recorder());
    const auto found = std::find_if(reports.begin(), reports.end(),
                                    [](const auto& report) { return report.stage == GuardScanStage::scanningArchives; });
    ASSERT_NE(found, reports.end());
    EXPECT_EQ(found->currentWorkDescription, "Inspecting archives and disk images");
    EXPECT_EQ(found->currentPath, (home / "Downloads/image.dmg").string());
}

TEST_F(GuardScanProgressReports, CancellingStopsWithoutAFinalReport) {
    for (int index = 0; index < 10; ++index) write("Downloads/file" + std::to_string(index) + ".sh", launcherMarker());
    write("Library/Keychains/login.keychain-db", "keys");
    auto cancellable = context();
    cancellable.cancellationToken = std::make_shared<ScanCancellationToken>();
    const auto token = cancellable.cancellationToken;
    GuardScanner oneReader = scanner;
    oneReader.maximumReadThreads = 1;
    const auto result = oneReader.scan(cancellable, MalwareScanDepth::quick, [&](const GuardScanProgress& progress) {
        reports.push_back(progress);
        if (progress.stage == GuardScanStage::scanningFiles && progress.scannedFiles == 1) token->cancel();
    });
    EXPECT_NE(reports.back().stage, GuardScanStage::finishing);
    EXPECT_EQ(reports.back().scannedFiles, 1); // nothing is reported once cancelled
    EXPECT_GE(result.candidates.size(), 1u);
    EXPECT_LE(result.candidates.size(), 10u);
    for (const auto& candidate : result.candidates) EXPECT_EQ(candidate.kind, CandidateKind::malwareThreat);

    reports.clear();
    const auto cancelledFirst = oneReader.scan(cancellable, MalwareScanDepth::quick, recorder());
    EXPECT_TRUE(cancelledFirst.candidates.empty());
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].stage, GuardScanStage::preparing);
}

} // namespace
} // namespace corvane
