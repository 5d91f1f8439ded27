#include <gtest/gtest.h>

#include <cmath>

#include "CorvaneCore/Files/FileScanOptions.hpp"

namespace corvane {
namespace {

TEST(FileScanOptions, PredefinedSets) {
    const auto& highVolume = FileSystemUtilities::highVolumeSkippedDirectoryNames();
    const FileScanOptions quick{2500, 7500, 1500, 0, std::nullopt, 60, 80, 0, 80, highVolume};
    const FileScanOptions balanced{20000, 50000, 8000, 250, 16'777'216, 120, 200, 120, 200, highVolume};
    const FileScanOptions deep{75000, 75000, 15000, 1000, 33'554'432, 300, 500, 300, 500, highVolume};
    EXPECT_EQ(FileScanOptions::vellScanQuick(), quick);
    EXPECT_EQ(FileScanOptions::vellScanBalanced(), balanced);
    EXPECT_EQ(FileScanOptions::vellScanDeep(), deep);
    EXPECT_EQ(FileScanOptions::vellScan(), quick);
    EXPECT_EQ(FileScanOptions::vellScan(VellScanDepth::quick), quick);
    EXPECT_EQ(FileScanOptions::vellScan(VellScanDepth::balanced), balanced);
    EXPECT_EQ(FileScanOptions::vellScan(VellScanDepth::deep), deep);
    EXPECT_EQ(FileScanOptions::comprehensive(), FileScanOptions{});
    EXPECT_EQ(highVolume.size(), 15u);
    EXPECT_TRUE(highVolume.count("node_modules") && highVolume.count("Build") && highVolume.count("build"));
}

TEST(FileScanOptions, EstimatesAndBudgetText) {
    EXPECT_EQ(FileScanOptions::vellScanQuick().estimatedTotalFiles(4), 7500);
    EXPECT_EQ(FileScanOptions::vellScanQuick().estimatedTotalFiles(2), 5000);
    EXPECT_EQ(FileScanOptions::vellScanDeep().estimatedTotalFiles(1), 75000);
    EXPECT_EQ(FileScanOptions::comprehensive().estimatedTotalFiles(3), std::nullopt);
    FileScanOptions perRoot;
    perRoot.maximumFilesPerRoot = 10;
    EXPECT_EQ(perRoot.estimatedTotalFiles(3), 30);
    EXPECT_EQ(perRoot.fileBudgetDescription(), "10 per root");
    FileScanOptions total;
    total.maximumTotalFiles = 9;
    EXPECT_EQ(total.estimatedTotalFiles(3), 9);
    EXPECT_EQ(total.fileBudgetDescription(), "9 total");
    EXPECT_EQ(FileScanOptions::vellScanQuick().fileBudgetDescription(), "2500 per root, 7500 total");
    EXPECT_EQ(FileScanOptions::comprehensive().fileBudgetDescription(), "uncapped");
}

TEST(FileScanProgress, ClampsFractionsAndReadsStages) {
    using Stage = FileScanProgress::Stage;
    EXPECT_DOUBLE_EQ(FileScanProgress(Stage::indexing, 0, std::nullopt, std::nullopt, 0, 1.5).fractionComplete, 0.98);
    EXPECT_DOUBLE_EQ(FileScanProgress(Stage::indexing, 0, std::nullopt, std::nullopt, 0, -0.2).fractionComplete, 0.0);
    EXPECT_DOUBLE_EQ(FileScanProgress(Stage::indexing, 0, std::nullopt, std::nullopt, 0, NAN).fractionComplete, 0.0);
    EXPECT_DOUBLE_EQ(FileScanProgress(Stage::duplicates, 3, 9, "/x", 2, 0.5).fractionComplete, 0.5);

    EXPECT_DOUBLE_EQ(FileScanProgress::indexingFraction(0, 0), 0.075 * std::log10(2.0) + 0.02);
    EXPECT_NEAR(FileScanProgress::indexingFraction(9999, 0), 0.32, 1e-9);
    EXPECT_DOUBLE_EQ(FileScanProgress::indexingFraction(1'000'000, 1e6), 0.34);
    EXPECT_DOUBLE_EQ(FileScanProgress::indexingFraction(100'000, 60), 0.34);

    EXPECT_EQ(parseFileScanStage("similarImages"), Stage::similarImages);
    EXPECT_FALSE(parseFileScanStage("Similar images").has_value());
    EXPECT_FALSE(parseFileScanStage("SimilarImages").has_value());
}

} // namespace
} // namespace corvane
