// The review publisher over the real view model: the report's index comes from the scan's worker
// and matches the report; pages and panels follow the published flags through `revision`; the
// panel's safe button runs the safe set, the batch button asks for its confirmation, a row's
// primary button reaches its operation, a stale id does nothing, and the compare alert's OK clears
// only the message. The VellScan presentation follows the scan.

#include <QtCore/QThreadPool>
#include <QtTest/QSignalSpy>

#include "CorvaneApp/VellScanScreen/ReviewScreensPublisher.hpp"
#include "ViewModelOperationsFixture.hpp"

namespace corvane::app::vmtest {
namespace {

struct ViewModelReviewsTest : OperationsFixture {};

TEST_F(ViewModelReviewsTest, ReportIndexPagesAndPanelFollowTheScan) {
    auto model = makeModel();
    const AppScreens screens(*model);
    auto& reviews = screens.reviews();
    EXPECT_EQ(reviews.index(QStringLiteral("report"))->size(), 0U);
    EXPECT_EQ(reviews.vellScanPresentation().statusText, "Ready");
    EXPECT_EQ(reviews.vellScanPresentation().below, "coverage");

    // Not a user cache: the bundled safety rules would make that safe by default.
    auto review = cacheFinding("review.log");
    review.kind = CandidateKind::appLeftover;
    review.safety = SafetyClassification::reviewRecommended;
    review.metadata["batchCleanupEligible"] = "true";
    scanner->set({cacheFinding("b.cache"), cacheFinding("A.cache"), review});
    ASSERT_TRUE(scan(*model));
    const auto index = reviews.index(QStringLiteral("report"));
    ASSERT_EQ(index->size(), 3U);
    EXPECT_EQ(index->safe.size(), 2U);
    EXPECT_EQ(index->at(index->safe.front()).displayName, "A.cache");
    EXPECT_EQ(reviews.index(QStringLiteral("clean"))->size(), 3U);
    EXPECT_EQ(reviews.index(QStringLiteral("files"))->size(), 0U);
    EXPECT_EQ(reviews.index(QStringLiteral("nonsense"))->size(), 0U);
    EXPECT_EQ(reviews.vellScanPresentation().below, "results");
    EXPECT_TRUE(reviews.vellScanPresentation().completed);

    const auto page = reviews.resultsPage(QStringLiteral("report"), 30, 8, 30);
    EXPECT_EQ(page.value(QStringLiteral("rows")).toList().size(), 3);
    EXPECT_EQ(page.value(QStringLiteral("accessibilityValue")).toString().left(9), QStringLiteral("3 items, "));
    const auto panel = reviews.actionPanel(QStringLiteral("clean"), QStringLiteral("Clean"));
    EXPECT_EQ(panel.value(QStringLiteral("nextActionSummary")).toString(),
              QStringLiteral("2 safe cleanup items, 1 batch-review cleanup item, 0 row-review items, 0 guided "
                             "workflow items."));

    // The batch button asks for one confirmation of the batch set; nothing is removed yet.
    reviews.reviewBatch(QStringLiteral("clean"), QStringLiteral("Clean"));
    ASSERT_TRUE(model->pendingBatchActionRequest().has_value());
    EXPECT_EQ(model->pendingBatchActionRequest()->candidates.size(), 1U);
    model->cancelBatchCleanup();

    // The safe button runs the safe set; the flags change bumps the revision.
    QSignalSpy revisions(&reviews, &ReviewScreensPublisher::revisionChanged);
    reviews.cleanSafeItems(QStringLiteral("clean"), QStringLiteral("Clean"));
    EXPECT_TRUE(model->isExecutingActions());
    EXPECT_GE(revisions.count(), 1);
    const auto busy = reviews.actionPanel(QStringLiteral("clean"), QStringLiteral("Clean"));
    EXPECT_FALSE(busy.value(QStringLiteral("safeButton")).toMap().value(QStringLiteral("enabled")).toBool());
    ASSERT_TRUE(waitForActions(*model));
    ASSERT_EQ(model->actionExecutionResults().size(), 2U);
    EXPECT_EQ(model->actionExecutionResults().front().displayName, "A.cache");
    EXPECT_EQ(model->actionExecutionResults().front().status, ActionExecutionStatus::completed);
    // The cleaned findings leave the report, and the list's index with them.
    EXPECT_EQ(reviews.index(QStringLiteral("report"))->size(), 1U);
    EXPECT_EQ(reviews.index(QStringLiteral("clean"))->size(), 1U);
}

TEST_F(ViewModelReviewsTest, RowOperationsActOnTheListedCandidate) {
    auto model = makeModel();
    auto manual = cacheFinding("manual.cache");
    manual.kind = CandidateKind::appLeftover;
    manual.safety = SafetyClassification::reviewRecommended;
    auto revealOnly = cacheFinding("notes");
    revealOnly.kind = CandidateKind::appLeftover;
    revealOnly.behavior = RemovalBehavior::revealOnly;
    revealOnly.safety = SafetyClassification::reviewRecommended;
    scanner->set({manual, revealOnly});
    ASSERT_TRUE(scan(*model));
    const AppScreens screens(*model);
    auto& reviews = screens.reviews();
    const auto index = reviews.index(QStringLiteral("report"));

    // A confirm row only holds its candidate for the root view's alert.
    reviews.runPrimaryAction(QStringLiteral("report"), QString::fromStdString(index->at(0).id));
    ASSERT_TRUE(model->pendingManualActionCandidate().has_value());
    EXPECT_EQ(model->pendingManualActionCandidate()->displayName, "manual.cache");
    model->cancelManualTrash();
    // A reveal-only row reveals; a stale id does nothing.
    reviews.runPrimaryAction(QStringLiteral("report"), QString::fromStdString(index->at(1).id));
    reviews.revealCandidate(QStringLiteral("report"), QStringLiteral("no-such-id"));
    ASSERT_EQ(workspace->revealed.size(), 1U);
    EXPECT_EQ(workspace->revealed.front().filename(), "notes");
    EXPECT_FALSE(model->pendingManualActionCandidate().has_value());
}

TEST_F(ViewModelReviewsTest, ARefusedRevealIsTheStatusLineOfThePanelsThatShowItsModule) {
    auto model = makeModel();
    scanner->set({cacheFinding("notes")});
    ASSERT_TRUE(scan(*model));
    const AppScreens screens(*model);
    auto& reviews = screens.reviews();
    const auto id = QString::fromStdString(reviews.index(QStringLiteral("clean"))->at(0).id);
    const auto message = [&](const char* scope) {
        return reviews.actionPanel(QString::fromUtf8(scope), QStringLiteral("Clean")).value(QStringLiteral("message")).toString();
    };
    // The panels redraw on a new revision only: each change of the line must bring one.
    QSignalSpy revisions(&reviews, &ReviewScreensPublisher::revisionChanged);

    workspace->accepts = false; // neither the file manager nor the folder opener answered
    reviews.revealCandidate(QStringLiteral("clean"), id);
    EXPECT_EQ(revisions.count(), 1);
    EXPECT_EQ(message("clean"), QStringLiteral("Could not show notes in the file manager."));
    EXPECT_EQ(message("report"), QStringLiteral("Could not show notes in the file manager."));
    EXPECT_EQ(message("files"), QString()) << "another module's screen keeps its own line";

    // Shown after all: the line that said otherwise goes.
    workspace->accepts = true;
    reviews.revealCandidate(QStringLiteral("clean"), id);
    EXPECT_EQ(revisions.count(), 2);
    EXPECT_EQ(message("clean"), QString());
    EXPECT_EQ(workspace->revealed.size(), 2U);
}

TEST_F(ViewModelReviewsTest, CompareAlertDismissalClearsOnlyTheMessage) {
    auto model = makeModel();
    auto first = cacheFinding("a.jpg");
    first.kind = CandidateKind::similarImage;
    first.safety = SafetyClassification::reviewRecommended;
    first.metadata["perceptualHash"] = "ff00";
    auto second = cacheFinding("b.jpg");
    second.kind = CandidateKind::similarImage;
    second.safety = SafetyClassification::reviewRecommended;
    second.metadata["perceptualHash"] = "ff00";
    scanner->set({first, second});
    ASSERT_TRUE(scan(*model));
    const AppScreens screens(*model);
    auto& reviews = screens.reviews();
    const auto page = reviews.resultsPage(QStringLiteral("report"), 30, 8, 30);
    EXPECT_TRUE(page.value(QStringLiteral("rows")).toList().front().toMap().value(QStringLiteral("compareShown")).toBool());
    // The images are gone from disk since the scan: the view model says so in the compare message.
    std::filesystem::remove(home / "Library/Caches/a.jpg");
    std::filesystem::remove(home / "Library/Caches/b.jpg");
    reviews.compareCandidate(QStringLiteral("report"), QString::fromStdString(first.id));
    ASSERT_TRUE(waitFor(*model, &CorvaneViewModel::workflowChanged,
                        [&] { return !model->similarImageCompareMessage().empty(); }));
    EXPECT_FALSE(reviews.compareMessage().isEmpty());
    reviews.dismissCompareMessage();
    EXPECT_TRUE(model->similarImageCompareMessage().empty());
    EXPECT_TRUE(reviews.compareMessage().isEmpty());
}

// The lists of the last report are let go of on a worker once a new report is published; one that
// a caller still holds stays whole, and the publisher serves the new report's lists.
TEST_F(ViewModelReviewsTest, ANewReportLetsGoOfTheLastReportsLists) {
    auto model = makeModel();
    const AppScreens screens(*model);
    auto& reviews = screens.reviews();
    scanner->set({cacheFinding("old-a.cache"), cacheFinding("old-b.cache")});
    ASSERT_TRUE(scan(*model));
    const std::weak_ptr<const ResultsIndex> oldReport = reviews.index(QStringLiteral("report"));
    const std::weak_ptr<const ResultsIndex> oldModule = reviews.index(QStringLiteral("clean"));
    const auto held = reviews.index(QStringLiteral("report"));
    ASSERT_FALSE(oldModule.expired());

    scanner->set({cacheFinding("new.cache")});
    ASSERT_TRUE(scan(*model));
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_TRUE(oldModule.expired());
    EXPECT_FALSE(oldReport.expired()); // still held below
    ASSERT_EQ(held->size(), 2U);
    EXPECT_EQ(held->at(held->safe.front()).displayName, "old-a.cache");
    const auto current = reviews.index(QStringLiteral("report"));
    ASSERT_EQ(current->size(), 1U);
    EXPECT_EQ(current->at(0).displayName, "new.cache");
    EXPECT_EQ(reviews.index(QStringLiteral("clean"))->size(), 1U);
}

} // namespace
} // namespace corvane::app::vmtest
