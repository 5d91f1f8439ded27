// The activity screen through the real view model: Dismiss records the dismissal and moves the
// card to the dismissed list (the next active one takes its place), a log that cannot be written
// keeps the card, Export reveals the file it wrote and only that, and the publisher's presentation
// follows the view model's published changes.

#include <QtCore/QCoreApplication>

#include <gtest/gtest.h>

#include "CorvaneApp/ActivityScreen/ActivityScreenPublisher.hpp"
#include "CorvaneApp/Model/InsightsServices.hpp"
#include "CorvaneCore/Foundation/ActivityStore.hpp"
#include "ViewModelOperationsFixture.hpp"

namespace corvane::app {
namespace {

// The ten recommendations the log below records, all still holding: the screen lists only
// recommendations that hold now.
class TenCurrentRecommendations final : public RecommendationProviding {
public:
    std::vector<CorvaneRecommendation> recommendations(const std::optional<ScanReport>&, const HealthSummary&,
                                                       const PermissionReadinessReport&, const CorvaneSettings&,
                                                       const SystemSnapshot&) const override {
        std::vector<CorvaneRecommendation> current;
        for (int i = 0; i < 10; ++i) {
            CorvaneRecommendation recommendation;
            recommendation.id = "rec-" + std::to_string(i);
            recommendation.title = "Recommendation " + std::to_string(i);
            recommendation.module = CorvaneModule::clean;
            current.push_back(std::move(recommendation));
        }
        return current;
    }
};

struct ActivityScreenRoadTest : vmtest::OperationsFixture {
    // The summary the app builds from the log (the neutral stand-in lists nothing).
    ActivityScreenRoadTest() {
        services.activitySummary = std::make_shared<InsightsActivitySummary>();
        services.recommendations = std::make_shared<TenCurrentRecommendations>();
    }

    ActivityStore store() const { return ActivityStore(CorvanePaths(home.path()).defaultActivityURL()); }

    // Ten active recommendations, "rec-0" the newest.
    void recordTenRecommendations() const {
        for (int i = 9; i >= 0; --i) {
            ActivityEvent event;
            event.date = Date{} + std::chrono::hours(24 * 20'000 + (10 - i));
            event.type = ActivityEventType::recommendation;
            event.module = CorvaneModule::clean;
            event.message = "Recommendation " + std::to_string(i);
            event.metadata = {{"recommendationID", "rec-" + std::to_string(i)},
                              {"title", event.message},
                              {"state", "active"}};
            store().append(event);
        }
    }

    static std::vector<std::string> cardIDs(const AppScreens& screens) {
        std::vector<std::string> ids;
        for (const auto& card : screens.activityScreen().presentation().recommendations.cards) ids.push_back(card.id);
        return ids;
    }
};

TEST_F(ActivityScreenRoadTest, DismissMovesTheCardToTheDismissedListAndRecordsIt) {
    recordTenRecommendations();
    auto model = makeModel();
    const AppScreens screens(*model);
    const auto before = screens.activityScreen().presentation().recommendations;
    ASSERT_EQ(before.trailing, "10 active");
    ASSERT_EQ(before.cards.size(), 8u);
    const auto ninth = model->activitySummary().activeRecommendations[8].id;
    const auto dismissed = before.cards[2].id;

    model->dismissRecommendation(QString::fromStdString(dismissed));
    const auto after = screens.activityScreen().presentation().recommendations;
    EXPECT_EQ(after.trailing, "9 active");
    const auto ids = cardIDs(screens);
    ASSERT_EQ(ids.size(), 8u);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), dismissed), 0);
    EXPECT_EQ(ids.back(), ninth);
    ASSERT_EQ(after.dismissedRows.size(), 1u);
    EXPECT_EQ(after.dismissedRows[0].id, dismissed);

    const auto& newest = model->activityEvents().front();
    EXPECT_EQ(newest.type, ActivityEventType::recommendation);
    EXPECT_EQ(newest.module, CorvaneModule::clean);
    EXPECT_EQ(newest.metadata.at("state"), "dismissed");
    EXPECT_EQ(newest.metadata.at("recommendationID"), dismissed);
    EXPECT_EQ(store().load().front(), newest);

    // An id that is no longer active changes nothing.
    const auto events = model->activityEvents().size();
    model->dismissRecommendation(QString::fromStdString(dismissed));
    model->dismissRecommendation(QStringLiteral("no-such-recommendation"));
    EXPECT_EQ(model->activityEvents().size(), events);
}

TEST_F(ActivityScreenRoadTest, ADismissalThatCannotBeWrittenLeavesTheCard) {
    recordTenRecommendations();
    auto model = makeModel();
    const AppScreens screens(*model);
    const auto ids = cardIDs(screens);
    const auto events = model->activityEvents();
    // The log's lock sidecar cannot be opened, so no write can happen (this holds for root too).
    const std::filesystem::path lock = store().url().string() + ".lock";
    std::filesystem::remove(lock);
    std::filesystem::create_directories(lock);
    model->dismissRecommendation(QString::fromStdString(ids.front()));
    EXPECT_EQ(cardIDs(screens), ids);
    EXPECT_EQ(model->activityEvents(), events);
    EXPECT_EQ(screens.activityScreen().presentation().recommendations.trailing, "10 active");
}

TEST_F(ActivityScreenRoadTest, ExportRevealsTheWrittenFileAndNothingOnFailure) {
    auto model = makeModel();
    const AppScreens screens(*model);
    const auto file = CorvanePaths(home.path()).activityExportURL();
    EXPECT_EQ(file.filename(), "Corvane-activity-export.json");
    ASSERT_TRUE(model->exportActivityAndReveal());
    EXPECT_EQ(workspace->revealed, std::vector<std::filesystem::path>{file});
    auto presentation = screens.activityScreen().presentation();
    ASSERT_FALSE(presentation.events.empty());
    EXPECT_EQ(presentation.events.front().message, "Activity exported to " + file.string() + ".");

    // A folder that holds something in the export file's place: the write fails and nothing is shown.
    std::filesystem::remove(file);
    std::filesystem::create_directories(file / "occupied");
    EXPECT_FALSE(model->exportActivityAndReveal());
    EXPECT_EQ(workspace->revealed.size(), 1u);
    presentation = screens.activityScreen().presentation();
    EXPECT_TRUE(presentation.events.front().message.starts_with("Activity export failed: "))
        << presentation.events.front().message;
    EXPECT_TRUE(presentation.events.front().message.ends_with("."));
}

// Export asks where to save: the dialog proposes the export's name in the home's Documents folder,
// the file goes where the user chose, and only a local file is taken. The pickers open in the home.
TEST_F(ActivityScreenRoadTest, ExportWritesWhereTheUserChoseFromTheDocumentsFolder) {
    auto model = makeModel();
    const auto documents = home.path() / "Documents";
    EXPECT_EQ(model->activityExportSuggestion(),
              QUrl::fromLocalFile(QString::fromStdString((documents / "Corvane-activity-export.json").string())));
    EXPECT_EQ(model->homeFolderUrl(), QUrl::fromLocalFile(QString::fromStdString(home.path().string())));

    std::filesystem::create_directories(documents);
    const auto chosen = documents / "my-activity.json";
    ASSERT_TRUE(model->exportActivityToAndReveal(QUrl::fromLocalFile(QString::fromStdString(chosen.string()))));
    EXPECT_TRUE(std::filesystem::is_regular_file(chosen));
    EXPECT_FALSE(std::filesystem::exists(CorvanePaths(home.path()).activityExportURL())) << "nothing hidden";
    EXPECT_EQ(workspace->revealed, std::vector<std::filesystem::path>{chosen});
    EXPECT_EQ(model->activityMessage(), "Activity exported to ~/Documents/my-activity.json.");

    EXPECT_FALSE(model->exportActivityToAndReveal(QUrl(QStringLiteral("https://example.invalid/a.json"))));
    EXPECT_EQ(model->activityMessage(), "Activity export failed: choose a file on this computer.");
}

TEST_F(ActivityScreenRoadTest, TheScreenSaysWhereTheExportWentAndWhatFailed) {
    const auto file = CorvanePaths(home.path()).activityExportURL();
    const std::string written = "Activity exported to ~/" + file.lexically_relative(home.path()).string() + ".";
    const struct {
        const char* label;
        bool occupied;
        bool fileManagerAnswers;
        bool exported;
        std::string message;
    } cases[] = {
        {"written and shown", false, true, true, written},
        {"written, no file manager", false, false, true,
         written + " Could not show Corvane-activity-export.json in the file manager."},
        {"not written", true, true, false, "Activity export failed: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::filesystem::remove_all(file);
        if (c.occupied) std::filesystem::create_directories(file / "occupied");
        workspace->accepts = c.fileManagerAnswers;
        auto model = makeModel();
        const AppScreens screens(*model);
        EXPECT_EQ(screens.activityScreen().presentation().message, "");
        EXPECT_EQ(model->exportActivityAndReveal(), c.exported);
        const auto shown = screens.activityScreen().presentation().message;
        if (c.exported) {
            EXPECT_EQ(shown, c.message);
        } else {
            EXPECT_TRUE(shown.starts_with(c.message) && shown.ends_with(".")) << shown;
            EXPECT_EQ(screens.activityScreen().value().value("message").toString().toStdString(), shown);
        }
    }
}

TEST_F(ActivityScreenRoadTest, ThePresentationFollowsTheLogAndAnnouncesOnce) {
    auto model = makeModel();
    const AppScreens screens(*model);
    int announcements = 0;
    QObject::connect(&screens.activityScreen(), &ActivityScreenPublisher::changed, [&] { ++announcements; });
    const auto before = screens.activityScreen().presentation().events.size();
    ActivityEvent event;
    event.message = "Recorded elsewhere.";
    store().append(event);
    model->exportActivity(); // reloads the log: both events now show
    model->setPendingClearActivityConfirmation(true);
    const auto& p = screens.activityScreen().presentation();
    EXPECT_EQ(p.events.size(), before + 2);
    EXPECT_FALSE(p.emptyStateShown);
    QCoreApplication::processEvents();
    EXPECT_EQ(announcements, 1);

    // Clearing (after the root view's confirmation) empties the log: with no report, the empty state.
    model->confirmClearActivityHistory();
    EXPECT_TRUE(screens.activityScreen().presentation().emptyStateShown);
    EXPECT_FALSE(screens.activityScreen().presentation().eventsShown);
}

} // namespace
} // namespace corvane::app
