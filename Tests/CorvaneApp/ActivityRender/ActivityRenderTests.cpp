// The activity screen in its snapshot states: first launch (empty log, no report), typical (a
// report, 25 events, 9 health readings, 10 active and 7 dismissed recommendations, announcements),
// events without a report, a report without findings, a scan running, a failed export, an export
// no file manager could show and the store edition, each in light and dark. Each capture is written
// as activity-<state>-<appearance>.png and its visible texts and accessible names, in item-tree
// order, must equal the text fixture of the same name (CORVANE_UPDATE_ACTIVITY_FIXTURES=1 writes the
// fixtures instead). The controls must reach the view model, and outside text must show literally.

#include <QtCore/QDir>
#include <QtCore/QJsonArray>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <cstdlib>

#include "CorvaneApp/ActivityScreen/ActivityPresentationVariant.hpp"
#include "CorvaneApp/ActivityScreen/ActivityPresenter.hpp"
#include "CorvaneApp/ReviewViews/ResultsActionPanelPresenter.hpp"
#include "CorvaneApp/ReviewViews/ResultsListPresenter.hpp"
#include "CorvaneApp/ReviewViews/ReviewPresentationVariant.hpp"
#include "CorvaneUI/Qt/ScreenCapture.hpp"
#include "RenderSupport.hpp"
#include "TextFixtures.hpp"

namespace corvane::app {
namespace {

using ui::testing::RenderedScene;

// 2026-01-05 09:00 UTC, and a moment so many hours later.
Date activityAt(int hours) {
    // The moment is a constant and the clock is never read, so captured dates stay the same
    // between runs. Negative hours go back in time: activityAt(-24) is the morning before.
    return Date{} + std::chrono::seconds(1'767'603'600) + std::chrono::hours(hours);
}

// Id, path and display name all come from the one name, so names must differ within a report for
// the ids to stay distinct. Every candidate is classed as a safe default and moves to the Trash;
// module, name and size are what vary.
ScanCandidate activityCandidate(CorvaneModule module, const std::string& name, std::int64_t bytes) {
    ScanCandidate candidate;
    candidate.id = "id-" + name;
    candidate.module = module;
    candidate.kind = CandidateKind::userCache;
    candidate.displayName = name;
    candidate.path = "~/" + name;
    candidate.sizeBytes = bytes;
    candidate.safety = SafetyClassification::safeDefault;
    candidate.behavior = RemovalBehavior::moveToTrash;
    candidate.reason = "Found by the scan.";
    return candidate;
}

// The index sets both the id and the age: event 0 falls on the base moment and event 3 three hours
// before it. A negative index gives a later moment, so -1 is newer than the whole of activityLog.
ActivityEvent activityLogEvent(int index, ActivityEventType type, std::optional<CorvaneModule> module,
                               std::string message) {
    ActivityEvent event;
    event.id = "event-" + std::to_string(index);
    event.date = activityAt(-index);
    event.type = type;
    event.module = module;
    event.message = std::move(message);
    return event;
}

// Builds the log newest first, cycling through five kinds of event. With 25 events each kind
// occurs five times; with 3 only the scan, action and recommendation kinds occur. Tests and states
// that shorten the log rely on this order.
std::vector<ActivityEvent> activityLog(int count) {
    using T = ActivityEventType;
    std::vector<ActivityEvent> events;
    for (int i = 0; i < count; ++i) {
        switch (i % 5) {
        case 0: events.push_back(activityLogEvent(i, T::scanCompleted, CorvaneModule::vellScan,
                                                  "VellScan completed with health score 83.")); break;
        // The index goes into the message, so repeated actions differ in their text: events 1 and
        // 6 name app-1 and app-6.
        case 1: events.push_back(activityLogEvent(i, T::actionCompleted, CorvaneModule::clean,
                                                  "Library/Caches/app-" + std::to_string(i) + ": completed. Moved to the Trash."));
            break;
        // This kind has no module, and its message carries tags that the page must print as
        // written; the typical page test searches for this exact text.
        case 2: events.push_back(activityLogEvent(i, T::recommendation, std::nullopt, "<b>Review large files</b>")); break;
        case 3: events.push_back(activityLogEvent(i, T::malwareIncident, CorvaneModule::guardModule,
                                                  "Quarantined installer.dmg.")); break;
        default: events.push_back(activityLogEvent(i, T::settingsChanged, CorvaneModule::settings, "Settings saved.")); break;
        }
    }
    return events;
}

// The index decides everything that varies: even items have a detail, the module repeats every
// five items, and each item is a day older than the one before. Item 1 therefore has neither
// detail nor module, and item 2 has a detail and the files module. The Review clicks depend on
// this mapping.
RecommendationActivityItem activityItem(int index, RecommendationLifecycleState state) {
    static const std::optional<CorvaneModule> modules[] = {CorvaneModule::clean, std::nullopt, CorvaneModule::files,
                                                           CorvaneModule::guardModule, CorvaneModule::apps};
    RecommendationActivityItem item;
    item.id = "rec-" + std::to_string(index);
    // The first title is long so that at least one card has to cope with far more text than
    // "Recommendation 1".
    item.title = index == 0 ? "Free space on the startup disk before it runs out and slows every app that writes to it"
                            : "Recommendation " + std::to_string(index);
    if (index % 2 == 0) item.detail = "Review the largest folders first; nothing is removed without your approval.";
    item.module = modules[index % 5];
    item.state = state;
    item.lastUpdatedAt = activityAt(-24 * index);
    return item;
}

// Holds what one page is built from. The makers return it by value and derive states from one
// another by copying and trimming, so the report is owned here and input.report is left for
// activityProperties to set.
struct ActivityState {
    ActivityInput input;
    // No value means there was never a scan, which differs from a report whose candidate list is
    // empty.
    std::optional<ScanReport> report;
    // This flag goes to the results list and the action panel, not into the activity input.
    bool scanning = false;
};

// The base that the other states start from. Locale and time zone are fixed, so formatted numbers
// and dates do not follow the settings of the machine running the tests.
ActivityState activityFirstLaunch() {
    ActivityState state;
    state.input.preferredLocaleIdentifier = "en_US";
    state.input.formatting = {"en_US", "UTC"};
    state.input.policy = CorvaneDistributionPolicy("direct");
    return state;
}

// Five findings across four modules. One name contains tags, to be shown literally, and its size
// is 2 to the power 32, one more than an unsigned 32-bit number can hold.
ScanReport activityReport() {
    ScanReport report;
    report.completedAt = activityAt(0);
    report.candidates = {activityCandidate(CorvaneModule::clean, "Library/Caches/app-1", 1'200'000),
                         activityCandidate(CorvaneModule::clean, "Library/Caches/app-2", 800'000),
                         activityCandidate(CorvaneModule::files, "Movies/<i>holiday</i>.mov", 4'294'967'296),
                         activityCandidate(CorvaneModule::guardModule, "Downloads/installer.dmg", 2'048'000),
                         activityCandidate(CorvaneModule::apps, "Applications/Old.app", 310'000'000)};
    return report;
}

// Holds more than the page lists, so that its limits show: 25 events, 10 active and 7 dismissed
// recommendations and 9 readings. The scanning and store states are cut down from this one.
ActivityState activityTypical() {
    auto state = activityFirstLaunch();
    auto& in = state.input;
    state.report = activityReport();
    in.events = activityLog(25);
    auto& totals = in.summary.totals;
    totals = {9, 61, 12'400'000'000, 3'200'000'000, 1, 4, 57, 3};
    const int scores[] = {72, 68, 75, 81, 77, 70, 66, 74, 83};
    for (int i = 0; i < 9; ++i) {
        HealthHistoryPoint point;
        point.id = "reading-" + std::to_string(i);
        // Readings run oldest first, a day apart, unlike the log: reading 0 is 24 * -8 hours, or
        // eight days, before the base moment, and reading 8 is on it.
        point.date = activityAt(24 * (i - 8));
        point.score = scores[i];
        // Just the latest reading has a reason; a state that shortens the history from the end
        // loses it.
        if (i == 8) point.reason = "Caches and old downloads take 4.6 GB.";
        in.summary.healthHistory.push_back(point);
    }
    for (int i = 0; i < 10; ++i) in.summary.activeRecommendations.push_back(activityItem(i, RecommendationLifecycleState::active));
    // Numbering goes on from the active items, so the ids rec-0 to rec-16 are unique across both
    // lists.
    for (int i = 10; i < 17; ++i)
        in.summary.dismissedRecommendations.push_back(activityItem(i, RecommendationLifecycleState::dismissed));
    in.summary.communicationsOptIn = true;
    in.summary.visibleAnnouncements = {
        {"local-history", "Local history", "Activity history stays on this computer unless you export it.", activityAt(0), {}},
        {"health-trend", "Health trend", "Health readings now show the change since the first reading.", activityAt(-48), {}}};
    return state;
}

ActivityState activityEventsNoReport() {
    auto state = activityFirstLaunch();
    state.input.events = activityLog(3);
    state.input.summary.totals = {3, 1, 0, 1'200'000, 0, 0, 1, 0};
    return state;
}

// The report is present but empty, so the presenter gets a non-null pointer while the results
// index is built from no candidates.
ActivityState activityReportNoFindings() {
    auto state = activityFirstLaunch();
    state.report = ScanReport{};
    state.report->completedAt = activityAt(0);
    return state;
}

// Keeps the report of the typical state, so the page has earlier results to show while the scan
// runs. The rest is cut to a single reading, card and event.
ActivityState activityScanning() {
    auto state = activityTypical();
    // Shortening keeps the front of the list, so the reading left is the oldest, with score 72 and
    // no reason.
    state.input.summary.healthHistory.resize(1);
    state.input.summary.activeRecommendations.resize(1);
    state.input.summary.dismissedRecommendations.clear();
    state.input.summary.visibleAnnouncements.clear();
    state.input.events = activityLog(1);
    state.scanning = true;
    return state;
}

// The failure appears twice with the same text: as a log entry and as the page's message.
ActivityState activityExportFailed() {
    auto state = activityEventsNoReport();
    auto failed = activityLogEvent(-1, ActivityEventType::actionCompleted, CorvaneModule::activity,
                                   "Activity export failed: Is a directory.");
    failed.date = activityAt(1);
    // The entry goes in at the front because the log is newest first and this event is an hour
    // later than event 0.
    state.input.events.insert(state.input.events.begin(), failed);
    state.input.message = failed.message;
    return state;
}

// Written, but no file manager could show it: the line under the header says both.
ActivityState activityExportedUnshown() {
    auto state = activityEventsNoReport();
    state.input.message = "Activity exported to ~/.local/share/Corvane/Corvane-activity-export.json. Could not show "
                          "Corvane-activity-export.json in the file manager.";
    return state;
}

// The typical report stays while the lists shrink to two entries each, under a different
// distribution policy. The two readings left are the oldest, 72 and 68.
ActivityState activityStore() {
    auto state = activityTypical();
    state.input.policy = CorvaneDistributionPolicy("mac-app-store-free");
    state.input.summary.healthHistory.resize(2);
    state.input.summary.activeRecommendations.resize(2);
    state.input.summary.dismissedRecommendations.clear();
    state.input.events = activityLog(2);
    return state;
}

// Turns a state into the three properties of the activity scene. The state is taken by value, so
// the pointer set below refers to this function's own copy of the report, and presenting is
// finished before that copy goes away.
QVariantMap activityProperties(ActivityState state) {
    state.input.report = state.report ? &*state.report : nullptr;
    // Without a report the index is still built, from an empty list, so the list and panel
    // presenters have one to read in every state.
    const auto index = ResultsIndex::build(state.report ? state.report->candidates : std::vector<ScanCandidate>{});
    return {{QStringLiteral("activity"), activityPresentationVariant(ActivityPresenter::present(state.input))},
            {QStringLiteral("page"), resultsListVariant(ResultsListPresenter::present(
                                         {*index, 30, 8, 30, state.scanning, false, false, "en_US", {"en_US", "UTC"},
                                          HomeLayoutKind::macOS}))},
            {QStringLiteral("panel"), resultsActionPanelVariant(ResultsActionPanelPresenter::present(
                                          {*index, "Latest scan", state.scanning, false, "", "en_US", {"en_US", "UTC"}}))}};
}

// The capture the app's one writer makes: the PNG, and the visible texts and accessible names in
// item-tree order, compared with the fixture.
void activityCapture(RenderedScene& scene, const QString& name) {
    scene.parkPointer();
    const QImage image = scene.grab(false);
    ASSERT_FALSE(image.isNull());
    // Unset and empty both mean that no image is written; the text comparison below runs either
    // way.
    if (const char* output = std::getenv("CORVANE_RENDER_OUTPUT"); output && *output) {
        QDir().mkpath(QString::fromLocal8Bit(output));
        image.save(QString::fromLocal8Bit(output) + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
    ui::testing::expectTextFixture("CORVANE_ACTIVITY_FIXTURES", "CORVANE_UPDATE_ACTIVITY_FIXTURES", name,
                                   ui::visibleTexts(scene.root()));
}

// The cast gives null when the root has no such object property, and callers use the result
// unchecked, so this is for scenes of the activity screen only.
QObject* activityStandIn(const RenderedScene& scene) {
    return qvariant_cast<QObject*>(scene.root()->property("standIn"));
}

// Returns a copy of the list as it is now; a test must call this again after each click to see new
// entries.
QStringList activityCalls(const RenderedScene& scene) { return activityStandIn(scene)->property("calls").toStringList(); }

// Every visible item named `name`, in item-tree order.
void activityFindAll(QQuickItem* item, const QString& name, QList<QQuickItem*>& found) {
    // An invisible item ends the search of its whole branch, since its children are not visible
    // either. Matches are appended and the list is never cleared, so callers pass an empty one.
    if (!item->isVisible()) return;
    if (item->objectName() == name) found.append(item);
    for (QQuickItem* child : item->childItems()) activityFindAll(child, name, found);
}

// Unlike scene.item, which can also return a hidden item, this leaves out what is not visible. An
// empty list therefore means not shown, not necessarily absent.
QList<QQuickItem*> activityItems(const RenderedScene& scene, const QString& name) {
    QList<QQuickItem*> found;
    activityFindAll(scene.root(), name, found);
    return found;
}

// Sends a real mouse click to the window at the item's centre, so position and stacking are tested
// along with the handler. A null item fails the test but returns only from this helper.
void activityClick(RenderedScene& scene, QQuickItem* item) {
    ASSERT_NE(item, nullptr);
    QTest::mouseClick(scene.window(), Qt::LeftButton, Qt::NoModifier, scene.centerOf(item).toPoint());
    scene.parkPointer();
}

// The state name serves as part of the fixture name and of the test name. The maker is a function
// pointer, so each appearance gets a freshly built state.
struct ActivityRenderCase {
    const char* state;
    ActivityState (*make)();
};

class ActivityRender : public ::testing::TestWithParam<ActivityRenderCase> {};

// Each appearance loads its own scene, so nothing carries over from light to dark. For the first
// case the names are activity-first-launch-light and activity-first-launch-dark.
TEST_P(ActivityRender, MatchesItsFixtureInBothAppearances) {
    const auto& c = GetParam();
    for (const char* appearance : {"light", "dark"}) {
        RenderedScene scene(QStringLiteral("activity"), QString::fromLatin1(appearance), activityProperties(c.make()));
        ASSERT_TRUE(scene.loaded()) << scene.errors().toStdString();
        activityCapture(scene, QStringLiteral("activity-%1-%2").arg(QLatin1String(c.state), QLatin1String(appearance)));
    }
}

INSTANTIATE_TEST_SUITE_P(States, ActivityRender,
                         ::testing::Values(ActivityRenderCase{"first-launch", activityFirstLaunch},
                                           ActivityRenderCase{"typical", activityTypical},
                                           ActivityRenderCase{"events-no-report", activityEventsNoReport},
                                           ActivityRenderCase{"report-no-findings", activityReportNoFindings},
                                           ActivityRenderCase{"scanning", activityScanning},
                                           ActivityRenderCase{"export-failed", activityExportFailed},
                                           ActivityRenderCase{"exported-unshown", activityExportedUnshown},
                                           ActivityRenderCase{"store", activityStore}),
                         [](const auto& info) {
                             std::string name = info.param.state;
                             // GoogleTest rejects hyphens in parameter names, so first-launch is
                             // listed as first_launch; the fixture name keeps its hyphen.
                             for (auto& ch : name) {
                                 if (ch == '-') ch = '_';
                             }
                             return name;
                         });

TEST(ActivityRenderControls, HeaderAndEmptyStateReachTheViewModel) {
    RenderedScene scene(QStringLiteral("activity"), QStringLiteral("light"), activityProperties(activityFirstLaunch()));
    ASSERT_TRUE(scene.loaded()) << scene.errors().toStdString();
    // The image is not needed; drawing the page first gives the items their places before a click
    // uses their centres.
    scene.grab(false);
    // Export asks where to save first, proposing the Documents folder; the file chosen is exported.
    activityClick(scene, scene.item(QStringLiteral("exportButton")));
    EXPECT_TRUE(activityCalls(scene).isEmpty()) << "nothing is written before the save dialog answers";
    // The dialog is looked up among the root's child objects, because the item search walks visual
    // items only.
    QObject* dialog = scene.root()->findChild<QObject*>(QStringLiteral("activityExportDialog"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->property("visible").toBool());
    EXPECT_EQ(dialog->property("currentFolder").toUrl(), QUrl(QStringLiteral("file:///home/someone/Documents")));
    EXPECT_EQ(dialog->property("selectedFile").toUrl().fileName(), QStringLiteral("Corvane-activity-export.json"));
    // Accepting by method name answers the dialog without a user, and the event pass after it
    // delivers what the answer may have queued.
    QMetaObject::invokeMethod(dialog, "accept");
    QCoreApplication::processEvents();
    activityClick(scene, scene.item(QStringLiteral("emptyAction")));
    // One call for the export and one for the scan. This check is fatal because front and back
    // below need a list that is not empty.
    ASSERT_EQ(activityCalls(scene).size(), 2);
    EXPECT_TRUE(activityCalls(scene).front().startsWith(QStringLiteral("export:file:///home/someone/Documents/")))
        << activityCalls(scene).front().toStdString();
    EXPECT_EQ(activityCalls(scene).back(), QStringLiteral("runVellScan"));
    // Clear only asks the root view to confirm.
    activityClick(scene, scene.item(QStringLiteral("clearButton")));
    EXPECT_TRUE(activityStandIn(scene)->property("pendingClearActivityConfirmation").toBool());
    // The count is unchanged from before the click, so asking for confirmation has cleared nothing
    // yet.
    EXPECT_EQ(activityCalls(scene).size(), 2);
}

TEST(ActivityRenderControls, TypicalPageListsRowsCardsAndMarkersAndShowsTextLiterally) {
    RenderedScene scene(QStringLiteral("activity"), QStringLiteral("light"), activityProperties(activityTypical()));
    ASSERT_TRUE(scene.loaded()) << scene.errors().toStdString();
    scene.grab(false);
    // Of 25 events 20 are listed, of 10 active recommendations 8 and of 7 dismissed ones 6.
    // Dividers stand between rows, hence one fewer: 19 and 5.
    EXPECT_EQ(activityItems(scene, QStringLiteral("eventRow")).size(), 20);
    EXPECT_EQ(activityItems(scene, QStringLiteral("eventDivider")).size(), 19);
    EXPECT_EQ(activityItems(scene, QStringLiteral("recommendationCard")).size(), 8);
    EXPECT_EQ(activityItems(scene, QStringLiteral("dismissedRow")).size(), 6);
    EXPECT_EQ(activityItems(scene, QStringLiteral("dismissedDivider")).size(), 5);
    EXPECT_NE(scene.item(QStringLiteral("activityEmptyState")), nullptr);
    // The empty state exists as an item, as the line before checks, but must not be visible once
    // there is content.
    EXPECT_TRUE(activityItems(scene, QStringLiteral("activityEmptyState")).isEmpty());

    // The chart: eight markers, the last one larger, 10 points inside the chart's left edge first.
    const auto markers = activityItems(scene, QStringLiteral("trendMarker"));
    ASSERT_EQ(markers.size(), 8);
    // The centre is measured, not the left edge, because marker sizes differ: a marker 7 wide
    // centred on 10 starts at 6.5.
    EXPECT_DOUBLE_EQ(markers.front()->x() + markers.front()->width() / 2, 10);
    EXPECT_DOUBLE_EQ(markers.front()->width(), 7);
    EXPECT_DOUBLE_EQ(markers.back()->width(), 10);

    // A message that looks like markup is shown as written.
    const auto messages = activityItems(scene, QStringLiteral("eventMessage"));
    const auto markup = std::find_if(messages.begin(), messages.end(), [](QQuickItem* item) {
        return item->property("text").toString() == QStringLiteral("<b>Review large files</b>");
    });
    ASSERT_NE(markup, messages.end());
    // The text property returns the source string even when tags are rendered, so finding the
    // message proves little; the format has to be checked as well.
    EXPECT_EQ((*markup)->property("textFormat").toInt(), 0); // Text.PlainText

    // Review opens the card's module (the dashboard for one without); Dismiss names the card.
    const auto reviews = activityItems(scene, QStringLiteral("reviewButton"));
    const auto dismisses = activityItems(scene, QStringLiteral("dismissButton"));
    ASSERT_EQ(reviews.size(), 8);
    // Cards follow the input order, so the positions match the item indexes: card 1 has no module
    // and card 2 has files.
    activityClick(scene, reviews[1]);
    EXPECT_EQ(activityStandIn(scene)->property("selectedModule").toString(), "dashboard");
    activityClick(scene, reviews[2]);
    EXPECT_EQ(activityStandIn(scene)->property("selectedModule").toString(), "files");
    activityClick(scene, dismisses[3]);
    // The list holds the dismissal alone, which also shows that the two Review clicks changed the
    // selected module without recording a call.
    EXPECT_EQ(activityCalls(scene), QStringList{QStringLiteral("dismiss:rec-3")});
}

// What a scan of a seeded home recommends, in the recommendations' own words.
ActivityState activitySeededHome() {
    auto state = activityFirstLaunch();
    state.report = activityReport();
    state.input.events = activityLog(3);
    const struct {
        const char* title;
        const char* detail;
        std::optional<CorvaneModule> module;
    } recommendations[] = {
        {"Review duplicate and similar files", "3 duplicate or similar item(s) need user review before removal.",
         CorvaneModule::files},
        {"Review local AI storage", "57.7 MB of model caches, weights, prompt history, or vector stores need review.",
         CorvaneModule::localAI},
        {"Remove safe cleanup items", "54.7 MB is classified as safe default cleanup.", CorvaneModule::clean},
        {"Cloud provider roots", "No local Google Drive, OneDrive, or Dropbox roots were detected.", CorvaneModule::cloud},
        {"Menu-bar monitor", "The menu-bar monitor is enabled in Corvane but not registered as a login item.", std::nullopt},
        {"Notifications", "Alerts for malware, low storage, app updates, and hung apps may not appear.", std::nullopt},
    };
    int index = 0;
    for (const auto& recommendation : recommendations) {
        RecommendationActivityItem item;
        item.id = "seeded-" + std::to_string(index++);
        item.title = recommendation.title;
        item.detail = recommendation.detail;
        item.module = recommendation.module;
        item.state = RecommendationLifecycleState::active;
        item.lastUpdatedAt = activityAt(0);
        state.input.summary.activeRecommendations.push_back(item);
    }
    return state;
}

// Shows another state on the same page, as the view model republishes after a scan.
void activityShow(RenderedScene& scene, ActivityState state) {
    const auto properties = activityProperties(std::move(state));
    for (auto entry = properties.begin(); entry != properties.end(); ++entry) {
        scene.root()->setProperty(entry.key().toUtf8().constData(), entry.value());
    }
}

// A recommendation card's title, module pill, detail and buttons never draw over one another, in
// either appearance, once the page has narrowed from a wide window, and when the cards arrive on a
// page already drawn (a seeded home's first scan, in the pane of the window at its default size).
TEST(ActivityRenderControls, RecommendationCardsKeepTheirTextsApart) {
    struct Step {
        ActivityState (*make)();
        qreal width;
    };
    // The first case narrows one state from 1800 to 900. The second keeps the width at 1440 - 229
    // = 1211 and goes from no cards to five.
    const std::vector<Step> cases[] = {
        {{activityTypical, 1800}, {activityTypical, 900}},
        {{activityFirstLaunch, 1440 - 229}, {activitySeededHome, 1440 - 229}},
    };
    for (const auto& steps : cases) {
        for (const auto* appearance : {"light", "dark"}) {
            SCOPED_TRACE(std::string(appearance) + ", " + std::to_string(static_cast<int>(steps.back().width)));
            RenderedScene scene(QStringLiteral("activity"), QString::fromLatin1(appearance),
                                activityProperties(steps.front().make()));
            ASSERT_TRUE(scene.loaded()) << scene.errors().toStdString();
            for (std::size_t step = 0; step < steps.size(); ++step) {
                // The constructor already shows the first step's state, so only later steps
                // replace it. Drawing after every step matters: the faults looked for come from a
                // layout that was drawn once and then changed.
                if (step > 0) activityShow(scene, steps[step].make());
                scene.root()->setWidth(steps[step].width);
                scene.grab(false);
            }
            // The cards the new state replaced go while their window still draws (their shadows'
            // blur warns when it outlives the window).
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            // Draws again once the old cards are gone, so the positions measured below belong to
            // the final page.
            scene.grab(false);
            // Brings every rectangle into scene coordinates, since the title, pill and buttons may
            // have different parents and their own y values could not be compared.
            const auto rect = [](QQuickItem* item) { return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())); };
            const auto cards = activityItems(scene, QStringLiteral("recommendationCard"));
            ASSERT_FALSE(cards.isEmpty());
            for (QQuickItem* card : cards) {
                // The overlaps are joined into one string so that a failure prints them; an empty
                // string means there are none.
                EXPECT_EQ(ui::testing::overlappingTexts(card).join(QStringLiteral("; ")).toStdString(), "");
                QList<QQuickItem*> title, pill, detail, review;
                activityFindAll(card, QStringLiteral("recommendationTitle"), title);
                activityFindAll(card, QStringLiteral("recommendationPill"), pill);
                activityFindAll(card, QStringLiteral("recommendationDetail"), detail);
                activityFindAll(card, QStringLiteral("reviewButton"), review);
                ASSERT_EQ(title.size(), 1);
                ASSERT_EQ(pill.size(), 1);
                ASSERT_EQ(review.size(), 1);
                // Half a unit of slack allows for fractional positions: a title ending at 40.4
                // above a pill starting at 40 passes, one ending at 40.6 does not.
                EXPECT_LE(rect(title[0]).bottom(), rect(pill[0]).top() + 0.5);
                // Odd-numbered typical cards have no detail, so there the pill is the item
                // directly above the buttons; otherwise the detail is, and it must also start
                // below the pill.
                const QQuickItem* above = detail.isEmpty() || !detail[0]->isVisible() ? pill[0] : detail[0];
                if (above != pill[0]) {
                    EXPECT_LE(rect(pill[0]).bottom(), rect(detail[0]).top() + 0.5);
                }
                EXPECT_LE(rect(const_cast<QQuickItem*>(above)).bottom(), rect(review[0]).top() + 0.5);
                EXPECT_LE(rect(review[0]).bottom(), rect(card).bottom() + 0.5);
            }
        }
    }
}

TEST(ActivityRenderControls, LatestResultsPanelActsOnTheLatestScan) {
    RenderedScene scene(QStringLiteral("activity"), QStringLiteral("light"), activityProperties(activityTypical()));
    ASSERT_TRUE(scene.loaded()) << scene.errors().toStdString();
    scene.grab(false);
    QQuickItem* list = scene.item(QStringLiteral("latestResultsList"));
    ASSERT_NE(list, nullptr);
    // This is the limit the list is given, not the number of rows drawn; the report has five
    // findings.
    EXPECT_EQ(list->property("maxRows").toInt(), 30);
    const auto safe = activityItems(scene, QStringLiteral("cleanSafeItems"));
    ASSERT_EQ(safe.size(), 1);
    activityClick(scene, safe.front());
    // The call carries the title that activityProperties gives the panel, which shows that the
    // button acts on the latest scan. It must be the only call recorded.
    EXPECT_EQ(activityCalls(scene), QStringList{QStringLiteral("cleanSafe:Latest scan")});
}

} // namespace
} // namespace corvane::app
