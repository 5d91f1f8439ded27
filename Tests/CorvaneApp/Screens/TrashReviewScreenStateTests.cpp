// "Review Trash" on a Trash finding opens the Trash's own review in the app's window: what the
// Trash holds and Empty Trash, which asks first; only the confirmation's button empties, and the
// emptying is recorded; Return with no button focused closes the review and empties nothing.
// Drawn in both appearances for a look.

#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "CorvaneCore/Platform/Trash.hpp"
#include "CorvaneUI/Qt/Theme.hpp"
#include "KeyboardDriving.hpp"
#include "ScreenStage.hpp"

namespace corvane::app::testing {
namespace {

namespace fs = std::filesystem;

QQuickItem* trashReviewVisible(ScreenStage& stage, const QString& objectName) {
    return stage.visibleItemWhere([&](QQuickItem* item) { return item->objectName() == objectName; });
}

// Scrolls the page holding `item` until the item stands in the window's upper half.
void trashReviewBringIntoView(ScreenStage& stage, QQuickItem* item) {
    for (QQuickItem* flickable = item->parentItem(); flickable; flickable = flickable->parentItem()) {
        if (!flickable->inherits("QQuickFlickable")) continue;
        const qreal below = item->mapToScene(QPointF(0, 0)).y() - stage.window()->height() / 3.0;
        if (below > 0) flickable->setProperty("contentY", flickable->property("contentY").toReal() + below);
        break;
    }
    stage.settle();
}

void trashReviewPress(ScreenStage& stage, QQuickItem* item) {
    ASSERT_NE(item, nullptr);
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(stage.window(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    stage.settle();
}

// Lets the view model's workers publish until `done` holds (or a generous bound passes).
template <typename Condition>
void trashReviewWaitFor(ScreenStage& stage, Condition done) {
    for (int turn = 0; turn < 500 && !done(); ++turn) QTest::qWait(10);
    stage.settle();
}

void trashReviewWrite(const fs::path& file, const std::string& contents) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << contents;
}

struct TrashReviewScreenTest : ::testing::Test {
    void TearDown() override { ui::Theme::instance()->setAppearance(QStringLiteral("light")); }
};

TEST_F(TrashReviewScreenTest, ReviewTrashShowsTheContentsAndEmptiesOnlyAfterTheConfirmation) {
    ScanCandidate finding;
    finding.id = "screen-trash";
    finding.module = CorvaneModule::clean;
    finding.kind = CandidateKind::trash;
    finding.displayName = "Startup drive trash";
    finding.path = "~/.local/share/Trash";
    finding.sizeBytes = 7000;
    finding.safety = SafetyClassification::safeDefault;
    finding.behavior = RemovalBehavior::removePermanently;
    finding.reason = "Trash contents are already marked for deletion.";
    finding.metadata = {{"volumeType", "startup"}};
    ScreenStageOptions options;
    options.cleanFindings = {finding};
    // Only the stage home's own Trash: the machine's other mounts and their bins stay out of reach.
    options.trash = [](const fs::path& home) -> std::shared_ptr<TrashMoving> {
        Trash::Environment environment;
        environment.mounts = [] { return std::vector<MountEntry>{}; };
        return std::make_shared<Trash>(home, home / ".local/share", environment);
    };
    ScreenStage stage(options);
    ASSERT_TRUE(stage.loaded());

    const fs::path bin = stage.home() / ".local/share/Trash";
    trashReviewWrite(bin / "files/old report.pdf", std::string(5000, 'r'));
    trashReviewWrite(bin / "info/old report.pdf.trashinfo",
                     "[Trash Info]\nPath=/home/ann/old%20report.pdf\nDeletionDate=2026-03-01T10:00:00\n");
    trashReviewWrite(bin / "files/notes.txt", std::string(2000, 'n'));
    trashReviewWrite(bin / "info/notes.txt.trashinfo",
                     "[Trash Info]\nPath=/home/ann/notes.txt\nDeletionDate=2026-11-20T08:30:00\n");

    ASSERT_TRUE(stage.runScan());
    stage.model().setSelectedModule(CorvaneModule::clean);
    stage.settle();
    QQuickItem* review = stage.visibleItemWhere([](QQuickItem* item) {
        return item->property("text").toString() == QStringLiteral("Review Trash");
    });
    ASSERT_NE(review, nullptr) << "the Trash finding's row shows no Review Trash";
    trashReviewBringIntoView(stage, review);
    trashReviewPress(stage, review);
    trashReviewWaitFor(stage, [&] { return stage.model().trashReview().has_value(); });
    ASSERT_TRUE(stage.model().trashReview().has_value());

    ASSERT_NE(trashReviewVisible(stage, QStringLiteral("trashBin0")), nullptr);
    const QVariantMap value = stage.screens().trashReviewObject()->property("value").toMap();
    const QVariantList stats = value.value(QStringLiteral("stats")).toList();
    ASSERT_EQ(stats.size(), 3);
    EXPECT_EQ(stats[0].toMap().value(QStringLiteral("value")).toString(), QStringLiteral("2"));
    EXPECT_EQ(stats[2].toMap().value(QStringLiteral("value")).toString(), QStringLiteral("Mar 1, 2026"));
    const QVariantList bins = value.value(QStringLiteral("bins")).toList();
    ASSERT_EQ(bins.size(), 1);
    EXPECT_EQ(bins[0].toMap().value(QStringLiteral("path")).toString(), QStringLiteral("~/.local/share/Trash"));
    EXPECT_TRUE(bins[0].toMap().value(QStringLiteral("detail")).toString().startsWith(QStringLiteral("2 items \u00b7 ")));
    for (const char* appearance : {"light", "dark"}) {
        ui::Theme::instance()->setAppearance(QString::fromLatin1(appearance));
        stage.capture(QStringLiteral("trash-review-") + QString::fromLatin1(appearance));
    }
    ui::Theme::instance()->setAppearance(QStringLiteral("light"));

    // Return with no button focused closes the review and leaves the Trash as it is.
    ui::testing::activateForKeys(stage.window());
    QTest::keyClick(stage.window(), Qt::Key_Return);
    stage.settle();
    EXPECT_FALSE(stage.model().isTrashReviewPresented());
    EXPECT_FALSE(stage.model().isTrashEmptyingRequested());
    EXPECT_TRUE(fs::exists(bin / "files/notes.txt"));
    EXPECT_TRUE(fs::exists(bin / "files/old report.pdf"));
    trashReviewPress(stage, review);
    trashReviewWaitFor(stage, [&] { return stage.model().isTrashReviewPresented(); });
    ASSERT_TRUE(stage.model().isTrashReviewPresented());

    // Tab to Empty Trash and Return asks; the question's own Return is its Cancel.
    ASSERT_TRUE(ui::testing::pressWithKey(stage.window(), trashReviewVisible(stage, QStringLiteral("trashEmpty")),
                                          Qt::Key_Return));
    stage.settle();
    ASSERT_TRUE(stage.model().isTrashEmptyingRequested());
    QQuickItem* question = stage.item(QStringLiteral("alertConfirm"));
    ASSERT_NE(question, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return question->isVisible(); }));
    QTest::keyClick(stage.window(), Qt::Key_Return);
    stage.settle();
    EXPECT_FALSE(stage.model().isTrashEmptyingRequested());
    EXPECT_TRUE(fs::exists(bin / "files/notes.txt"));

    // Empty Trash asks first; cancelling the question leaves everything.
    QQuickItem* empty = trashReviewVisible(stage, QStringLiteral("trashEmpty"));
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->isEnabled());
    trashReviewPress(stage, empty);
    ASSERT_TRUE(stage.model().isTrashEmptyingRequested());
    stage.capture(QStringLiteral("trash-review-confirm-light"));
    trashReviewPress(stage, trashReviewVisible(stage, QStringLiteral("alertCancel")));
    EXPECT_FALSE(stage.model().isTrashEmptyingRequested());
    EXPECT_TRUE(fs::exists(bin / "files/notes.txt"));

    trashReviewPress(stage, trashReviewVisible(stage, QStringLiteral("trashEmpty")));
    trashReviewPress(stage, trashReviewVisible(stage, QStringLiteral("alertConfirm")));
    trashReviewWaitFor(stage, [&] { return !stage.model().isExecutingActions(); });
    EXPECT_FALSE(fs::exists(bin / "files/notes.txt"));
    EXPECT_FALSE(fs::exists(bin / "files/old report.pdf"));
    EXPECT_FALSE(fs::exists(bin / "info/notes.txt.trashinfo"));
    EXPECT_EQ(stage.model().trashReviewMessage(), "Removed 2 item(s) from Trash. Preserved 0 permission-blocked item(s).");
    // Recorded in the activity log and the action audit, and gone from the report.
    ASSERT_FALSE(stage.model().activityEvents().empty());
    EXPECT_NE(stage.model().activityEvents().front().message.find("Removed 2 item(s) from Trash"), std::string::npos)
        << stage.model().activityEvents().front().message;
    EXPECT_TRUE(fs::exists(stage.model().paths().defaultActionAuditURL()));
    for (const auto& candidate : stage.model().report()->candidates) EXPECT_NE(candidate.kind, CandidateKind::trash);
    // The sheet stays, showing the emptied Trash, until it is closed.
    ASSERT_NE(trashReviewVisible(stage, QStringLiteral("trashEmptyNote")), nullptr);
    EXPECT_FALSE(trashReviewVisible(stage, QStringLiteral("trashEmpty"))->isEnabled());
    stage.capture(QStringLiteral("trash-review-emptied-light"));
    trashReviewPress(stage, trashReviewVisible(stage, QStringLiteral("trashReviewClose")));
    EXPECT_FALSE(stage.model().isTrashReviewPresented());
}

} // namespace
} // namespace corvane::app::testing
