// The dashboard in its snapshot states: no scan yet; a scan with findings (clean, files, a malware
// threat, a swap reading, recommendations) in light and dark; all clear; the store edition. Each
// capture is written as dashboard-<state>-<appearance>.png and its visible texts, in item-tree
// order, must equal the text fixture of the same name (CORVANE_UPDATE_DASHBOARD_FIXTURES=1 writes
// the fixtures instead). The screen's controls must reach the view model.

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtQml/QQmlProperty>
#include <QtQuick/QQuickWindow>
#include <QtGui/QCursor>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <cstdlib>

#include "CorvaneApp/DashboardScreen/DashboardPresentationVariant.hpp"
#include "CorvaneApp/DashboardScreen/DashboardPresenter.hpp"
#include "CorvaneCore/Actions/ActionExecutor.hpp"
#include "CorvaneCore/Scan/VellScanSelectionPlanner.hpp"
#include "KeyboardDriving.hpp"
#include "RenderSupport.hpp"
#include "TextFixtures.hpp"

namespace corvane::app {
namespace {

using ui::testing::RenderedScene;

// Fields not passed in keep their defaults. The name doubles as the path under the home folder:
// "Movies/trip.mov" gets the path "~/Movies/trip.mov", so a name that contains folders is shown as
// given and still points at one place.
ScanCandidate renderCandidate(CorvaneModule module, CandidateKind kind, const std::string& name, std::int64_t bytes,
                              SafetyClassification safety, RemovalBehavior behavior) {
    ScanCandidate candidate;
    candidate.module = module;
    candidate.kind = kind;
    candidate.displayName = name;
    candidate.path = "~/" + name;
    candidate.sizeBytes = bytes;
    candidate.safety = safety;
    candidate.behavior = behavior;
    return candidate;
}

// With no report set, this input is itself the no-scan state, and the other builders start from
// it. Locale and time zone are pinned so that formatted numbers and dates in the fixtures do not
// follow the machine running the tests.
DashboardInput renderBaseInput() {
    DashboardInput input;
    input.settings.preferredLocaleIdentifier = "en_US";
    input.formatting = {"en_US", "UTC"};
    input.policy = CorvaneDistributionPolicy("direct");
    // Derived from the policy and the enabled modules at this moment. A builder that replaces the
    // policy later has to compute the list again, as renderStoreInput does.
    input.scanDisplayModules = input.policy.scanModules(input.settings.enabledModules);
    return input;
}

// Turns candidates into the figures the presenter reads, the way a finished scan would: a report,
// a selection plan made from it, then both combined. A second call replaces the earlier report.
void renderPublish(DashboardInput& input, std::vector<ScanCandidate> candidates) {
    ScanReport report;
    // Fixed instants 90 seconds apart, so any date or duration derived from them stays the same
    // from run to run.
    report.startedAt = dateFromUnixSeconds(1'800'000'000);
    report.completedAt = dateFromUnixSeconds(1'800'000'090);
    report.candidates = std::move(candidates);
    // The executor gets folders under a made-up root, so the plan names nobody's real home or
    // quarantine folder.
    const VellScanSelectionPlanner planner(ActionExecutor("/nonexistent/Quarantine", "/nonexistent/home"));
    // Report and planner are locals, so the figures are built here, before both go out of scope,
    // and shared as const from then on.
    input.report =
        std::make_shared<const DashboardReportFigures>(DashboardReportFigures::build(report, planner.plan(report)));
}

// Five findings over four modules, with sizes that are whole binary units: 734'003'200 is 700 ×
// 1'048'576, 12'582'912 is 12 × 1'048'576 and 4'294'967'296 is 4 × 1'073'741'824. Changing a size,
// name or title here means writing the findings fixtures again, light and dark.
DashboardInput renderFindingsInput() {
    DashboardInput input = renderBaseInput();
    input.healthScore = 64;
    // A swap reading frees no space, so its size is zero and the figure travels in the metadata
    // instead. It can be revealed but not removed.
    auto swap = renderCandidate(CorvaneModule::siliconHealth, CandidateKind::ssdSwapWriteRisk, "Swap", 0,
                                SafetyClassification::reviewRecommended, RemovalBehavior::revealOnly);
    // 6 × 1'073'741'824 bytes, as text with an explicit plus sign. The store state passes its
    // reading without a sign, so both spellings go through the presenter.
    swap.metadata["swapUsedBytes"] = "+6442450944";
    // The threat's name looks like an image tag, and one recommendation title below carries bold
    // tags, so text resembling markup passes through the screen as well.
    renderPublish(input, {
                             renderCandidate(CorvaneModule::clean, CandidateKind::userCache, "Library/Caches/app",
                                             734'003'200, SafetyClassification::safeDefault,
                                             RemovalBehavior::moveToTrash),
                             renderCandidate(CorvaneModule::clean, CandidateKind::userLog, "Library/Logs/old.log",
                                             12'582'912, SafetyClassification::reviewRecommended,
                                             RemovalBehavior::moveToTrash),
                             renderCandidate(CorvaneModule::files, CandidateKind::largeFile, "Movies/trip.mov",
                                             4'294'967'296, SafetyClassification::reviewRecommended,
                                             RemovalBehavior::moveToTrash),
                             renderCandidate(CorvaneModule::guardModule, CandidateKind::malwareThreat,
                                             "Downloads/<img src=x>.dmg", 2'048'000, SafetyClassification::highRisk,
                                             RemovalBehavior::quarantine),
                             swap,
                         });
    // Three items ready and one needing action, which gives the checklist a mixed state of three
    // out of four.
    PermissionChecklistItem ready;
    ready.status = PermissionReadinessStatus::ready;
    PermissionChecklistItem missing;
    missing.status = PermissionReadinessStatus::needsAction;
    input.permissionReport.items = {ready, ready, ready, missing};
    // Order matters: the key test presses the first recommendation row and expects it to open
    // guardModule. That test also wants at least four rows, so one of these five could go, but not
    // two.
    const std::vector<std::pair<CorvaneModule, std::string>> steps = {
        {CorvaneModule::guardModule, "Review the quarantined threat"},
        {CorvaneModule::clean, "Clear 734 MB of caches"},
        {CorvaneModule::files, "<b>Large</b> files to review"},
        {CorvaneModule::siliconHealth, "Swap writes are high"},
        {CorvaneModule::settings, "Grant Full Disk Access"},
    };
    for (const auto& [module, title] : steps) {
        CorvaneRecommendation recommendation;
        // The title serves as the id, so two steps with the same title would share one id.
        recommendation.id = title;
        recommendation.module = module;
        recommendation.title = title;
        recommendation.detail = "Detail.";
        input.recommendations.push_back(recommendation);
    }
    return input;
}

// An empty report is not the same as no report: a scan has completed here and found nothing, while
// renderBaseInput leaves the report unset. Two cards with a current status stand for the
// databases.
DashboardInput renderAllClearInput() {
    DashboardInput input = renderBaseInput();
    renderPublish(input, {});
    DatabaseStatusCard card;
    card.freshness.status = DatabaseFreshnessStatus::current;
    input.databaseStatusCards = {card, card};
    return input;
}

DashboardInput renderStoreInput() {
    DashboardInput input = renderBaseInput();
    // The base input computed its modules for the direct edition. Replacing the policy alone would
    // leave that list in place, so the next line computes it again for the store edition.
    input.policy = CorvaneDistributionPolicy("mac-app-store-free");
    input.scanDisplayModules = input.policy.scanModules(input.settings.enabledModules);
    input.healthScore = 82;
    auto swap = renderCandidate(CorvaneModule::siliconHealth, CandidateKind::ssdSwapWriteRisk, "Swap", 0,
                                SafetyClassification::reviewRecommended, RemovalBehavior::revealOnly);
    // 2 × 1'073'741'824 bytes, this time without a sign.
    swap.metadata["swapUsedBytes"] = "2147483648";
    renderPublish(input, {swap});
    return input;
}

// Runs the presenter and flattens its result into the map that the scenes receive as their
// dashboard property. Every test in this suite feeds its screen through here.
QVariantMap renderDashboard(const DashboardInput& input) {
    return dashboardPresentationVariant(DashboardPresenter::present(input));
}

// Visible texts in item-tree order.
QString renderFixturePath(const QString& name) {
    // Without the variable the folder is empty and the path becomes a slash plus the name, so a
    // capture ends in a missing-fixture failure that prints the path.
    const char* folder = std::getenv("CORVANE_DASHBOARD_FIXTURES");
    return QString::fromLocal8Bit(folder ? folder : "") + QLatin1Char('/') + name + QStringLiteral(".json");
}

// Parks the pointer on the page margin, where nothing lifts under it.
void renderParkPointer(RenderedScene& scene) {
    // The first call sends a move event to the window, the second moves the system pointer to the
    // same spot. Doing both keeps a later real pointer event from bringing a hover state back, and
    // processing events lets the move take effect before the caller goes on.
    QTest::mouseMove(scene.window(), QPoint(2, 2));
    QCursor::setPos(scene.window()->mapToGlobal(QPoint(2, 2)));
    QCoreApplication::processEvents();
}

// Writes the PNG and compares the texts with the fixture of the same name.
void renderCapture(RenderedScene& scene, const QString& name) {
    // Parked before the grab, so a tile that happens to lie under the pointer is not pictured as
    // hovered.
    renderParkPointer(scene);
    const QImage image = scene.grab(false);
    // A fatal assertion in this helper returns from the helper alone. The calling test is marked
    // failed but carries on with its next statement.
    ASSERT_FALSE(image.isNull());
    // The picture is written on request, for a person to look at; an empty variable counts as
    // unset. It is not compared with anything: the texts alone decide the result.
    if (const char* output = std::getenv("CORVANE_RENDER_OUTPUT"); output && *output) {
        QDir().mkpath(QString::fromLocal8Bit(output));
        image.save(QString::fromLocal8Bit(output) + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
    const QStringList texts = ui::testing::visibleTextItemTexts(scene.root());
    const QString path = renderFixturePath(name);
    // Being set is enough here, even to an empty value. The function returns after writing, so a
    // run in this mode compares no texts and has to be followed by a normal run.
    if (std::getenv("CORVANE_UPDATE_DASHBOARD_FIXTURES")) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        file.write(QJsonDocument(QJsonArray::fromStringList(texts)).toJson(QJsonDocument::Indented));
        return;
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "missing fixture " << path.toStdString();
    QStringList expected;
    // A file that is not valid JSON parses to an empty array, so it shows up below as a text
    // mismatch.
    for (const auto& value : QJsonDocument::fromJson(file.readAll()).array()) expected.append(value.toString());
    // Joined with line breaks so that a failure can be read text by text. A changed order fails
    // just as a changed word does.
    EXPECT_EQ(texts.join(QLatin1Char('\n')).toStdString(), expected.join(QLatin1Char('\n')).toStdString()) << name.toStdString();
}

// The object behind the scene's view model: tests read its "calls" list and its "selectedModule".
// The cast gives null when the root has no such property.
QObject* renderStandIn(const RenderedScene& scene) {
    return qvariant_cast<QObject*>(scene.root()->property("standIn"));
}

// A missing item fails here without a click, and the caller's following expectation then fails
// too. Parking the pointer afterwards clears the hover and processes events, so the result can be
// read as soon as this returns.
void renderClick(RenderedScene& scene, QQuickItem* item) {
    ASSERT_NE(item, nullptr);
    QTest::mouseClick(scene.window(), Qt::LeftButton, Qt::NoModifier, scene.centerOf(item).toPoint());
    renderParkPointer(scene);
}

// State and appearance together form the fixture's name. The input is a function pointer, so it is
// built when the case runs and not while the tests are being registered.
struct DashboardRenderCase {
    const char* state;
    const char* appearance;
    DashboardInput (*input)();
};

class DashboardRender : public ::testing::TestWithParam<DashboardRenderCase> {};

TEST_P(DashboardRender, MatchesItsFixture) {
    const auto& c = GetParam();
    RenderedScene scene(QStringLiteral("dashboard"), QString::fromLatin1(c.appearance),
                        {{QStringLiteral("dashboard"), renderDashboard(c.input())}});
    // The scene's own errors are printed on failure, and nothing is captured from a screen that
    // did not load.
    ASSERT_TRUE(scene.loaded()) << scene.errors().toStdString();
    // The state "findings" in "dark" gives dashboard-findings-dark, used for both the picture and
    // the fixture.
    renderCapture(scene, QStringLiteral("dashboard-%1-%2").arg(QLatin1String(c.state), QLatin1String(c.appearance)));
}

// Dark is captured for the findings state alone. A new row needs a fixture of its own and a pair
// of state and appearance not used yet, since test names must be unique.
INSTANTIATE_TEST_SUITE_P(States, DashboardRender,
                         ::testing::Values(DashboardRenderCase{"no-scan", "light", renderBaseInput},
                                           DashboardRenderCase{"findings", "light", renderFindingsInput},
                                           DashboardRenderCase{"all-clear", "light", renderAllClearInput},
                                           DashboardRenderCase{"findings", "dark", renderFindingsInput},
                                           DashboardRenderCase{"store", "light", renderStoreInput}),
                         [](const auto& info) {
                             std::string name = std::string(info.param.state) + "_" + info.param.appearance;
                             // GoogleTest accepts letters, digits and underscores in these names,
                             // so "no-scan" and "light" become no_scan_light. The fixture's file
                             // name keeps its hyphens.
                             for (auto& ch : name) {
                                 if (ch == '-') ch = '_';
                             }
                             return name;
                         });

// Two channels are watched: a button adds a method name to "calls", a tile sets "selectedModule".
// The two tiles open different modules, so the second check cannot pass on the value left by the
// first.
TEST(DashboardRenderControls, ButtonsAndTilesReachTheViewModel) {
    RenderedScene scene(QStringLiteral("dashboard"), QStringLiteral("light"),
                        {{QStringLiteral("dashboard"), renderDashboard(renderBaseInput())}});
    ASSERT_TRUE(scene.loaded()) << scene.errors().toStdString();
    renderParkPointer(scene);
    // The picture is dropped; grabbing renders the screen before item positions are turned into
    // click points.
    scene.grab(false);
    QObject* standIn = renderStandIn(scene);
    ASSERT_NE(standIn, nullptr);

    renderClick(scene, scene.item(QStringLiteral("heroButton_runScan")));
    // The whole list is compared, so a second call or an additional one would fail as well.
    EXPECT_EQ(standIn->property("calls").toStringList(), QStringList{QStringLiteral("runVellScan")});
    renderClick(scene, scene.item(QStringLiteral("careTile_files")));
    EXPECT_EQ(standIn->property("selectedModule").toString(), "files");
    renderClick(scene, scene.item(QStringLiteral("metricCard_Protection")));
    EXPECT_EQ(standIn->property("selectedModule").toString(), "guardModule");

}

// The metric cards, recommendation rows and care tiles are buttons without the pointer too: Tab
// reaches every one in order and rings it, Space, Return or Enter opens its module, and so does a
// screen reader's press.
TEST(DashboardRenderControls, TilesAreReachedAndPressedWithKeysAlone) {
    // Each appearance gets a new scene, so the selection and calls of the light pass cannot
    // satisfy the checks of the dark one.
    for (const char* appearance : {"light", "dark"}) {
        SCOPED_TRACE(appearance);
        RenderedScene scene(QStringLiteral("dashboard"), QString::fromLatin1(appearance),
                            {{QStringLiteral("dashboard"), renderDashboard(renderFindingsInput())}});
        ASSERT_TRUE(scene.loaded()) << scene.errors().toStdString();
        renderParkPointer(scene);
        scene.grab(false);
        QObject* standIn = renderStandIn(scene);
        ASSERT_NE(standIn, nullptr);

        // Taken once, before any key is pressed, and then filtered by prefix for each kind of
        // tile.
        const QStringList chain = ui::testing::tabChain(scene.window());
        for (const QString& prefix : {QStringLiteral("metricCard_"), QStringLiteral("careTile_"),
                                     QStringLiteral("recommendationRow")}) {
            const QStringList shown = ui::testing::visibleNamesStartingWith(scene.root(), prefix);
            // Guards the comparison below, which would also hold if neither list contained
            // anything.
            EXPECT_GE(shown.size(), 4) << prefix.toStdString();
            // The Tab order, filtered to one prefix, has to equal the visible names in the order
            // they are found. A tile that Tab skips or visits out of turn breaks the equality.
            EXPECT_EQ(ui::testing::joined(ui::testing::startingWith(chain, prefix)), ui::testing::joined(shown));
        }

        QQuickWindow* window = scene.window();
        // Each kind of tile gets another key: Space on a card, Return on a recommendation, keypad
        // Enter on a care tile. From here to the end, every press expects a module different from
        // the one before, so a press that does nothing is noticed.
        ASSERT_TRUE(ui::testing::pressWithKey(window, scene.item(QStringLiteral("metricCard_Cleanup")), Qt::Key_Space));
        EXPECT_EQ(standIn->property("selectedModule").toString(), "clean");
        scene.grab(true, QStringLiteral("metric-focused"));
        // The first recommendation row is the quarantined threat's.
        ASSERT_TRUE(ui::testing::pressWithKey(window, scene.item(QStringLiteral("recommendationRow")), Qt::Key_Return));
        EXPECT_EQ(standIn->property("selectedModule").toString(), "guardModule");
        scene.grab(true, QStringLiteral("recommendation-focused"));
        ASSERT_TRUE(ui::testing::pressWithKey(window, scene.item(QStringLiteral("careTile_files")), Qt::Key_Enter));
        EXPECT_EQ(standIn->property("selectedModule").toString(), "files");
        scene.grab(true, QStringLiteral("care-focused"));
        // The same three kinds again through the accessibility interface, without keys or pointer.
        ASSERT_TRUE(ui::testing::pressAccessibly(scene.item(QStringLiteral("metricCard_Protection"))));
        EXPECT_EQ(standIn->property("selectedModule").toString(), "guardModule");
        ASSERT_TRUE(ui::testing::pressAccessibly(scene.item(QStringLiteral("careTile_tune"))));
        EXPECT_EQ(standIn->property("selectedModule").toString(), "tune");
        ASSERT_TRUE(ui::testing::pressAccessibly(scene.item(QStringLiteral("recommendationRow"))));
        EXPECT_EQ(standIn->property("selectedModule").toString(), "guardModule");
        // Opening a module just changes the selection; none of the six presses may have started or
        // stopped a scan.
        EXPECT_TRUE(standIn->property("calls").toStringList().isEmpty());
    }
}

TEST(DashboardRenderControls, ReviewOpensTheScanScreenAndStopStops) {
    RenderedScene results(QStringLiteral("dashboard"), QStringLiteral("light"),
                          {{QStringLiteral("dashboard"), renderDashboard(renderFindingsInput())}});
    ASSERT_TRUE(results.loaded()) << results.errors().toStdString();
    renderParkPointer(results);
    results.grab(false);
    renderClick(results, results.item(QStringLiteral("heroButton_reviewResults")));
    EXPECT_EQ(renderStandIn(results)->property("selectedModule").toString(), "vellScan");
    renderClick(results, results.item(QStringLiteral("heroButton_scanAgain")));
    // Exactly one entry also proves that the review click before it called nothing and merely
    // changed the selection.
    EXPECT_EQ(renderStandIn(results)->property("calls").toStringList(), QStringList{QStringLiteral("runVellScan")});

    DashboardInput running = renderFindingsInput();
    // The flag and the control state are separate inputs and have to be set together to describe a
    // running scan.
    running.isScanning = true;
    running.scanControlState = VellScanControlState(true, false, false, false);
    // The captions arrive already formatted, so 0.3 and "30%" are independent values that have to
    // be kept in step by hand.
    running.captions = {0.3, "30%", "Scanning Clean", "1 of 9 modules", "0:12", "~0:40"};
    RenderedScene scanning(QStringLiteral("dashboard"), QStringLiteral("light"),
                           {{QStringLiteral("dashboard"), renderDashboard(running)}});
    ASSERT_TRUE(scanning.loaded()) << scanning.errors().toStdString();
    renderParkPointer(scanning);
    scanning.grab(false);
    renderClick(scanning, scanning.item(QStringLiteral("heroButton_pause")));
    renderClick(scanning, scanning.item(QStringLiteral("heroButton_stop")));
    // The order of the clicks counts, and the stop button is expected to call cancelVellScan. The
    // list stands in parentheses because the macro would otherwise split its arguments at the
    // comma between the braces.
    EXPECT_EQ(renderStandIn(scanning)->property("calls").toStringList(),
              (QStringList{QStringLiteral("pauseVellScan"), QStringLiteral("cancelVellScan")}));
}

// The counterpart of the scanAgain click in the previous test: same findings, same button, but
// actions are being executed, so the click must not add a call.
TEST(DashboardRenderControls, DisabledButtonsDoNothing) {
    DashboardInput input = renderFindingsInput();
    input.isExecutingActions = true;
    RenderedScene scene(QStringLiteral("dashboard"), QStringLiteral("light"),
                        {{QStringLiteral("dashboard"), renderDashboard(input)}});
    ASSERT_TRUE(scene.loaded()) << scene.errors().toStdString();
    renderParkPointer(scene);
    scene.grab(false);
    QQuickItem* again = scene.item(QStringLiteral("heroButton_scanAgain"));
    // Separates a disabled button from an absent one. The button has to stay on the screen, and
    // the next line uses the pointer.
    ASSERT_NE(again, nullptr);
    EXPECT_FALSE(again->isEnabled());
    renderClick(scene, again);
    EXPECT_TRUE(renderStandIn(scene)->property("calls").toStringList().isEmpty());
}

} // namespace
} // namespace corvane::app
