// The remote file review and its deletion confirmation in their snapshot states, light and dark,
// over a review model running a scripted provider client: the scene opens the review, which asks
// for its first page, then each state is reached through the model's own operations. Each
// capture is written as <state>-<appearance>.png and its visible texts must equal the text
// fixture of that name. The controls must reach the model, and outside text must show literally.

#include <QtCore/QDir>
#include <QtCore/QJsonArray>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>

#include "CorvaneApp/Cloud/RemoteReviewModel.hpp"
#include "CorvaneApp/RemoteReviewScriptedClient.hpp"
#include "KeyboardDriving.hpp"
#include "RenderSupport.hpp"
#include "TextFixtures.hpp"

namespace corvane::app {
namespace {

using testing::remoteReviewFile;
using testing::remoteReviewPage;
using testing::RemoteReviewScriptedClient;
using ui::testing::RenderedScene;

CloudFilePage reviewRenderPage(CloudProvider provider) {
    CloudFilePage page;
    const auto dated = [](CloudRemoteFile file, const char* date) {
        file.modifiedAt = *parseISO8601(date);
        return file;
    };
    auto report = dated(remoteReviewFile("Quarterly report.pdf", 2'480'000), "2026-03-04T05:06:07Z");
    report.path = "/Work/Reports/2026/Quarterly report.pdf";
    report.isLocalCached = true;
    auto photos = remoteReviewFile("Holiday photos", 412'000'000, true);
    photos.path = "/Pictures/Holiday photos";
    auto markup = dated(remoteReviewFile("<b>draft</b>.txt", 1'200), "2025-11-30T10:00:00Z");
    markup.path = "/Notes/<b>draft</b>.txt";
    auto archive = dated(remoteReviewFile("old-backup.zip", 96'000'000), "2024-06-01T08:30:00Z");
    archive.path = "/Archive/Very long folder name for an archive that keeps going/old-backup.zip";
    auto song = dated(remoteReviewFile("song.m4a", 7'300'000), "2026-01-12T19:45:00Z");
    song.path = "/Music/song.m4a";
    page.files = {report, photos, markup, archive, song};
    for (auto& file : page.files) {
        file.provider = provider;
        if (provider == CloudProvider::dropbox) file.isFolder = false; // Dropbox lists files only
    }
    page.nextCursor = "next";
    return page;
}

// When a stage's review confirms its selection. A confirmation authorises one deletion, and its
// token is made from the provider, the ids and the second it was issued in; the partial and
// deleting states of both appearances confirm the same Dropbox selection, so two of them issuing
// within one second would share a token and the later deletion would be refused as already used
// ("expired"), depending only on how fast the machine runs. Each stage confirms at a second of its
// own instead, counted back from the start of the run (well inside the ten minutes a confirmation
// lasts).
Date reviewStageIssueTime() {
    static const auto start = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
    static int stages = 0;
    return Date(start - std::chrono::seconds(++stages));
}

// One review for a state: the scripted client, the model, and what to do once the first page is in.
struct ReviewStage {
    std::shared_ptr<RemoteReviewScriptedClient> client;
    std::unique_ptr<RemoteReviewModel> model;
    std::function<void(ReviewStage&)> drive;

    ReviewStage(CloudProvider provider, std::function<void(ReviewStage&)> setUp, std::function<void(ReviewStage&)> then)
        : client(std::make_shared<RemoteReviewScriptedClient>(provider)), drive(std::move(then)) {
        RemoteReviewModel::Options options;
        options.formatters = LocaleFormatters("en_US", {"en_US", "UTC"});
        options.now = [issued = reviewStageIssueTime()] { return issued; };
        setUp(*this);
        model = std::make_unique<RemoteReviewModel>(provider, client, options);
    }
    ~ReviewStage() {
        client->release();
        model.reset();
    }

    void select(std::initializer_list<int> rows) const {
        for (const int row : rows) model->toggleSelection(row);
    }
    // Waits until no request runs, or the one that runs waits at the client's gate.
    bool settled() const {
        return QTest::qWaitFor([this] {
            const auto& s = model->state();
            return (!s.isLoading && !s.isLoadingMore && !s.isDeleting) || client->waiting() > 0;
        }, 30000);
    }
};

using StageSetUp = std::function<void(ReviewStage&)>;

std::unique_ptr<ReviewStage> reviewStage(const std::string& state) {
    const auto listed = [](CloudProvider provider) {
        return [provider](ReviewStage& s) { s.client->scriptListing(reviewRenderPage(provider)); };
    };
    const StageSetUp nothing = [](ReviewStage&) {};
    const auto make = [](CloudProvider provider, StageSetUp setUp, StageSetUp then) {
        return std::make_unique<ReviewStage>(provider, std::move(setUp), std::move(then));
    };
    const auto drop = CloudProvider::dropbox;
    if (state == "review-loading") return make(drop, [](ReviewStage& s) { s.client->hold(); }, nothing);
    if (state == "review-empty") {
        return make(drop, [](ReviewStage& s) { s.client->scriptListing(CloudFilePage{}); }, nothing);
    }
    if (state == "review-error") {
        return make(drop, [](ReviewStage& s) {
            s.client->scriptListing(std::string("Network transport failed: Could not connect to the server."));
        }, nothing);
    }
    if (state == "review-list") return make(drop, listed(drop), [](ReviewStage& s) { s.select({0, 2}); });
    if (state == "review-capped") {
        return make(drop, [](ReviewStage& s) {
            std::vector<std::string> ids;
            for (int i = 0; i < 101; ++i) ids.push_back("file-" + std::to_string(1000 + i) + ".log");
            s.client->scriptListing(remoteReviewPage(ids, "next"));
        }, [](ReviewStage& s) {
            for (int row = 0; row <= 100; ++row) s.model->toggleSelection(row);
        });
    }
    if (state == "review-confirm-dropbox") {
        return make(drop, listed(drop), [](ReviewStage& s) {
            s.select({0, 2, 3});
            s.model->beginConfirmation();
        });
    }
    if (state == "review-confirm-google") {
        const auto google = CloudProvider::googleDrive;
        return make(google, listed(google), [](ReviewStage& s) {
            s.select({0, 1});
            s.model->beginConfirmation();
        });
    }
    if (state == "review-deleting") {
        return make(drop, listed(drop), [](ReviewStage& s) {
            s.select({0, 2, 3});
            s.model->beginConfirmation();
            s.client->hold();
            s.model->performDeletion();
        });
    }
    if (state == "review-partial") {
        return make(drop, listed(drop), [](ReviewStage& s) {
            s.client->scriptFailure("old-backup.zip", "HTTP 409");
            s.select({0, 2, 3});
            s.model->beginConfirmation();
            s.model->performDeletion();
        });
    }
    return nullptr;
}

void reviewSettle(RenderedScene& scene) {
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
        QTest::qWait(10);
    }
    scene.parkPointer();
}

QVariantMap reviewProperties(const ReviewStage& stage) {
    return {{QStringLiteral("review"), QVariant::fromValue<QObject*>(stage.model.get())}};
}

// Opens the scene over the stage's model and brings it to its state.
void reviewOpen(RenderedScene& scene, ReviewStage& stage) {
    ASSERT_TRUE(scene.loaded()) << scene.errors().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&stage] { return !stage.client->listedCursors().empty(); }, 30000));
    ASSERT_TRUE(stage.settled());
    stage.drive(stage);
    ASSERT_TRUE(stage.settled());
    reviewSettle(scene);
}

struct ReviewCase {
    const char* state;
    const char* appearance;
};

class CloudReviewRender : public ::testing::TestWithParam<ReviewCase> {};

TEST_P(CloudReviewRender, MatchesItsFixture) {
    const auto& c = GetParam();
    const auto stage = reviewStage(c.state);
    ASSERT_NE(stage, nullptr) << c.state;
    RenderedScene scene(QStringLiteral("cloudreview"), QString::fromLatin1(c.appearance), reviewProperties(*stage));
    reviewOpen(scene, *stage);
    const QString name = QStringLiteral("%1-%2").arg(QLatin1String(c.state), QLatin1String(c.appearance));
    const QImage image = scene.grab(false);
    ASSERT_FALSE(image.isNull());
    if (const char* output = std::getenv("CORVANE_RENDER_OUTPUT"); output && *output) {
        QDir().mkpath(QString::fromLocal8Bit(output));
        image.save(QString::fromLocal8Bit(output) + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
    const QStringList texts = ui::testing::visibleTextItemTexts(scene.window()->contentItem());
    ui::testing::expectTextFixture("CORVANE_CLOUD_REVIEW_FIXTURES", "CORVANE_UPDATE_CLOUD_REVIEW_FIXTURES", name,
                                   QJsonArray::fromStringList(texts));
}

std::string reviewCaseName(const ::testing::TestParamInfo<ReviewCase>& info) {
    std::string name = std::string(info.param.state) + "_" + info.param.appearance;
    for (auto& ch : name) {
        if (ch == '-') ch = '_';
    }
    return name;
}

#define REVIEW_BOTH(state) ReviewCase{state, "light"}, ReviewCase{state, "dark"}

INSTANTIATE_TEST_SUITE_P(States, CloudReviewRender,
                         ::testing::Values(REVIEW_BOTH("review-loading"), REVIEW_BOTH("review-empty"),
                                           REVIEW_BOTH("review-error"), REVIEW_BOTH("review-list"),
                                           REVIEW_BOTH("review-capped"), REVIEW_BOTH("review-confirm-dropbox"),
                                           REVIEW_BOTH("review-confirm-google"), REVIEW_BOTH("review-deleting"),
                                           REVIEW_BOTH("review-partial")),
                         reviewCaseName);

void reviewClick(RenderedScene& scene, const QString& name) {
    QQuickItem* item = ui::testing::findVisibleItem(scene.window()->contentItem(), name);
    ASSERT_NE(item, nullptr) << name.toStdString();
    QTest::mouseClick(scene.window(), Qt::LeftButton, Qt::NoModifier,
                      item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    reviewSettle(scene);
}

TEST(CloudReviewRenderControls, RowsButtonsAndKeysReachTheModel) {
    auto stage = reviewStage("review-list");
    stage->drive = [](ReviewStage&) {};
    RenderedScene scene(QStringLiteral("cloudreview"), QStringLiteral("light"), reviewProperties(*stage));
    reviewOpen(scene, *stage);
    const auto& state = stage->model->state();

    reviewClick(scene, QStringLiteral("reviewRow"));
    EXPECT_EQ(state.selection, (std::set<std::string>{"Quarterly report.pdf"}));
    reviewClick(scene, QStringLiteral("reviewLoadMore"));
    ASSERT_TRUE(stage->settled());
    EXPECT_EQ(stage->client->listedCursors().back(), "next");

    reviewClick(scene, QStringLiteral("reviewDelete"));
    ASSERT_TRUE(state.isConfirmSheetPresented);
    QTest::keyClick(scene.window(), Qt::Key_Escape);
    reviewSettle(scene);
    EXPECT_FALSE(state.isConfirmSheetPresented) << "Escape cancels";
    EXPECT_TRUE(stage->client->deletionCalls().empty());

    reviewClick(scene, QStringLiteral("reviewDelete"));
    ASSERT_TRUE(state.isConfirmSheetPresented);
    QTest::keyClick(scene.window(), Qt::Key_Return);
    reviewSettle(scene);
    EXPECT_FALSE(state.isConfirmSheetPresented) << "Return with no button focused cancels";
    EXPECT_TRUE(stage->client->deletionCalls().empty());

    reviewClick(scene, QStringLiteral("reviewDelete"));
    stage->client->hold();
    QQuickItem* confirmDelete = ui::testing::findVisibleItem(scene.window()->contentItem(), QStringLiteral("confirmDelete"));
    ASSERT_TRUE(ui::testing::pressWithKey(scene.window(), confirmDelete, Qt::Key_Return));
    reviewSettle(scene);
    EXPECT_TRUE(state.isDeleting) << "Return on the focused Delete confirms";
    QTest::keyClick(scene.window(), Qt::Key_Escape);
    reviewClick(scene, QStringLiteral("confirmCancel"));
    QTest::keyClick(scene.window(), Qt::Key_Return);
    EXPECT_TRUE(state.isConfirmSheetPresented) << "neither Cancel nor Escape while deleting";
    stage->client->release();
    ASSERT_TRUE(QTest::qWaitFor([&state] { return !state.isDeleting; }, 30000));
    reviewSettle(scene);
    EXPECT_EQ(stage->client->deletionCalls(), (std::vector<std::vector<std::string>>{{"Quarterly report.pdf"}}));
    EXPECT_EQ(state.statusMessage, "Deleted 1 item(s) from Dropbox.");
    EXPECT_FALSE(state.isConfirmSheetPresented);

    QQuickItem* name = ui::testing::findVisibleItem(scene.window()->contentItem(), QStringLiteral("rowName"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->property("text").toString(), "Holiday photos");
    EXPECT_EQ(name->property("textFormat").toInt(), 0); // Text.PlainText
}

} // namespace
} // namespace corvane::app
