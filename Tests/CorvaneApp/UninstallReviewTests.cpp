// The uninstall review sheet: its presentation of a pending uninstall (totals, stats, warnings,
// rows, note, Move's enabled state, spoken texts) and the view model's two sheet operations.

#include <gtest/gtest.h>

#include "CorvaneApp/ModuleScreen/UninstallReviewPresentationVariant.hpp"
#include "CorvaneApp/ModuleScreen/UninstallReviewPresenter.hpp"
#include "CorvaneApp/ModuleScreen/UninstallReviewPublisher.hpp"
#include "CorvaneApp/ModuleScreen/UninstallReviewRows.hpp"
#include "UninstallReviewFixtures.hpp"
#include "ViewModelOperationsFixture.hpp"

namespace corvane::app {
namespace {

using uninstalltest::uninstallItem;

PendingAppUninstallAction reviewOf(std::vector<ScanCandidate> candidates) {
    PendingAppUninstallAction review;
    review.id = "review-1";
    review.plan.app.name = "Atlas";
    review.plan.app.path = "/Applications/Atlas.app";
    review.plan.app.sizeBytes = 120'000'000;
    review.plan.candidates = std::move(candidates);
    return review;
}

ScanCandidate reviewBundle(SafetyClassification safety = SafetyClassification::reviewRecommended) {
    auto bundle = uninstallItem("Atlas.app", CandidateKind::appBundle, 120'000'000, "app-bundle", safety);
    bundle.path = "/Applications/Atlas.app";
    return bundle;
}

UninstallReviewPresentation reviewPresent(const PendingAppUninstallAction& review, bool executing = false) {
    return UninstallReviewPresenter::present({&review, executing, "en_US", {"en_US", "UTC"}});
}

std::vector<UninstallReviewRow> reviewRows(const PendingAppUninstallAction& review) {
    return UninstallReviewPresenter::rows({&review, false, "en_US", {"en_US", "UTC"}});
}

std::vector<std::string> reviewStatValues(const UninstallReviewPresentation& p) {
    std::vector<std::string> values;
    for (const auto& stat : p.stats) values.push_back(stat.label + "=" + stat.value);
    return values;
}

TEST(UninstallReviewPresenter, AFullPlanListsTheBundleThenRelatedFilesWithWarningsAndTheProtectedNote) {
    auto review = reviewOf({
        reviewBundle(),
        uninstallItem("Atlas Support", CandidateKind::appLeftover, 1'500'000, "application-support"),
        uninstallItem("com.atlas.plist", CandidateKind::appLeftover, 4'000, "preferences"),
        uninstallItem("group.atlas", CandidateKind::appLeftover, 9'000, "group-container", SafetyClassification::blocked),
        uninstallItem("Atlas Cache", CandidateKind::appLeftover, 500'000, std::nullopt),
    });
    review.plan.requiresQuit = true;
    review.plan.warnings = {"Mac App Store apps may require Store-supported reinstall or receipt handling.", "Second."};
    const auto p = reviewPresent(review);

    ASSERT_TRUE(p.presented);
    EXPECT_EQ(p.reviewID, "review-1");
    EXPECT_EQ(p.accessibilityLabel, "Uninstall review for Atlas");
    EXPECT_EQ(p.title, "Uninstall Atlas");
    EXPECT_EQ(p.totalText, "122 MB");
    EXPECT_EQ(reviewStatValues(p), (std::vector<std::string>{"App bundle=120 MB", "Related files=3", "Support data=2 MB",
                                                             "Protected=1"}));
    ASSERT_EQ(p.issues.size(), 3u);
    EXPECT_EQ(p.issues[0], (UninstallReviewIssue{"running", "exclamationmark.triangle", "Atlas is running",
                                                 "Quit the app before uninstalling. Corvane will not force-quit it for you."}));
    EXPECT_EQ(p.issues[1].title, "Review");
    EXPECT_EQ(p.issues[1].symbol, "info.circle");
    EXPECT_EQ(p.issues[1].detail, review.plan.warnings[0]);
    EXPECT_EQ(p.issues[2].detail, "Second.");

    const auto rows = reviewRows(review);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0], (UninstallReviewRow{"app-bundle", "app", "Atlas", "Application Bundle \u00B7 /Applications/Atlas.app",
                                             "120 MB", "Application bundle, 120 MB"}));
    EXPECT_EQ(rows[1], (UninstallReviewRow{"id-Atlas Support", "doc", "Atlas Support",
                                             "Application Support \u00B7 ~/Library/Atlas Support", "1.5 MB",
                                             "application support, 1.5 MB"}));
    EXPECT_EQ(rows[2].detail, "Preferences \u00B7 ~/Library/com.atlas.plist");
    // Without a role a file is a support file.
    EXPECT_EQ(rows[3].detail, "Support File \u00B7 ~/Library/Atlas Cache");
    EXPECT_EQ(rows[3].spokenValue, "Support file, 500 KB");
    EXPECT_EQ(p.protectedNote,
              "1 protected or shared item(s), such as group containers or privileged helpers, will be left untouched.");
    EXPECT_EQ(p.fileListEyebrow, "WHAT WILL MOVE TO THE TRASH");
    EXPECT_EQ(p.moveAccessibilityLabel, "Move Atlas and related files to the Trash");
}

// On a Linux desktop the sheet speaks of an application and its data folder, never of a bundle.
TEST(UninstallReviewPresenter, FreedesktopNamesTheApplicationAndItsDataFolder) {
    const auto review = reviewOf({
        reviewBundle(),
        uninstallItem("Atlas", CandidateKind::appLeftover, 1'500'000, "application-support"),
        uninstallItem("atlas", CandidateKind::appLeftover, 4'000, "application-support-name"),
    });
    const UninstallReviewInput input{&review, false, "en_US", {"en_US", "UTC"}, HomeLayoutKind::freedesktop};
    EXPECT_EQ(reviewStatValues(UninstallReviewPresenter::present(input)),
              (std::vector<std::string>{"Application=120 MB", "Related files=2", "Support data=1.5 MB", "Protected=0"}));
    std::vector<std::string> details;
    for (const auto& row : UninstallReviewPresenter::rows(input)) details.push_back(row.symbol + " " + row.detail);
    EXPECT_EQ(details, (std::vector<std::string>{"app Application \u00B7 /Applications/Atlas.app",
                                                 "doc Data Folder \u00B7 ~/Library/Atlas",
                                                 "doc Data Folder By Name \u00B7 ~/Library/atlas"}));
}

TEST(UninstallReviewPresenter, APlanWithoutRelatedFilesShowsOnlyTheApplicationRowAndNoNote) {
    const auto review = reviewOf({reviewBundle()});
    const auto p = reviewPresent(review);
    const auto rows = reviewRows(review);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].name, "Atlas");
    EXPECT_EQ(reviewStatValues(p), (std::vector<std::string>{"App bundle=120 MB", "Related files=0", "Support data=Zero KB",
                                                             "Protected=0"}));
    EXPECT_TRUE(p.issues.empty());
    EXPECT_EQ(p.protectedNote, "");
    EXPECT_TRUE(p.moveEnabled);
}

TEST(UninstallReviewPresenter, AProtectedBundleLeavesTheTotalButKeepsItsRowAndTile) {
    auto review = reviewOf({reviewBundle(SafetyClassification::blocked),
                            uninstallItem("Atlas Support", CandidateKind::appLeftover, 2'000, "application-support")});
    const auto p = reviewPresent(review);
    EXPECT_EQ(p.totalText, "2 KB");
    EXPECT_EQ(p.stats[0].value, "120 MB");
    // The bundle is not counted among the protected items.
    EXPECT_EQ(p.stats[3].value, "0");
    const auto rows = reviewRows(review);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].symbol, "app");
}

TEST(UninstallReviewPresenter, MoveIsEnabledOnlyForAnAppThatIsNotRunningWhileNothingElseExecutes) {
    struct Case {
        bool requiresQuit;
        bool executing;
        bool enabled;
    };
    for (const auto& c : {Case{false, false, true}, Case{false, true, false}, Case{true, false, false}, Case{true, true, false}}) {
        auto review = reviewOf({reviewBundle()});
        review.plan.requiresQuit = c.requiresQuit;
        EXPECT_EQ(reviewPresent(review, c.executing).moveEnabled, c.enabled) << c.requiresQuit << c.executing;
    }
}

TEST(UninstallReviewPresenter, OutsideTextStaysLiteralOnOneLineAndAMissingPathLeavesTheSeparator) {
    auto orphan = uninstallItem("Orphan\nfile", CandidateKind::appLeftover, 10, "launch-agent");
    orphan.displayName = "Orphan\nfile";
    orphan.path.reset();
    auto review = reviewOf({reviewBundle(), orphan});
    review.plan.app.name = "<b>x</b>\r\nTwo\u2028Lines";
    const auto p = reviewPresent(review);
    EXPECT_EQ(p.title, "Uninstall <b>x</b> Two Lines") << "a CR LF pair is one break";
    const auto rows = reviewRows(review);
    EXPECT_EQ(rows[1].name, "Orphan file");
    EXPECT_EQ(rows[1].detail, "Launch Agent \u00B7 ");
    EXPECT_EQ(rows[1].spokenValue, "launch agent, 10 bytes");

    EXPECT_FALSE(UninstallReviewPresenter::present({nullptr, false, "en_US", {}}).presented);
}

TEST(UninstallReviewPresenter, TitleCaseCapitalisesEachWordAndLowersTheRest) {
    const std::pair<const char*, const char*> cases[] = {
        {"application support", "Application Support"},
        {"LAUNCH agent", "Launch Agent"},
        {"  two\tblanks ", "  Two\tBlanks "},
        {"\u00E9t\u00E9 cache", "\u00E9t\u00E9 Cache"},
        {"", ""},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(UninstallReviewPresenter::titleCased(text), expected) << text;
}

TEST(UninstallReviewPresenter, TheListModelMakesRowsOnlyForTheReviewItWasShown) {
    auto review = reviewOf({reviewBundle(), uninstallItem("Atlas Support", CandidateKind::appLeftover, 2'000, "caches")});
    const auto p = reviewPresent(review);
    EXPECT_EQ(uninstallReviewVariant(p).value(QStringLiteral("rowCount")).toInt(), 2);
    UninstallReviewRows model;
    const PendingAppUninstallAction* shown = &review;
    model.show([&] { return shown; }, p.reviewID, p.rowSources, "en_US", {"en_US", "UTC"}, HomeLayoutKind::macOS);
    ASSERT_EQ(model.rowCount(), 2);
    const auto at = [&](int row, UninstallReviewRows::Role role) { return model.data(model.index(row), role).toString(); };
    EXPECT_EQ(at(1, UninstallReviewRows::detailRole), QString::fromUtf8("Caches \u00B7 ~/Library/Atlas Support"));
    EXPECT_EQ(at(1, UninstallReviewRows::sizeTextRole), QStringLiteral("2 KB"));
    EXPECT_EQ(at(0, UninstallReviewRows::symbolRole), QStringLiteral("app"));
    EXPECT_EQ(model.roleNames().value(UninstallReviewRows::spokenValueRole), QByteArray("spokenValue"));
    // A review that was replaced, or went, is not read.
    auto next = review;
    next.id = "review-2";
    shown = &next;
    EXPECT_FALSE(model.data(model.index(1), UninstallReviewRows::nameRole).isValid());
    shown = nullptr;
    EXPECT_FALSE(model.data(model.index(0), UninstallReviewRows::nameRole).isValid());
}

// ---- The view model's sheet operations

class ReviewScriptedApplications final : public InstalledApplicationsReading {
public:
    std::vector<AppRecord> inventory(const ScanContext&, const std::string&) const override { return {}; }
    AppRecord enriched(const AppRecord& record, const ScanContext&) const override { return record; }
    AppUninstallPlan uninstallPlan(const AppRecord& record, const ScanContext&) const override {
        AppUninstallPlan plan = planned;
        plan.app = record;
        return plan;
    }
    AppUninstallPlan planned;
};

struct UninstallReviewSheetTest : vmtest::OperationsFixture {
    std::shared_ptr<ReviewScriptedApplications> applications = std::make_shared<ReviewScriptedApplications>();
    std::unique_ptr<CorvaneViewModel> model;
    // The sheet's publisher beside the view model, as the screens' objects build it.
    std::unique_ptr<UninstallReviewPublisher> review;
    AppRecord atlas;

    void SetUp() override {
        services.installedApplications = applications;
        applications->planned.candidates = {reviewBundle()};
        applications->planned.requiresQuit = true;
        model = makeModel();
        review = std::make_unique<UninstallReviewPublisher>(*model);
        atlas.name = "Atlas";
        atlas.path = "/Applications/Atlas.app";
    }
    void request() {
        model->requestAppUninstall(atlas);
        ASSERT_TRUE(waitFor(*model, &CorvaneViewModel::appsChanged, [&] { return model->pendingAppUninstall().has_value(); }));
    }
    QVariantMap published() const {
        return review->property("value").toMap();
    }
};

TEST_F(UninstallReviewSheetTest, CancelClearsTheReviewAndItsMessage) {
    EXPECT_FALSE(published().value(QStringLiteral("presented")).toBool());
    request();
    EXPECT_TRUE(published().value(QStringLiteral("presented")).toBool());
    EXPECT_EQ(published().value(QStringLiteral("title")).toString(), QStringLiteral("Uninstall Atlas"));
    EXPECT_FALSE(published().value(QStringLiteral("moveEnabled")).toBool());
    model->confirmAppUninstall(*model->pendingAppUninstall()); // leaves the quit sentence
    ASSERT_FALSE(model->appUninstallMessage().empty());
    request();
    model->cancelAppUninstallReview();
    EXPECT_FALSE(model->pendingAppUninstall());
    EXPECT_EQ(model->appUninstallMessage(), "");
    EXPECT_FALSE(published().value(QStringLiteral("presented")).toBool());
}

TEST_F(UninstallReviewSheetTest, ConfirmActsOnlyOnTheReviewShownAndAlwaysClosesIt) {
    request();
    model->confirmAppUninstallReview(QStringLiteral("another review"));
    EXPECT_TRUE(model->pendingAppUninstall());
    EXPECT_EQ(model->appUninstallMessage(), "");

    model->confirmAppUninstallReview(QString::fromStdString(model->pendingAppUninstall()->id));
    EXPECT_FALSE(model->pendingAppUninstall());
    // The view model's own refusal of a running application.
    EXPECT_EQ(model->appUninstallMessage(), "Quit Atlas before uninstalling it, then try again.");
}

} // namespace
} // namespace corvane::app
