// The results index and the action panel over it: the five action sets, the safe set in the
// executor's order (the same order the executor itself runs), the summary sentences, the buttons'
// enabled states and spoken values, and the statistics.

#include <gtest/gtest.h>

#include "CorvaneApp/ReviewViews/ResultsActionPanelPresenter.hpp"
#include "CorvaneCore/Actions/ActionExecutor.hpp"
#include "ReviewFixtures.hpp"

namespace corvane::app::reviewtest {
namespace {

ResultsActionPanelPresentation panelFor(const std::vector<ScanCandidate>& list, bool scanning = false,
                                        bool executing = false, std::string message = "") {
    const auto index = ResultsIndex::build(list);
    return ResultsActionPanelPresenter::present(
        {*index, "Clean", scanning, executing, std::move(message), "en_US", {"en_US", "UTC"}});
}

std::vector<std::string> panelNames(const ResultsIndex& index, const std::vector<std::size_t>& positions) {
    std::vector<std::string> names;
    for (const auto position : positions) names.push_back(index.at(position).displayName);
    return names;
}

TEST(ResultsActionPanel, SplitsFindingsIntoFiveSetsThatAddUp) {
    auto provider = reviewCandidate("provider", SafetyClassification::safeDefault, RemovalBehavior::providerCommand);
    auto workflow = reviewCandidate("login item", SafetyClassification::reviewRecommended, RemovalBehavior::disable);
    auto blocked = reviewCandidate("system", SafetyClassification::blocked);
    auto highRisk = reviewCandidate("threat", SafetyClassification::highRisk, RemovalBehavior::quarantine);
    const std::vector<ScanCandidate> list{reviewCandidate("cache"), reviewBatchCandidate("log"),
                                          reviewBatchCandidate("old log", false), workflow, blocked, highRisk, provider};
    const auto index = ResultsIndex::build(list);
    EXPECT_EQ(panelNames(*index, index->safe), (std::vector<std::string>{"cache"}));
    EXPECT_EQ(panelNames(*index, index->batchReview), (std::vector<std::string>{"log"}));
    EXPECT_EQ(panelNames(*index, index->rowReview), (std::vector<std::string>{"old log"}));
    EXPECT_EQ(panelNames(*index, index->workflow), (std::vector<std::string>{"login item", "provider"}));
    EXPECT_EQ(panelNames(*index, index->blocked), (std::vector<std::string>{"system", "threat"}));
    EXPECT_EQ(index->safeBytes, 1000);
    EXPECT_EQ(index->batchReviewBytes, 1000);
    EXPECT_EQ(index->totalBytes, 7000);

    const auto panel = panelFor(list);
    EXPECT_EQ(panel.nextActionSummary,
              "1 safe cleanup item, 1 batch-review cleanup item, 1 row-review item, 2 guided workflow items.");
    EXPECT_EQ(panel.accessibilityLabel, "Clean cleanup actions");
    EXPECT_EQ(panel.accessibilityValue, panel.nextActionSummary +
                                            ", Safe 1, 1 KB, Batch review 1, 1 KB, Row review 1, Guided workflow 2, "
                                            "Blocked 2");
    ASSERT_EQ(panel.stats.size(), 5U);
    EXPECT_EQ(panel.stats[4].tone, "danger");
    // Review is every finding to review, the batch among them.
    EXPECT_EQ(panel.stats[2].accessibilityValue, "2, 2 KB");
}

TEST(ResultsActionPanel, SafeSetRunsQuarantineFirstAppBundlesLastTiesIgnoringCase) {
    auto quarantine = reviewCandidate("zeta", SafetyClassification::safeDefault, RemovalBehavior::quarantine);
    auto bundle = reviewCandidate("Alpha.app", SafetyClassification::safeDefault, RemovalBehavior::moveToTrash,
                                  CandidateKind::appBundle);
    const std::vector<ScanCandidate> list{bundle, reviewCandidate("beta"), reviewCandidate("Apple"), quarantine,
                                          reviewCandidate("apricot")};
    const auto index = ResultsIndex::build(list);
    EXPECT_EQ(panelNames(*index, index->safe),
              (std::vector<std::string>{"zeta", "Apple", "apricot", "beta", "Alpha.app"}));
    // The executor runs a batch in exactly this order.
    std::vector<std::string> executed;
    for (const auto& candidate : ActionExecutor::executionPlan(index->select(index->safe))) {
        executed.push_back(candidate.displayName);
    }
    EXPECT_EQ(executed, panelNames(*index, index->safe));
    EXPECT_EQ(ResultsActionPanelPresenter::safeRunLabel("Clean"), "clean cleanup action(s)");
}

TEST(ResultsActionPanel, SummaryAndButtonsFollowTheSets) {
    struct Case {
        std::vector<ScanCandidate> list;
        bool scanning;
        bool executing;
        std::string summary;
        bool safeEnabled;
        bool batchEnabled;
        std::string blockedTone;
    };
    const std::vector<Case> cases{
        {{}, false, false, "Clean has no cleanup actions in this scan.", false, false, "neutral"},
        {{reviewCandidate("x", SafetyClassification::blocked)}, false, false,
         "Clean has blocked items that need permissions or policy changes.", false, false, "danger"},
        {{reviewCandidate("x")}, false, false,
         "1 safe cleanup item, 0 batch-review cleanup items, 0 row-review items, 0 guided workflow items.", true,
         false, "neutral"},
        {{reviewCandidate("x"), reviewBatchCandidate("y")}, true, false,
         "1 safe cleanup item, 1 batch-review cleanup item, 0 row-review items, 0 guided workflow items.", false,
         false, "neutral"},
        {{reviewCandidate("x"), reviewBatchCandidate("y")}, false, true,
         "1 safe cleanup item, 1 batch-review cleanup item, 0 row-review items, 0 guided workflow items.", false,
         false, "neutral"},
    };
    for (const auto& c : cases) {
        const auto panel = panelFor(c.list, c.scanning, c.executing);
        EXPECT_EQ(panel.nextActionSummary, c.summary);
        EXPECT_EQ(panel.safeButton.enabled, c.safeEnabled) << c.summary;
        EXPECT_EQ(panel.batchButton.enabled, c.batchEnabled) << c.summary;
        EXPECT_EQ(panel.stats[4].tone, c.blockedTone);
    }
    const auto empty = panelFor({});
    EXPECT_EQ(empty.stats[0].detail, "Zero KB");
    EXPECT_EQ(empty.safeButton.accessibilityValue, "0 items, Zero KB");
    EXPECT_EQ(panelFor({reviewCandidate("x")}).safeButton.accessibilityValue, "1 items, 1 KB");
    EXPECT_EQ(empty.safeButton.accessibilityLabel, "Clean safe Clean items");
    EXPECT_EQ(empty.batchButton.accessibilityLabel, "Review and clean Clean batch");
    EXPECT_EQ(empty.message, "");
    EXPECT_EQ(panelFor({}, false, true, "Executing 3 clean cleanup action(s).").message,
              "Executing 3 clean cleanup action(s).");
}

} // namespace
} // namespace corvane::app::reviewtest
