#include <gtest/gtest.h>

#include "CorvaneCore/Scan/VellScanDepthTexts.hpp"

namespace corvane {
namespace {

TEST(VellScanDepthTextsTest, BudgetSummariesOfTheThreeDepths) {
    EXPECT_EQ(vellScanDepthBudgetSummary(VellScanDepth::quick),
              "Traversal: up to 4 levels. File budget: 2,500 per root, 7,500 total. Analysis: 1,500 "
              "duplicate-analysis files, similar-image analysis off. Scope: skips dependency and build folders.");
    EXPECT_EQ(vellScanDepthBudgetSummary(VellScanDepth::balanced),
              "Traversal: up to 8 levels. File budget: 20,000 per root, 50,000 total. Analysis: 8,000 "
              "duplicate-analysis files, 250 similar-image files, images up to 16 MB. Scope: skips dependency and "
              "build folders.");
    EXPECT_EQ(vellScanDepthBudgetSummary(VellScanDepth::deep),
              "Traversal: up to 12 levels. File budget: 75,000 per root, 75,000 total. Analysis: 15,000 "
              "duplicate-analysis files, 1,000 similar-image files, images up to 32 MB. Scope: skips dependency and "
              "build folders.");
}

TEST(VellScanDepthTextsTest, BudgetSummaryOfUnboundedAndOddOptions) {
    FileScanOptions options;
    options.maximumSimilarImageAnalysisFiles = 0;
    options.maximumSimilarImageFileBytes = 512 * 1024;
    EXPECT_EQ(vellScanBudgetSummary(options, 6),
              "Traversal: up to 6 levels. File budget: all files per root, no file cap. Analysis: all duplicate "
              "candidates, similar-image analysis off, images up to 1 MB. Scope: no fast-mode folder skips.");
    options.maximumSimilarImageAnalysisFiles.reset();
    options.maximumSimilarImageFileBytes.reset();
    options.maximumTotalFiles = 1'234'567;
    EXPECT_EQ(vellScanBudgetSummary(options, 4),
              "Traversal: up to 4 levels. File budget: all files per root, 1,234,567 total. Analysis: all duplicate "
              "candidates, all similar-image candidates. Scope: no fast-mode folder skips.");
}

TEST(VellScanDepthTextsTest, NumbersAreGroupedByCommasWhateverTheLocale) {
    const std::pair<std::int64_t, const char*> cases[] = {
        {0, "0"}, {999, "999"}, {1000, "1,000"}, {2500, "2,500"}, {123456, "123,456"}, {-1234567, "-1,234,567"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(commaGroupedNumber(value), text);
}

TEST(VellScanDepthTextsTest, EditionChangesTheSummaryAndOnlyTheQuickCommitmentWording) {
    const CorvaneDistributionPolicy direct(std::string_view("direct"));
    const CorvaneDistributionPolicy store(std::string_view("mac-app-store-free"));
    for (const auto depth : allVellScanDepths()) {
        EXPECT_EQ(vellScanDepthSummary(depth, store),
                  "Read-only pass for silicon health, memory pressure, and swap write trends.");
        EXPECT_NE(vellScanDepthSummary(depth, direct), vellScanDepthSummary(depth, store));
    }
    EXPECT_EQ(vellScanDepthSummary(VellScanDepth::balanced, direct),
              "Recommended routine scan with broader user-space coverage and bounded review volume.");
    EXPECT_EQ(vellScanDepthCommitmentSummary(VellScanDepth::quick, store),
              "Best for a fast health check. It prioritizes common cleanup and privacy locations over exhaustive file "
              "review.");
    EXPECT_EQ(vellScanDepthCommitmentSummary(VellScanDepth::quick, direct),
              "Best for a fast health check. It prioritizes common cleanup and protection locations over exhaustive "
              "file review.");
    EXPECT_EQ(vellScanDepthCommitmentSummary(VellScanDepth::deep, store),
              vellScanDepthCommitmentSummary(VellScanDepth::deep, direct));
    EXPECT_NE(vellScanDepthCommitmentSummary(VellScanDepth::balanced, store),
              vellScanDepthCommitmentSummary(VellScanDepth::deep, store));
    {
        const ScopedDistributionChannel running(std::string("mac-app-store-free"));
        EXPECT_EQ(vellScanDepthSummary(VellScanDepth::deep), vellScanDepthSummary(VellScanDepth::deep, store));
    }
    EXPECT_EQ(vellScanDepthCoverageNote(VellScanDepth::quick),
              "Quick Scan is intentionally bounded for speed; capped areas produce coverage notices instead of "
              "pretending to be exhaustive.");
}

} // namespace
} // namespace corvane
