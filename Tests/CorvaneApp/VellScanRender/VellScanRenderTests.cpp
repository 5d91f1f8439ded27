// The VellScan screen in its snapshot states: ready (two modules off), scanning, paused while
// stopping, complete (seven notices, findings in several groups, a similar pair, high-risk and
// blocked rows, nine action results) in light and dark, nothing to clean, cancelled with a partial
// report, executing, and the store edition; and the shared review views on their own (the action
// panel, the results list, the progress meter) as the module screen places them. Each capture is
// written as <state>-<appearance>.png and its visible texts, in item-tree order, must equal the
// text fixture of the same name (CORVANE_UPDATE_VELLSCAN_FIXTURES=1 writes the fixtures instead).
// The controls must reach the view model, with the pointer and with keys alone, and outside text
// must show literally.

#include <QtCore/QDir>
#include <QtCore/QJsonArray>
#include <QtGui/QCursor>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <cstdlib>

#include "CorvaneApp/ReviewViews/ResultsActionPanelPresenter.hpp"
#include "CorvaneApp/ReviewViews/ResultsListPresenter.hpp"
#include "CorvaneApp/ReviewViews/ReviewPresentationVariant.hpp"
#include "CorvaneApp/ReviewViews/ScanWidgetsPresenter.hpp"
#include "CorvaneApp/VellScanScreen/VellScanScreenPresentationVariant.hpp"
#include "CorvaneApp/VellScanScreen/VellScanScreenPresenter.hpp"
#include "KeyboardDriving.hpp"
#include "RenderSupport.hpp"
#include "TextFixtures.hpp"

namespace corvane::app {
namespace {

using ui::testing::RenderedScene;

ScanCandidate vellCandidate(CorvaneModule module, CandidateKind kind, const std::string& name, std::int64_t bytes,
                            SafetyClassification safety, RemovalBehavior behavior) {
    ScanCandidate candidate;
    candidate.id = "id-" + name;
    candidate.module = module;
    candidate.kind = kind;
    candidate.displayName = name;
    candidate.path = "~/" + name;
    candidate.sizeBytes = bytes;
    candidate.safety = safety;
    candidate.behavior = behavior;
    candidate.reason = "Found by the scan.";
    return candidate;
}

std::vector<ScanCandidate> vellFindings() {
    using S = SafetyClassification;
    using B = RemovalBehavior;
    using K = CandidateKind;
    using M = CorvaneModule;
    std::vector<ScanCandidate> list{
        vellCandidate(M::guardModule, K::malwareThreat, "Downloads/installer.dmg", 2'048'000, S::highRisk, B::quarantine),
        vellCandidate(M::clean, K::systemCache, "Library/Caches/com.system", 4'000'000, S::blocked, B::moveToTrash),
        vellCandidate(M::files, K::similarImage, "Pictures/beach-1.jpg", 3'100'000, S::reviewRecommended, B::moveToTrash),
        vellCandidate(M::files, K::similarImage, "Pictures/beach-2.jpg", 3'000'000, S::reviewRecommended, B::moveToTrash),
        vellCandidate(M::files, K::largeFile, "<b>x</b>", 4'294'967'296, S::reviewRecommended, B::moveToTrash),
    };
    list[2].metadata["perceptualHash"] = "a1b2c3";
    list[3].metadata["perceptualHash"] = "a1b2c3";
    auto swap = vellCandidate(M::siliconHealth, K::ssdSwapWriteRisk, "Swap", 0, S::reviewRecommended, B::revealOnly);
    swap.path.reset();
    swap.metadata = {{"swapWriteBytesPerHour", "1500000000"}, {"writeCycleSignal", "elevated"},
                     {"recommendation", "Close memory-heavy apps"}};
    list.push_back(swap);
    for (int i = 1; i <= 3; ++i) {
        auto log = vellCandidate(M::clean, K::userLog, "Library/Logs/old-" + std::to_string(i) + ".log", 120'000,
                                 S::reviewRecommended, B::moveToTrash);
        log.metadata["batchCleanupEligible"] = "true";
        list.push_back(log);
    }
    for (int i = 1; i <= 25; ++i) {
        list.push_back(vellCandidate(M::clean, K::userCache, "Library/Caches/app-" + std::to_string(i), 1'000'000 + i,
                                     S::safeDefault, B::moveToTrash));
    }
    return list;
}

std::vector<ScanIssue> vellIssues(int count) {
    std::vector<ScanIssue> issues;
    const CorvaneModule modules[] = {CorvaneModule::files, CorvaneModule::apps, CorvaneModule::cloud};
    for (int i = 0; i < count; ++i) {
        ScanIssue issue;
        issue.id = "issue-" + std::to_string(i);
        issue.module = modules[i % 3];
        issue.message = "Could not read folder " + std::to_string(i + 1) + ".";
        issue.recovery = "Grant access in Settings, then scan again.";
        issues.push_back(issue);
    }
    return issues;
}

struct VellState {
    VellScanScreenInput input;
    std::vector<ScanCandidate> candidates;
};

VellState vellReady() {
    VellState state;
    auto& in = state.input;
    in.preferredLocaleIdentifier = "en_US";
    in.formatting = {"en_US", "UTC"};
    in.policy = CorvaneDistributionPolicy("direct");
    for (const auto module : in.policy.exposedCareModules()) {
        if (module != CorvaneModule::cloud && module != CorvaneModule::localAI) in.enabledModules.insert(module);
    }
    in.captions = {0, "0%", "0:00", "Not started", "No scan started", "", "Not started"};
    for (const auto module : in.policy.scanModules(in.enabledModules)) in.scanDisplayModules.push_back({module, 0, 0});
    return state;
}

VellState vellScanning(bool paused, bool stopping) {
    auto state = vellReady();
    auto& in = state.input;
    in.isScanning = true;
    in.scanControlState = {true, paused, stopping, false};
    in.scanStatusMessage = stopping ? "VellScan cancellation requested." : paused ? "VellScan is paused." : "VellScan is running.";
    in.progressPhase = VellScanProgress::Phase::scanning;
    in.currentModule = CorvaneModule::files;
    in.completedModules = 4;
    in.totalModules = static_cast<std::int64_t>(in.scanDisplayModules.size());
    in.progressFindings = 14;
    in.progressIssues = 2;
    in.captions = {0.45, "45%", "0:42", stopping ? "Stopping" : "~0:51", "4 of 7 modules \u00B7 Indexing Pictures",
                   "Indexing Pictures \u00B7 1,204 files", "Files 0:09"};
    in.scanDisplayModules[0].findings = 12;
    in.scanDisplayModules[1].issues = 2;
    in.scanDisplayModules[4].findings = 2;
    return state;
}

VellState vellComplete() {
    auto state = vellReady();
    auto& in = state.input;
    state.candidates = vellFindings();
    in.hasReport = true;
    in.reportCandidateCount = static_cast<std::int64_t>(state.candidates.size());
    ScanReport report;
    report.candidates = state.candidates;
    in.reportReclaimableBytes = report.totalReclaimableBytes();
    in.reportIssues = vellIssues(7);
    in.scanStatusMessage = "Quick Scan completed with 34 findings.";
    in.progressPhase = VellScanProgress::Phase::finished;
    in.completedModules = static_cast<std::int64_t>(in.scanDisplayModules.size());
    in.totalModules = in.completedModules;
    in.progressFindings = in.reportCandidateCount;
    in.progressIssues = 7;
    in.captions = {1, "100%", "1:38", "Complete", "7 of 7 modules", "", "Now"};
    in.scanDisplayModules[0].findings = 29;
    in.scanDisplayModules[1].findings = 1;
    in.selectedCount = 25;
    in.selectedBytes = 25'000'325;
    for (int i = 0; i < 9; ++i) {
        ActionExecutionResult result;
        result.id = "result-" + std::to_string(i);
        result.displayName = "Library/Caches/app-" + std::to_string(i + 1);
        result.status = i == 3 ? ActionExecutionStatus::failed
                                : i == 5 ? ActionExecutionStatus::skipped : ActionExecutionStatus::completed;
        result.message = i == 3 ? "The item could not be moved to the Trash." : "Moved to the Trash.";
        in.actionExecutionResults.push_back(result);
    }
    return state;
}

VellState vellNothingToClean() {
    auto state = vellReady();
    auto& in = state.input;
    in.hasReport = true;
    in.reportIssues = vellIssues(2);
    in.scanStatusMessage = "Quick Scan completed.";
    return state;
}

VellState vellCancelled() {
    auto state = vellScanning(false, false);
    auto& in = state.input;
    in.isScanning = false;
    in.scanControlState = {false, false, false, false};
    in.scanWasCancelled = true;
    in.scanStatusMessage = "Quick Scan was cancelled.";
    in.progressPhase = VellScanProgress::Phase::cancelled;
    in.captions = {0.45, "45%", "0:44", "Cancelled", "4 of 7 modules", "", "3s ago"};
    auto findings = vellFindings();
    state.candidates.assign(findings.begin() + 6, findings.begin() + 14);
    in.hasReport = true;
    in.reportCandidateCount = static_cast<std::int64_t>(state.candidates.size());
    in.reportReclaimableBytes = 8'360'036;
    in.selectedCount = 5;
    in.selectedBytes = 5'000'015;
    return state;
}

VellState vellExecuting() {
    auto state = vellComplete();
    state.input.isExecutingActions = true;
    state.input.actionExecutionMessage = "Executing 25 auto-selected cleanup action(s).";
    state.input.actionExecutionResults.clear();
    return state;
}

VellState vellStore() {
    auto state = vellReady();
    state.input.policy = CorvaneDistributionPolicy("mac-app-store-free");
    state.input.enabledModules = {CorvaneModule::siliconHealth};
    state.input.scanDisplayModules = {{CorvaneModule::siliconHealth, 0, 0}};
    return state;
}

QVariantMap vellProperties(const VellState& state) {
    const auto index = ResultsIndex::build(state.candidates);
    const auto& in = state.input;
    return {{QStringLiteral("vellScan"), vellScanScreenVariant(VellScanScreenPresenter::present(in))},
            {QStringLiteral("page"), resultsListVariant(ResultsListPresenter::present(
                                         {*index, 30, 8, 30, in.isScanning, in.isExecutingActions, false, "en_US",
                                          {"en_US", "UTC"}, HomeLayoutKind::macOS}))},
            {QStringLiteral("panel"), resultsActionPanelVariant(ResultsActionPanelPresenter::present(
                                          {*index, "Clean", in.isScanning, in.isExecutingActions,
                                           in.actionExecutionMessage, "en_US", {"en_US", "UTC"}}))}};
}

void vellParkPointer(RenderedScene& scene) {
    QTest::mouseMove(scene.window(), QPoint(2, 2));
    QCursor::setPos(scene.window()->mapToGlobal(QPoint(2, 2)));
    QCoreApplication::processEvents();
}

void vellCapture(RenderedScene& scene, const QString& name) {
    vellParkPointer(scene);
    const QImage image = scene.grab(false);
    ASSERT_FALSE(image.isNull());
    if (const char* output = std::getenv("CORVANE_RENDER_OUTPUT"); output && *output) {
        QDir().mkpath(QString::fromLocal8Bit(output));
        image.save(QString::fromLocal8Bit(output) + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
    const QStringList texts = ui::testing::visibleTextItemTexts(scene.root());
    ui::testing::expectTextFixture("CORVANE_VELLSCAN_FIXTURES", "CORVANE_UPDATE_VELLSCAN_FIXTURES", name,
                                   QJsonArray::fromStringList(texts));
}

QObject* vellStandIn(const RenderedScene& scene) { return qvariant_cast<QObject*>(scene.root()->property("standIn")); }

QStringList vellCalls(const RenderedScene& scene) { return vellStandIn(scene)->property("calls").toStringList(); }

void vellClick(RenderedScene& scene, QQuickItem* item) {
    ASSERT_NE(item, nullptr);
    QTest::mouseClick(scene.window(), Qt::LeftButton, Qt::NoModifier, scene.centerOf(item).toPoint());
    vellParkPointer(scene);
}

// The first visible item named `name` whose text (or, for buttons, accessible name) holds `text`.
QQuickItem* vellFind(QQuickItem* item, const QString& name, const QString& text = {}) {
    if (!item->isVisible()) return nullptr;
    if (item->objectName() == name &&
        (text.isEmpty() || item->property("text").toString().contains(text))) {
        return item;
    }
    for (QQuickItem* child : item->childItems()) {
        if (QQuickItem* found = vellFind(child, name, text)) return found;
    }
    return nullptr;
}

struct VellRenderCase {
    const char* state;
    const char* appearance;
    VellState (*make)();
};

class VellScanRender : public ::testing::TestWithParam<VellRenderCase> {};

TEST_P(VellScanRender, MatchesItsFixture) {
    const auto& c = GetParam();
    RenderedScene scene(QStringLiteral("vellscan"), QString::fromLatin1(c.appearance), vellProperties(c.make()));
    ASSERT_TRUE(scene.loaded()) << scene.errors().toStdString();
    vellCapture(scene, QStringLiteral("vellscan-%1-%2").arg(QLatin1String(c.state), QLatin1String(c.appearance)));
}

INSTANTIATE_TEST_SUITE_P(States, VellScanRender,
                         ::testing::Values(VellRenderCase{"ready", "light", vellReady},
                                           VellRenderCase{"scanning", "light", [] { return vellScanning(false, false); }},
                                           VellRenderCase{"stopping", "light", [] { return vellScanning(true, true); }},
                                           VellRenderCase{"complete", "light", vellComplete},
                                           VellRenderCase{"complete", "dark", vellComplete},
                                           VellRenderCase{"nothing-to-clean", "light", vellNothingToClean},
                                           VellRenderCase{"cancelled", "light", vellCancelled},
                                           VellRenderCase{"executing", "light", vellExecuting},
                                           VellRenderCase{"store", "light", vellStore}),
                         [](const auto& info) {
                             std::string name = std::string(info.param.state) + "_" + info.param.appearance;
                             for (auto& ch : name) {
                                 if (ch == '-') ch = '_';
                             }
                             return name;
                         });

TEST(VellScanRenderControls, HeroAndHeaderReachTheViewModel) {
    RenderedScene ready(QStringLiteral("vellscan"), QStringLiteral("light"), vellProperties(vellReady()));
    ASSERT_TRUE(ready.loaded()) << ready.errors().toStdString();
    ready.grab(false);
    vellClick(ready, ready.item(QStringLiteral("heroToggle")));
    vellClick(ready, ready.item(QStringLiteral("coverageTile_files")));
    EXPECT_EQ(vellCalls(ready), QStringList{QStringLiteral("runVellScan")});
    EXPECT_EQ(vellStandIn(ready)->property("selectedModule").toString(), "files");
    vellClick(ready, ready.item(QStringLiteral("configureButton")));
    EXPECT_EQ(vellStandIn(ready)->property("selectedModule").toString(), "settings");

    RenderedScene scanning(QStringLiteral("vellscan"), QStringLiteral("light"), vellProperties(vellScanning(false, false)));
    ASSERT_TRUE(scanning.loaded()) << scanning.errors().toStdString();
    scanning.grab(false);
    vellClick(scanning, scanning.item(QStringLiteral("heroToggle")));
    vellClick(scanning, scanning.item(QStringLiteral("heroStop")));
    EXPECT_EQ(vellCalls(scanning), (QStringList{QStringLiteral("pauseVellScan"), QStringLiteral("cancelVellScan")}));
    EXPECT_FALSE(scanning.item(QStringLiteral("depthPicker"))->isEnabled());

    // Once a stop is requested the stop button is dimmed and ignores presses; the toggle resumes.
    RenderedScene stopping(QStringLiteral("vellscan"), QStringLiteral("light"), vellProperties(vellScanning(true, true)));
    ASSERT_TRUE(stopping.loaded()) << stopping.errors().toStdString();
    stopping.grab(false);
    QQuickItem* stop = stopping.item(QStringLiteral("heroStop"));
    ASSERT_NE(stop, nullptr);
    EXPECT_DOUBLE_EQ(stop->opacity(), 0.45);
    vellClick(stopping, stop);
    vellClick(stopping, stopping.item(QStringLiteral("heroToggle")));
    EXPECT_EQ(vellCalls(stopping), QStringList{QStringLiteral("resumeVellScan")});
}

// The hero's buttons stand where they stood while the scan ran, whatever the status sentence
// after it: a cancelled scan's message once wrapped and moved "Run Deep Scan" under the pointer
// that had pressed Stop.
TEST(VellScanRenderLayout, TheHeroButtonsKeepTheirPlaceWhenTheStatusSentenceChanges) {
    const auto toggleTop = [](VellState state) {
        RenderedScene scene(QStringLiteral("vellscan"), QStringLiteral("light"), vellProperties(std::move(state)));
        EXPECT_TRUE(scene.loaded()) << scene.errors().toStdString();
        scene.grab(false);
        QQuickItem* toggle = scene.item(QStringLiteral("heroToggle"));
        EXPECT_NE(toggle, nullptr);
        return toggle ? toggle->mapToScene(QPointF(0, 0)).y() : -1.0;
    };
    const double scanning = toggleTop(vellScanning(false, false));
    EXPECT_EQ(toggleTop(vellScanning(true, true)), scanning) << "stopping";
    EXPECT_EQ(toggleTop(vellCancelled()), scanning) << "cancelled";
    EXPECT_EQ(toggleTop(vellComplete()), scanning) << "complete";
}

// Each coverage tile is a button without the pointer too: Tab reaches every one in the grid's
// order and rings it, Space, Return or Enter opens its module, and so does a screen reader's press.
TEST(VellScanRenderControls, CoverageTilesArePressedWithKeysAlone) {
    for (const char* appearance : {"light", "dark"}) {
        SCOPED_TRACE(appearance);
        RenderedScene ready(QStringLiteral("vellscan"), QString::fromLatin1(appearance), vellProperties(vellReady()));
        ASSERT_TRUE(ready.loaded()) << ready.errors().toStdString();
        vellParkPointer(ready);
        ready.grab(false);
        const QString prefix = QStringLiteral("coverageTile_");
        const QStringList tiles = ui::testing::visibleNamesStartingWith(ready.root(), prefix);
        ASSERT_GE(tiles.size(), 3);
        EXPECT_EQ(ui::testing::joined(ui::testing::startingWith(ui::testing::tabChain(ready.window()), prefix)),
                  ui::testing::joined(tiles));

        QQuickWindow* window = ready.window();
        const auto tile = [&](const char* module) { return ready.item(QStringLiteral("coverageTile_") + module); };
        ASSERT_TRUE(ui::testing::pressWithKey(window, tile("files"), Qt::Key_Space));
        EXPECT_EQ(vellStandIn(ready)->property("selectedModule").toString(), "files");
        ready.grab(true, QStringLiteral("coverage-focused"));
        ASSERT_TRUE(ui::testing::pressWithKey(window, tile("clean"), Qt::Key_Return));
        EXPECT_EQ(vellStandIn(ready)->property("selectedModule").toString(), "clean");
        ASSERT_TRUE(ui::testing::pressWithKey(window, tile("tune"), Qt::Key_Enter));
        EXPECT_EQ(vellStandIn(ready)->property("selectedModule").toString(), "tune");
        ASSERT_TRUE(ui::testing::pressAccessibly(tile("apps")));
        EXPECT_EQ(vellStandIn(ready)->property("selectedModule").toString(), "apps");
        EXPECT_TRUE(vellCalls(ready).isEmpty());
    }
}

// Under "Scan results" a card follows at once: the notices' title row opens their card rather
// than standing above it as a second header.
TEST(VellScanRenderLayout, TheNoticesTitleOpensTheirCard) {
    RenderedScene scene(QStringLiteral("vellscan"), QStringLiteral("light"), vellProperties(vellComplete()));
    ASSERT_TRUE(scene.loaded()) << scene.errors().toStdString();
    scene.grab(false);
    QQuickItem* notices = vellFind(scene.root(), QStringLiteral("scanNotices"));
    ASSERT_NE(notices, nullptr);
    QQuickItem* card = vellFind(notices, QStringLiteral("issuesCard"));
    ASSERT_NE(card, nullptr);
    const auto findText = [](auto&& self, QQuickItem* node, const QString& text) -> QQuickItem* {
        if (node->isVisible() && node->property("text").toString() == text) return node;
        for (QQuickItem* child : node->childItems()) {
            if (QQuickItem* found = self(self, child, text)) return found;
        }
        return nullptr;
    };
    QQuickItem* title = findText(findText, notices, QStringLiteral("Scan notices"));
    ASSERT_NE(title, nullptr);
    const QRectF cardBox = card->mapRectToScene(QRectF(0, 0, card->width(), card->height()));
    const QRectF titleBox = title->mapRectToScene(QRectF(0, 0, title->width(), title->height()));
    EXPECT_TRUE(cardBox.contains(titleBox)) << "title at " << titleBox.top() << ", card from " << cardBox.top();
    EXPECT_NEAR(cardBox.top(), notices->mapToScene(QPointF(0, 0)).y(), 0.5);
}

TEST(VellScanRenderControls, ResultsListPagesAndActsAndShowsNamesLiterally) {
    RenderedScene scene(QStringLiteral("vellscan"), QStringLiteral("light"), vellProperties(vellComplete()));
    ASSERT_TRUE(scene.loaded()) << scene.errors().toStdString();
    scene.grab(false);
    // A name that looks like markup is shown as it is written.
    QQuickItem* name = vellFind(scene.root(), QStringLiteral("resultName"), QStringLiteral("<b>x</b>"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->property("textFormat").toInt(), 0); // Text.PlainText

    QQuickItem* list = vellFind(scene.root(), QStringLiteral("resultsList"));
    ASSERT_NE(list, nullptr);
    vellClick(scene, vellFind(scene.root(), QStringLiteral("showNextRows")));
    EXPECT_EQ(list->property("visibleRowCount").toInt(), 34);
    vellClick(scene, vellFind(scene.root(), QStringLiteral("primaryButton")));
    vellClick(scene, vellFind(scene.root(), QStringLiteral("compareButton")));
    vellClick(scene, scene.item(QStringLiteral("runSelected")));
    EXPECT_EQ(vellCalls(scene), (QStringList{QStringLiteral("compare:report"), QStringLiteral("executeAutoSelectedActions")}));
}

TEST(VellScanRenderControls, ExecutingBarPausesAndCancels) {
    RenderedScene scene(QStringLiteral("vellscan"), QStringLiteral("light"), vellProperties(vellExecuting()));
    ASSERT_TRUE(scene.loaded()) << scene.errors().toStdString();
    scene.grab(false);
    vellClick(scene, scene.item(QStringLiteral("actionPauseResume")));
    vellClick(scene, scene.item(QStringLiteral("actionCancel")));
    EXPECT_EQ(vellCalls(scene), (QStringList{QStringLiteral("pauseActionExecution"), QStringLiteral("cancelActionExecution")}));
}

QVariantMap vellReviewViewsProperties() {
    auto state = vellComplete();
    state.candidates.resize(14);
    auto properties = vellProperties(state);
    properties.insert(QStringLiteral("meter"), scanProgressMeterVariant(ScanWidgetsPresenter::progressMeter(0.125, false)));
    properties.insert(QStringLiteral("issues"), scanIssuesPanelVariant(ScanWidgetsPresenter::issuesPanel(
                                                     vellIssues(7), "Module notices", CorvaneDistributionPolicy("direct"))));
    return properties;
}

TEST(VellScanRenderReviewViews, PanelMeterNoticesAndListOnTheirOwn) {
    for (const QString& appearance : {QStringLiteral("light"), QStringLiteral("dark")}) {
        RenderedScene scene(QStringLiteral("reviewviews"), appearance, vellReviewViewsProperties());
        ASSERT_TRUE(scene.loaded()) << scene.errors().toStdString();
        vellCapture(scene, QStringLiteral("review-views-") + appearance);
        QQuickItem* meter = scene.item(QStringLiteral("meter"));
        ASSERT_NE(meter, nullptr);
        EXPECT_EQ(meter->property("meter").toMap().value(QStringLiteral("accessibilityValue")).toString(), "13 percent");
        vellClick(scene, vellFind(scene.root(), QStringLiteral("cleanSafeItems")));
        vellClick(scene, vellFind(scene.root(), QStringLiteral("reviewBatch")));
        EXPECT_EQ(vellCalls(scene), (QStringList{QStringLiteral("cleanSafe:Clean"), QStringLiteral("reviewBatch:Clean")}));
    }
}

} // namespace
} // namespace corvane::app
