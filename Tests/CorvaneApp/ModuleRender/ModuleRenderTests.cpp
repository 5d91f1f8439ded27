// The module screen in its snapshot states: clean never scanned, files with results (light and
// dark), files under a tool scope, files being scanned (live card and progress block), tune queued
// behind another module, tune with long-named startup findings (light and dark), guard with both
// protection data tiles, the store edition's shredder and guard pages, and an update request
// without an installer. Each capture is written as
// module-<state>-<appearance>.png and its visible texts, in item-tree order, must equal the text
// fixture of the same name (CORVANE_UPDATE_MODULE_FIXTURES=1 writes the fixtures instead). The
// controls must reach the view model (the workflow tiles with keys alone too), a new tool scope
// must bring its banner up (and relaunching it must not), and outside text must show literally.
// The sheets that remove or delete things (the uninstall review here, the Trash review and the
// remote deletion confirmation in a scene of their own) take an unfocused Return as Cancel.

#include <QtCore/QDir>
#include <QtCore/QJsonArray>
#include <QtGui/QCursor>
#include <QtGui/QImage>
#include <QtGui/QKeyEvent>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <cstdlib>

#include "Support/TempDir.hpp"

#include "CorvaneApp/ModuleScreen/AppInventoryPresentationVariant.hpp"
#include "CorvaneApp/ModuleScreen/AppInventoryPresenter.hpp"
#include "CorvaneApp/ModuleScreen/ModuleScreenPresentationVariant.hpp"
#include "CorvaneApp/ModuleScreen/ModuleScreenPresenter.hpp"
#include "CorvaneApp/ModuleScreen/ModuleScreenPublisher.hpp"
#include "CorvaneApp/ModuleScreen/UninstallReviewPresentationVariant.hpp"
#include "CorvaneApp/ModuleScreen/UninstallReviewPresenter.hpp"
#include "CorvaneApp/ModuleScreen/UninstallReviewRows.hpp"
#include "CorvaneApp/ReviewViews/ResultsActionPanelPresenter.hpp"
#include "CorvaneApp/ReviewViews/ResultsListPresenter.hpp"
#include "CorvaneApp/ReviewViews/ReviewPresentationVariant.hpp"
#include "CorvaneApp/ReviewViews/ScanWidgetsPresenter.hpp"
#include "CorvaneApp/AppIconQuick/AppIconImageProvider.hpp"
#include "KeyboardDriving.hpp"
#include "CorvaneCore/Foundation/CorvaneModuleSummary.hpp"
#include "RenderSupport.hpp"
#include "TextFixtures.hpp"
#include "../SeededHomeFindings.hpp"
#include "../UninstallReviewFixtures.hpp"

namespace corvane::app {
namespace {

using ui::testing::RenderedScene;

// Builds one finding of the files module. The id and the path both come from the name, so names
// must differ within a list: "Movies/holiday.mov" gets the id "id-Movies/holiday.mov" and the path
// "~/Movies/holiday.mov".
ScanCandidate moduleFinding(CandidateKind kind, const std::string& name, std::int64_t bytes, SafetyClassification safety,
                            RemovalBehavior behavior) {
    ScanCandidate candidate;
    candidate.id = "id-" + name;
    candidate.module = CorvaneModule::files;
    candidate.kind = kind;
    candidate.displayName = name;
    candidate.path = "~/" + name;
    candidate.sizeBytes = bytes;
    candidate.safety = safety;
    candidate.behavior = behavior;
    candidate.reason = "Found by the scan.";
    return candidate;
}

// The order is part of the contract: filesToolScope picks its findings by index, and 0, 1 and 4
// must stay the three large files. The first size is 2^32 bytes, one more than an unsigned 32-bit
// number holds, so a narrowed byte count anywhere on the way to the screen would show up in the
// texts.
std::vector<ScanCandidate> moduleFindings() {
    using S = SafetyClassification;
    using B = RemovalBehavior;
    using K = CandidateKind;
    return {
        moduleFinding(K::largeFile, "Movies/holiday.mov", 4'294'967'296, S::reviewRecommended, B::moveToTrash),
        moduleFinding(K::largeFile, "<b>x</b>.iso", 2'100'000'000, S::reviewRecommended, B::moveToTrash),
        moduleFinding(K::duplicateFile, "Documents/report copy.pdf", 3'200'000, S::safeDefault, B::moveToTrash),
        moduleFinding(K::download, "Downloads/setup.dmg", 150'000'000, S::reviewRecommended, B::moveToTrash),
        moduleFinding(K::largeFile, "System/locked.img", 900'000'000, S::blocked, B::moveToTrash),
    };
}

// Everything one scene needs, held by value so that the state functions can return and alter it
// freely. The presenters' inputs refer to these lists only while moduleProperties runs; nothing in
// here points into the state itself.
struct ModuleState {
    ModuleScreenInput input;
    std::vector<ScanCandidate> candidates;
    std::vector<ScanIssue> issues;
    // The applications section: the inventory, the measured paths and the section's own state.
    std::vector<AppRecord> apps;
    // Holds AppRecord::path values, not names. An application whose path is absent counts as not
    // measured yet.
    std::set<std::string> enrichedApps;
    AppInventoryInput inventory;
};

// The start of every state here: a module with no report, no scan and no applications. The locale,
// the time zone and the captions are fixed, so the texts don't change with the machine or the
// hour. The channel decides the distribution policy, which is how the store states differ from the
// direct ones.
ModuleState moduleBase(CorvaneModule module, const char* channel = "direct") {
    ModuleState state;
    auto& in = state.input;
    in.module = module;
    in.policy = CorvaneDistributionPolicy(channel);
    in.tools = ToolCatalog::defaultTools();
    in.preferredLocaleIdentifier = "en_US";
    in.formatting = {"en_US", "UTC"};
    // The captions are ready-made strings, not computed from a running scan. States that set scan
    // counts of their own keep these, so the two need not agree.
    in.captions = {"Scanning Files", "45%", "4 of 7 modules \u00B7 Indexing Pictures", "Indexing Pictures \u00B7 1204 files",
                   "0:42", "0:09", "~0:51", 0.45};
    return state;
}

// Turns a state into "scanned, with these findings". An empty list is a valid call and means a
// finished scan that found nothing, which differs from never scanned because hasReport is set. It
// replaces the displayed count and the finding figures, so a state that wants other values must
// set them after this call.
void moduleWithFindings(ModuleState& state, std::vector<ScanCandidate> candidates) {
    state.candidates = std::move(candidates);
    auto& in = state.input;
    in.scan.hasReport = true;
    // A fixed instant instead of the current time, so the formatted completion time is the same on
    // each run.
    in.reportCompletedAt = Date{std::chrono::seconds(1'765'000'000)};
    // Counted from the state's own list, because the parameter has been moved from by now.
    in.displayCandidateCount = static_cast<std::int64_t>(state.candidates.size());
    in.findings = moduleFindingFigures(*ResultsIndex::build(state.candidates));
}

// Puts the state in the middle of a scan. Whether the screen shows live progress or a waiting
// module depends on how `current` compares with the module given to moduleBase: files with files
// is being scanned, tune with clean is waiting its turn. The scanning flag has to be set both on
// the screen's input and on the scan part of it.
void moduleInScan(ModuleState& state, CorvaneModule current, std::int64_t completed, std::size_t position) {
    auto& in = state.input;
    in.isScanning = true;
    in.scanControlState = {true, false, false, false};
    in.scan.isScanning = true;
    in.scan.inActiveScanScope = true;
    in.scan.hasProgress = true;
    in.scan.currentModule = current;
    in.scan.completedModules = completed;
    in.scan.displayPosition = position;
}

ModuleState cleanNeverScanned() { return moduleBase(CorvaneModule::clean); }

// Results plus one notice. The issue's message carries markup so that the fixture shows whether
// outside text is taken literally.
ModuleState filesWithResults() {
    auto state = moduleBase(CorvaneModule::files);
    moduleWithFindings(state, moduleFindings());
    ScanIssue issue;
    issue.id = "issue-1";
    issue.module = CorvaneModule::files;
    issue.message = "Could not read <i>Photos Library</i>.";
    issue.recovery = "Grant access in Settings, then scan again.";
    state.issues = {issue};
    // Set by hand after moduleWithFindings, which works the figures out from the candidates alone
    // and would overwrite it. It must match the number of entries in state.issues.
    state.input.findings.issueCount = 1;
    return state;
}

// Results narrowed to one tool. The page gets the three large files, while the module as a whole
// still has all five findings.
ModuleState filesToolScope() {
    auto state = moduleBase(CorvaneModule::files);
    auto findings = moduleFindings();
    moduleWithFindings(state, {findings[0], findings[1], findings[4]});
    // Overrides the 3 that moduleWithFindings has just stored, so it has to come after that call.
    state.input.displayCandidateCount = 5;
    ToolLaunch launch;
    // The lookup is dereferenced unchecked, so this tool must exist in the shared catalog.
    launch.tool = *ToolCatalog::shared().tool(CorvaneToolID::largeAndOldFiles);
    launch.matchingCandidateCount = 3;
    // The sum of the three findings chosen above: 4,294,967,296 + 2,100,000,000 + 900,000,000 =
    // 7,294,967,296. Change a size in moduleFindings and this must follow, or the banner and the
    // list disagree.
    launch.matchingBytes = 7'294'967'296;
    state.input.activeToolLaunch = launch;
    return state;
}

// The module on screen is also the one being scanned. There are no candidates and no report yet,
// so the figures come from the progress fields alone.
ModuleState filesScanning() {
    auto state = moduleBase(CorvaneModule::files);
    moduleInScan(state, CorvaneModule::files, 3, 3);
    state.input.progressModuleFindings = 12;
    state.input.progressModuleIssues = 1;
    state.input.scannedItemCount = 1200;
    state.input.estimatedItemCount = 5000;
    state.input.displayCandidateCount = 12;
    return state;
}

// Declared early because the list of render cases below takes its address, while the definition
// stands further down beside the layout test that needs it most.
ModuleState tuneStartupFindings();

// The scan is at clean with no module completed, and this screen's module holds position 2, so
// tune is still waiting.
ModuleState tuneQueued() {
    auto state = moduleBase(CorvaneModule::tune);
    moduleInScan(state, CorvaneModule::clean, 0, 2);
    return state;
}

// A finished scan with no findings, which brings up the empty state whose button later tests press
// and measure. One database is current and the other missing, so both kinds of tile are captured
// together.
ModuleState guardDatabases() {
    auto state = moduleBase(CorvaneModule::guardModule);
    moduleWithFindings(state, {});
    DatabaseStatusCard rules;
    rules.id = DatabaseStatusKind::safetyRules;
    rules.title = "Safety rules";
    rules.version = "2026.12.01";
    rules.itemCount = 148;
    rules.freshness = {DatabaseFreshnessStatus::current, "2026.12.01", "Safety rules are current."};
    DatabaseStatusCard signatures;
    signatures.id = DatabaseStatusKind::malwareSignatures;
    signatures.title = "Malware signatures";
    signatures.version = "0";
    signatures.itemCount = 0;
    signatures.freshness = {DatabaseFreshnessStatus::missing, "", "No malware signature database is installed."};
    state.input.databaseStatusCards = {rules, signatures};
    return state;
}

ModuleState storeShredder() { return moduleBase(CorvaneModule::shredder, "mac-app-store-free"); }
ModuleState storeGuard() { return moduleBase(CorvaneModule::guardModule, "mac-app-store-free"); }

// Only the pending flag is set and no installer is given. The inventory is empty as well, which is
// why the page asks for the installed applications as soon as it appears.
ModuleState updateWithoutInstaller() {
    auto state = moduleBase(CorvaneModule::apps);
    state.input.updateRequestPending = true;
    return state;
}

// ---- The applications section of the apps module

// A small PNG in a temporary folder, made once for the whole run.
std::string moduleAppIconFile() {
    // Declared before the path because the path's initializer writes into the folder. Both are
    // static, so the file stays in place for each later scene and decoding test that reads it.
    static const corvane::testing::TempDir folder;
    static const std::string path = [] {
        const auto file = (folder.path() / "icons/atlas.png").string();
        // QImage::save doesn't create missing folders, so the folder has to exist first.
        std::filesystem::create_directories(folder.path() / "icons");
        // The decoding test expects exactly 96 by 96 when it asks for no particular size, so the
        // two must change together.
        QImage image(96, 96, QImage::Format_ARGB32);
        image.fill(QColor(0x2f, 0x80, 0xed));
        image.save(QString::fromStdString(file), "PNG");
        return file;
    }();
    return path;
}

// The path is built from the bundle name, and tests find a tile by that path: the bundle
// "Brio.app" becomes "/Applications/Brio.app" and its tile "appTile_/Applications/Brio.app". An
// absent publisher or identifier is passed as nullopt, not as an empty string.
AppRecord moduleApp(const char* name, const char* bundle, std::int64_t size, std::optional<std::string> publisher,
                    std::optional<std::string> identifier, const char* signature, const char* architecture,
                    const char* source) {
    AppRecord app;
    app.name = name;
    app.path = std::string("/Applications/") + bundle;
    app.sizeBytes = size;
    app.publisher = std::move(publisher);
    app.bundleIdentifier = std::move(identifier);
    app.version = "2.4.1";
    app.signatureStatus = signature;
    app.architecture = architecture;
    app.installSource = source;
    return app;
}

// Covers the three stages of the section. With `reading` there are no applications yet and
// `measured` has no effect. With neither flag the applications are listed, but only Atlas and Brio
// are measured. With `measured` alone every listed application is done.
ModuleState appsInventory(bool reading, bool measured) {
    auto state = moduleBase(CorvaneModule::apps);
    if (!reading) {
        // Other code picks entries by index: 0 (Atlas) and 5 (Ember) get icons below, and the
        // scroll test copies 2 (Brio) and drops the measurement of 3 (cobalt). Add new
        // applications at the end. The entries vary in missing publisher, missing identifier, zero
        // size, lower-case name and signature state.
        state.apps = {
            moduleApp("Atlas", "Atlas.app", 2'100'000'000, "Atlas Software Ltd", "com.atlas.app", "valid", "arm64, x86_64", "Direct"),
            moduleApp("<b>x</b>", "x.app", 500'000'000, std::nullopt, "org.example.x", "", "unknown", "Homebrew Cask"),
            moduleApp("Brio", "Brio.app", 740'000'000, std::nullopt, std::nullopt, "invalid", "x86_64", "Direct"),
            moduleApp("cobalt", "cobalt.app", 0, std::nullopt, "io.cobalt", "valid", "arm64", "Mac App Store"),
            moduleApp("Delta Notes", "Delta Notes.app", 88'000'000, "Delta", "com.delta.notes", "valid", "arm64", "Setapp"),
            moduleApp("Ember", "Ember.app", 1'250'000'000, "Ember Inc.", "com.ember", "valid", "arm64", "Direct"),
        };
        state.apps[0].iconPath = moduleAppIconFile();
        state.apps[5].iconPath = "/nonexistent/ember.png";  // refused: the symbol stands in, without a warning
        state.apps[0].lastOpenedAt = Date{std::chrono::seconds(1'765'000'000)};
        for (const auto& app : state.apps) {
            // While measuring goes on, two applications already have their figures, so the capture
            // holds finished and unfinished tiles side by side.
            if (measured || app.name == "Atlas" || app.name == "Brio") state.enrichedApps.insert(app.path);
        }
    }
    auto& in = state.inventory;
    in.isScanningAppInventory = reading;
    // True just when applications are listed but not all of them are measured.
    in.appEnrichmentInProgress = !reading && !measured;
    in.preferredLocaleIdentifier = "en_US";
    in.formatting = {"en_US", "UTC"};
    in.dateLocaleIdentifier = "en_US";
    in.layout = HomeLayoutKind::macOS;
    // The module's own input repeats the count and the reading flag, because the screen and the
    // section are presented from separate inputs. States that change the list afterwards must
    // correct the count too.
    state.input.installedAppCount = static_cast<std::int64_t>(state.apps.size());
    state.input.isScanningAppInventory = reading;
    return state;
}

ModuleState appsInventoryLoading() { return appsInventory(true, false); }
// Starts from the listed state and empties it. Asking for (false, false) turned the measuring flag
// on, so that has to be switched off again along with the lists and the count.
ModuleState appsInventoryEmpty() {
    auto state = appsInventory(false, false);
    state.apps.clear();
    state.enrichedApps.clear();
    state.input.installedAppCount = 0;
    state.inventory.appEnrichmentInProgress = false;
    state.inventory.appInventoryMessage = "No removable applications were found in the standard application folders.";
    return state;
}
ModuleState appsInventoryMeasuring() {
    auto state = appsInventory(false, false);
    // x.app is not among the measured paths here, so the selected application is one whose figures
    // are still to come.
    state.inventory.selectedAppPath = "/Applications/x.app";
    return state;
}
ModuleState appsInventoryMeasured() {
    auto state = appsInventory(false, true);
    // Atlas is the entry with the fullest record: a publisher, an identifier, an icon file and a
    // last opened time.
    state.inventory.selectedAppPath = "/Applications/Atlas.app";
    return state;
}
ModuleState appsInventoryNoMatch() {
    auto state = appsInventoryMeasured();
    // None of the six names contains this text, so the grid gives way to its no-match state while
    // the selection stays set.
    state.inventory.query = "zzz";
    return state;
}

// Completes the section's input and presents it. The pointers go into a local copy because a
// ModuleState is copied and returned by value: a pointer stored inside it would still refer to the
// lists of the earlier object.
QVariantMap moduleInventoryVariant(const ModuleState& state) {
    auto in = state.inventory;
    in.apps = &state.apps;
    in.enrichedPaths = &state.enrichedApps;
    // The order depends on both the search text and the measuring flag, so it is worked out from
    // the same copy that is presented.
    in.order = AppInventoryIndex(state.apps, "en_US").filteredOrder(in.query, in.appEnrichmentInProgress);
    return appInventoryVariant(AppInventoryPresenter::present(in));
}

// Turns a state into the scene root's four properties. One index feeds both the list and the
// action panel, so they describe the same findings. The keys are the names of the QML properties,
// and moduleShow sets them by these names on a live scene.
QVariantMap moduleProperties(const ModuleState& state) {
    const auto index = ResultsIndex::build(state.candidates);
    const auto& in = state.input;
    const auto presentation = ModuleScreenPresenter::present(in);
    auto screen = moduleScreenVariant(presentation);
    // The issues panel travels inside the screen map, and is added only when the presentation asks
    // for it. Otherwise the key is absent, not empty.
    if (presentation.results.showsIssues) {
        screen.insert(QStringLiteral("issuesPanel"),
                      scanIssuesPanelVariant(ScanWidgetsPresenter::issuesPanel(state.issues, "Scan notices", in.policy)));
    }
    return {{QStringLiteral("screen"), screen},
            {QStringLiteral("inventory"), moduleInventoryVariant(state)},
            {QStringLiteral("page"), resultsListVariant(ResultsListPresenter::present(
                                         {*index, 30, 8, 30, in.isScanning, in.isExecutingActions, false, "en_US",
                                          {"en_US", "UTC"}, HomeLayoutKind::macOS}))},
            {QStringLiteral("panel"), resultsActionPanelVariant(ResultsActionPanelPresenter::present(
                                          {*index, presentation.title, in.isScanning, in.isExecutingActions, "",
                                           "en_US", {"en_US", "UTC"}}))}};
}

// Moves the pointer to the window's corner, both as a test event and as the real cursor, so that
// no control under test is left in its hover look. The events are processed at once so that the
// change is in before the next grab.
void moduleParkPointer(RenderedScene& scene) {
    QTest::mouseMove(scene.window(), QPoint(2, 2));
    QCursor::setPos(scene.window()->mapToGlobal(QPoint(2, 2)));
    QCoreApplication::processEvents();
}

// Waits until no application image is still being decoded (the decoding runs off the interface thread).
void moduleAwaitAppIcons(QQuickItem* item) {
    // Searches the whole item tree, hidden items included, for an icon that is still loading. A
    // lambda can't name itself, so it receives itself as `self`. Running the event loop between
    // searches is what lets a finished decode reach its item.
    const auto loading = [&](auto&& self, QQuickItem* node) -> bool {
        if (node->objectName() == QStringLiteral("appIcon") && node->property("loading").toBool()) return true;
        for (QQuickItem* child : node->childItems()) {
            if (self(self, child)) return true;
        }
        return false;
    };
    while (loading(loading, item)) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

// The order matters. The first grab lays the scene out and so creates the items that ask for
// icons; only then is there anything to wait for. The pointer is parked next, and the second grab
// is the one that is kept.
void moduleCapture(RenderedScene& scene, const QString& name) {
    scene.grab(false);
    moduleAwaitAppIcons(scene.window()->contentItem());
    moduleParkPointer(scene);
    const QImage image = scene.grab(false);
    ASSERT_FALSE(image.isNull());
    // The picture is written only when the variable is set and not empty. This comes before the
    // text comparison, so a capture whose texts differ still leaves its image to look at.
    if (const char* output = std::getenv("CORVANE_RENDER_OUTPUT"); output && *output) {
        QDir().mkpath(QString::fromLocal8Bit(output));
        image.save(QString::fromLocal8Bit(output) + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
    const QStringList texts = ui::testing::visibleTextItemTexts(scene.window()->contentItem());
    ui::testing::expectTextFixture("CORVANE_MODULE_FIXTURES", "CORVANE_UPDATE_MODULE_FIXTURES", name,
                                   QJsonArray::fromStringList(texts));
}

QStringList moduleCalls(const RenderedScene& scene) {
    return qvariant_cast<QObject*>(scene.root()->property("standIn"))->property("calls").toStringList();
}

// The first visible item named `name`.
QQuickItem* moduleFind(QQuickItem* item, const QString& name) {
    // A hidden item ends the search of its whole branch, so a control inside a closed part of the
    // page comes back as null. The search is depth first in child order, and `item` itself must
    // not be null.
    if (!item->isVisible()) return nullptr;
    if (item->objectName() == name) return item;
    for (QQuickItem* child : item->childItems()) {
        if (QQuickItem* found = moduleFind(child, name)) return found;
    }
    return nullptr;
}

// Clicks at the item's centre in the window, so the press goes to whatever takes the pointer at
// that point, as it would for a person. A null item fails the test but returns only from this
// helper; the calling test carries on with its next step.
void moduleClick(RenderedScene& scene, QQuickItem* item) {
    ASSERT_NE(item, nullptr);
    QTest::mouseClick(scene.window(), Qt::LeftButton, Qt::NoModifier, scene.centerOf(item).toPoint());
    moduleParkPointer(scene);
}

// The state and the appearance together name both the test and its fixture, so each pair may
// appear once. The state is given as a function, so it is built when its test runs and not while
// the tests are being registered.
struct ModuleRenderCase {
    const char* state;
    const char* appearance;
    ModuleState (*make)();
};

class ModuleScreenRender : public ::testing::TestWithParam<ModuleRenderCase> {};

// The whole page is compared, so a change to any state function above or to the shared base
// changes the expected texts of the cases that use it.
TEST_P(ModuleScreenRender, MatchesItsFixture) {
    const auto& c = GetParam();
    RenderedScene scene(QStringLiteral("module"), QString::fromLatin1(c.appearance), moduleProperties(c.make()));
    ASSERT_TRUE(scene.loaded()) << scene.errors().toStdString();
    scene.grab(false);
    moduleCapture(scene, QStringLiteral("module-%1-%2").arg(QLatin1String(c.state), QLatin1String(c.appearance)));
}

// A new row here also needs a text fixture of its own.
INSTANTIATE_TEST_SUITE_P(States, ModuleScreenRender,
                         ::testing::Values(ModuleRenderCase{"clean-never-scanned", "light", cleanNeverScanned},
                                           ModuleRenderCase{"clean-never-scanned", "dark", cleanNeverScanned},
                                           ModuleRenderCase{"files-results", "light", filesWithResults},
                                           ModuleRenderCase{"files-results", "dark", filesWithResults},
                                           ModuleRenderCase{"files-tool-scope", "light", filesToolScope},
                                           ModuleRenderCase{"files-scanning", "light", filesScanning},
                                           ModuleRenderCase{"tune-queued", "light", tuneQueued},
                                           ModuleRenderCase{"tune-startup-results", "light", tuneStartupFindings},
                                           ModuleRenderCase{"tune-startup-results", "dark", tuneStartupFindings},
                                           ModuleRenderCase{"guard-databases", "light", guardDatabases},
                                           ModuleRenderCase{"store-shredder", "light", storeShredder},
                                           ModuleRenderCase{"store-guard", "light", storeGuard},
                                           ModuleRenderCase{"update-without-installer", "light", updateWithoutInstaller},
                                           ModuleRenderCase{"apps-loading", "light", appsInventoryLoading},
                                           ModuleRenderCase{"apps-empty", "light", appsInventoryEmpty},
                                           ModuleRenderCase{"apps-measuring", "light", appsInventoryMeasuring},
                                           ModuleRenderCase{"apps-measured", "light", appsInventoryMeasured},
                                           ModuleRenderCase{"apps-measured", "dark", appsInventoryMeasured},
                                           ModuleRenderCase{"apps-no-match", "light", appsInventoryNoMatch}),
                         [](const auto& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so "files-results" with "dark" becomes "files_results_dark".
                             std::string name = std::string(info.param.state) + "_" + info.param.appearance;
                             for (auto& ch : name) {
                                 if (ch == '-') ch = '_';
                             }
                             return name;
                         });

// Every module's headline is a whole sentence: in a detail pane's width it takes at most two
// lines and is never cut with an ellipsis, the longest (Local AI's) included, also once the pane
// has narrowed from a wide window (as a window does when it first takes its size).
TEST(ModuleScreenLayout, EveryHeadlineShowsWholeOnAtMostTwoLines) {
    for (const auto module : {CorvaneModule::clean, CorvaneModule::guardModule, CorvaneModule::tune, CorvaneModule::apps,
                              CorvaneModule::files, CorvaneModule::storageMap, CorvaneModule::cloud,
                              CorvaneModule::localAI, CorvaneModule::siliconHealth}) {
        RenderedScene scene(QStringLiteral("module"), QStringLiteral("light"), moduleProperties(moduleBase(module)));
        ASSERT_TRUE(scene.loaded()) << scene.errors().toStdString();
        // The grab at the wide size makes the text lay itself out there first. Without it the
        // headline would only ever be laid out at 1000, and a layout that fails to follow a
        // narrowing pane would pass.
        scene.root()->setWidth(1800);
        scene.grab(false);
        scene.root()->setWidth(1000);
        scene.grab(false);
        QQuickItem* headline = moduleFind(scene.root(), QStringLiteral("moduleHeroHeadline"));
        ASSERT_NE(headline, nullptr) << title(module);
        // The text property holds the full sentence even when the drawn text is cut, so matching
        // it is not enough. The truncated flag and the line count are what tell how it was drawn.
        EXPECT_EQ(headline->property("text").toString().toStdString(), heroHeadline(module)) << title(module);
        EXPECT_FALSE(headline->property("truncated").toBool()) << title(module);
        EXPECT_LE(headline->property("lineCount").toInt(), 2) << title(module);
    }
}

// Items under different parents have coordinates of their own; in scene coordinates their edges
// can be compared directly.
QRectF moduleSceneRect(QQuickItem* item) { return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())); }

// Appends matches in depth-first child order and doesn't clear `found`. The order matters to
// callers that collect several names and pair them by index: the third title, detail and metrics
// line are taken to belong to the third card.
void moduleFindAll(QQuickItem* item, const QString& name, QList<QQuickItem*>& found) {
    if (item->objectName() == name && item->isVisible()) found.append(item);
    for (QQuickItem* child : item->childItems()) moduleFindAll(child, name, found);
}

ModuleState tuneNeverScanned() { return moduleBase(CorvaneModule::tune); }

// Takes its findings from the shared seeded home, so a change there also changes the cards
// measured below.
ModuleState cleanSeededHome() {
    auto state = moduleBase(CorvaneModule::clean);
    moduleWithFindings(state, seededhome::cleanFindings());
    return state;
}

// Shows another state on the same screen, as the view model republishes after a scan or when
// another module is chosen.
void moduleShow(RenderedScene& scene, const ModuleState& state) {
    // Sets the same four properties the scene was loaded with, one at a time. The map is sorted by
    // key, so they arrive as inventory, page, panel and screen, and the page passes through mixed
    // states on the way. Checks belong after the next grab.
    const auto properties = moduleProperties(state);
    for (auto entry = properties.begin(); entry != properties.end(); ++entry) {
        scene.root()->setProperty(entry.key().toUtf8().constData(), entry.value());
    }
}

// Nothing draws over the text above or beside it, also once the pane has narrowed from a wide
// window, and when one module's page follows another's on the same screen (the module pages share
// one empty state): the empty state's button stays below its sentence, and a group card's detail
// and figures below its (wrapped) title, the seeded home's long "Broken login items" description
// beside its pill included. The seeded cases go as a person does: Tune not scanned yet (its
// sentence on two lines), the scan's Clean results, then Guard with nothing found.
TEST(ModuleScreenLayout, TextsKeepClearOfWhatFollowsThem) {
    // The pane beside the sidebar and its divider, in the window at its default size and at its minimum.
    constexpr qreal defaultPane = 1440 - 229;
    // The two panes are 1440 - 229 = 1211 and 1200 - 229 = 971 wide.
    constexpr qreal minimumPane = 1200 - 229;
    // One thing to show and the pane width to show it at. A case runs its steps in order on a
    // single scene, so what an earlier step leaves behind is part of the test.
    struct Step {
        ModuleState (*make)();
        qreal width;
    };
    struct Case {
        const char* label;
        const char* appearance;
        std::vector<Step> steps;
        int groupCards;  // at least
    };
    // A state that appears twice in a row tests narrowing alone; different states test one page
    // following another. The last step is the one that is measured. Cases with 0 group cards end
    // on Guard with nothing found, where the empty state is checked instead.
    const Case cases[] = {
        {"guard empty", "dark", {{guardDatabases, 1800}, {guardDatabases, 1000}}, 0},
        {"guard empty", "dark", {{guardDatabases, 1800}, {guardDatabases, 760}}, 0},
        {"files groups", "dark", {{filesToolScope, 1800}, {filesToolScope, 1000}}, 1},
        {"files groups", "dark", {{filesToolScope, 1800}, {filesToolScope, 760}}, 1},
        {"seeded clean groups", "light", {{cleanNeverScanned, defaultPane}, {cleanSeededHome, defaultPane}}, 4},
        {"seeded guard empty", "dark",
         {{tuneNeverScanned, minimumPane}, {cleanSeededHome, minimumPane}, {guardDatabases, minimumPane}}, 0},
    };
    for (const auto& c : cases) {
        const qreal width = c.steps.back().width;
        SCOPED_TRACE(std::string(c.label) + ", " + c.appearance + ", " + std::to_string(static_cast<int>(width)));
        // The scene is loaded with the first step's state, which is why the loop below publishes a
        // state only from the second step on.
        RenderedScene scene(QStringLiteral("module"), QString::fromLatin1(c.appearance), moduleProperties(c.steps.front().make()));
        ASSERT_TRUE(scene.loaded()) << scene.errors().toStdString();
        for (std::size_t step = 0; step < c.steps.size(); ++step) {
            if (step > 0) moduleShow(scene, c.steps[step].make());
            scene.root()->setWidth(c.steps[step].width);
            // Each step is drawn before the next begins, so each width and state is really laid
            // out and not skipped over.
            scene.grab(false);
        }
        // The cards the new state replaced go while their window still draws (their shadows' blur
        // warns when it outlives the window).
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        scene.grab(false);
        // Only a page without findings has this button, so its absence is no failure: the group
        // card checks below cover the other cases.
        if (QQuickItem* action = moduleFind(scene.root(), QStringLiteral("emptyAction")); action && action->isVisible()) {
            QQuickItem* detail = moduleFind(scene.root(), QStringLiteral("emptyDetail"));
            ASSERT_NE(detail, nullptr);
            EXPECT_GE(moduleSceneRect(action).top(), moduleSceneRect(detail).bottom());
        }
        QList<QQuickItem*> titles, details, metrics, empty, cards;
        moduleFindAll(scene.root(), QStringLiteral("resultGroupTile"), cards);
        // Guards against a vacuous pass: without cards, the loops below would have nothing to
        // compare.
        EXPECT_GE(cards.size(), c.groupCards);
        moduleFindAll(scene.root(), QStringLiteral("moduleEmptyState"), empty);
        for (QQuickItem* area : cards + empty) {
            // Compared with an empty string rather than counted, so that a failure prints which
            // texts overlap.
            EXPECT_EQ(ui::testing::overlappingTexts(area).join(QStringLiteral("; ")).toStdString(), "");
        }
        moduleFindAll(scene.root(), QStringLiteral("groupTileTitle"), titles);
        moduleFindAll(scene.root(), QStringLiteral("groupTileDetail"), details);
        moduleFindAll(scene.root(), QStringLiteral("groupTileMetrics"), metrics);
        // The three lists are read by the same index, so their sizes must agree before the loop. A
        // card without one of its texts stops the test here.
        ASSERT_EQ(titles.size(), details.size());
        ASSERT_EQ(titles.size(), metrics.size());
        for (qsizetype i = 0; i < titles.size(); ++i) {
            // Half a pixel of slack allows for fractional positions: a title ending at 48.3 above
            // a detail starting at 48.0 passes, one ending at 48.6 doesn't.
            EXPECT_LE(moduleSceneRect(titles[i]).bottom(), moduleSceneRect(details[i]).top() + 0.5);
            EXPECT_LE(moduleSceneRect(details[i]).bottom(), moduleSceneRect(metrics[i]).top() + 0.5);
        }
    }
}

// What Tune finds on a home with long-named startup entries: the rows' names and paths are far
// wider than the header's labels, the case that pulled the rows' columns away from their headers.
ModuleState tuneStartupFindings() {
    using K = CandidateKind;
    using S = SafetyClassification;
    using B = RemovalBehavior;
    // Replaces the id and the path after the shared helper has built the candidate. The prefix
    // keeps the ids distinct by name, and the path is written out because its length is what
    // strains the columns.
    const auto tuneFinding = [](K kind, const std::string& name, const std::string& path, S safety) {
        auto candidate = reviewtest::reviewCandidate(name, safety, B::moveToTrash, kind, CorvaneModule::tune, 4'096);
        candidate.id = "tune-" + name;
        candidate.path = path;
        return candidate;
    };
    auto state = moduleBase(CorvaneModule::tune);
    // Two very long entries next to two short ones, with the last one blocked. The column test
    // counts on exactly four rows.
    moduleWithFindings(
        state,
        {tuneFinding(K::loginItem, "org.example.PhotoLibrarySynchronisationAssistant.desktop",
                     "~/.config/autostart/org.example.PhotoLibrarySynchronisationAssistant.desktop", S::reviewRecommended),
         tuneFinding(K::backgroundItem, "cloud-drive-background-indexer-and-thumbnailer.service",
                     "~/.config/systemd/user/cloud-drive-background-indexer-and-thumbnailer.service", S::reviewRecommended),
         tuneFinding(K::maintenanceTask, "Weekly maintenance", "~/.local/share/maintenance/weekly", S::safeDefault),
         tuneFinding(K::loginItem, "x.desktop", "~/.config/autostart/x.desktop", S::blocked)});
    return state;
}

// The results table keeps its columns under their headers: each header label starts and ends
// where its column's cells do, in every row, whatever the rows' texts, at the pane's default and
// minimum widths and in a narrow one, in both appearances.
TEST(ModuleScreenLayout, ResultColumnsLineUpWithTheirHeaders) {
    constexpr qreal defaultPane = 1440 - 229;
    constexpr qreal minimumPane = 1200 - 229;
    for (const char* appearance : {"light", "dark"}) {
        // The narrow width needs the cast: a braced list in a for loop must have one element type,
        // and a plain 760 would be an int beside two qreals. With both appearances this makes six
        // scenes.
        for (const qreal width : {defaultPane, minimumPane, qreal(760)}) {
            SCOPED_TRACE(std::string(appearance) + ", " + std::to_string(static_cast<int>(width)));
            RenderedScene scene(QStringLiteral("module"), QString::fromLatin1(appearance),
                                moduleProperties(tuneStartupFindings()));
            ASSERT_TRUE(scene.loaded()) << scene.errors().toStdString();
            scene.root()->setWidth(width);
            scene.grab(false);
            QQuickItem* header = moduleFind(scene.root(), QStringLiteral("resultsHeader"));
            ASSERT_NE(header, nullptr);
            QList<QQuickItem*> rows;
            moduleFindAll(scene.root(), QStringLiteral("resultRow"), rows);
            // One row for each finding of tuneStartupFindings, the blocked one included. This also
            // shows that no row was left out for being off screen.
            ASSERT_EQ(rows.size(), 4);
            // Columns are matched by position among the direct children of the header and of each
            // row. An extra child item on either side, even one that draws nothing, would break
            // the match and this count.
            const auto labels = header->childItems();
            ASSERT_EQ(labels.size(), 5);
            const QRectF table = moduleSceneRect(header->parentItem());
            for (QQuickItem* row : rows) {
                const auto cells = row->childItems();
                ASSERT_EQ(cells.size(), labels.size());
                for (qsizetype column = 0; column < labels.size(); ++column) {
                    SCOPED_TRACE("column " + std::to_string(column));
                    const QRectF label = moduleSceneRect(labels[column]);
                    const QRectF cell = moduleSceneRect(cells[column]);
                    // Both edges are compared, since a column can start in the right place and
                    // still be too wide. With a label from 100 to 240, a cell from 100.6 to 239.4
                    // passes and one ending at 242 fails.
                    EXPECT_NEAR(cell.left(), label.left(), 1.0);
                    EXPECT_NEAR(cell.right(), label.right(), 1.0);
                    // A long path must not push the last column out of the table, which lining up
                    // with the header alone would not rule out if the header moved along with it.
                    EXPECT_LE(cell.right(), table.right() + 0.5);
                }
            }
        }
    }
}

// Three scenes, each with a recorder of its own. The whole list of calls is compared, so a press
// that makes an extra call fails as surely as one that makes none.
TEST(ModuleScreenControls, PressesReachTheViewModel) {
    RenderedScene scene(QStringLiteral("module"), QStringLiteral("light"), moduleProperties(filesToolScope()));
    ASSERT_TRUE(scene.loaded()) << scene.errors().toStdString();
    scene.grab(false);
    moduleClick(scene, moduleFind(scene.root(), QStringLiteral("moduleScanButton")));
    moduleClick(scene, moduleFind(scene.root(), QStringLiteral("toolBannerExit")));
    moduleClick(scene, moduleFind(scene.root(), QStringLiteral("workflowTile_duplicate-finder")));
    EXPECT_EQ(moduleCalls(scene), (QStringList{QStringLiteral("runModuleScan:files"), QStringLiteral("exitToolScope"),
                                               QStringLiteral("launch:duplicate-finder")}));
    // Outside text shows as written.
    bool literal = false;
    const QStringList texts = ui::testing::visibleTextItemTexts(scene.root());
    for (const auto& text : texts) literal = literal || text.contains(QStringLiteral("<b>x</b>.iso"));
    EXPECT_TRUE(literal);

    RenderedScene scanning(QStringLiteral("module"), QStringLiteral("light"), moduleProperties(filesScanning()));
    ASSERT_TRUE(scanning.loaded()) << scanning.errors().toStdString();
    scanning.grab(false);
    QQuickItem* scan = moduleFind(scanning.root(), QStringLiteral("moduleScanButton"));
    ASSERT_NE(scan, nullptr);
    EXPECT_FALSE(scan->isEnabled());
    // The press on the disabled button must leave no trace: the expected list below holds only the
    // cancel.
    moduleClick(scanning, scan);
    moduleClick(scanning, moduleFind(scanning.root(), QStringLiteral("liveCancel")));
    EXPECT_EQ(moduleCalls(scanning), QStringList{QStringLiteral("cancelVellScan")});

    RenderedScene guard(QStringLiteral("module"), QStringLiteral("light"), moduleProperties(guardDatabases()));
    ASSERT_TRUE(guard.loaded()) << guard.errors().toStdString();
    guard.grab(false);
    moduleClick(guard, moduleFind(guard.root(), QStringLiteral("databaseRefresh")));
    moduleClick(guard, moduleFind(guard.root(), QStringLiteral("emptyAction")));
    EXPECT_EQ(moduleCalls(guard), (QStringList{QStringLiteral("refreshDatabaseStatus"), QStringLiteral("runModuleScan:guardModule")}));
}

// The workflow tiles are buttons without the pointer too: Tab reaches every one in the grid's
// order and rings it, Space or Return launches its tool, and so does a screen reader's press.
TEST(ModuleScreenControls, WorkflowTilesArePressedWithKeysAlone) {
    for (const char* appearance : {"light", "dark"}) {
        SCOPED_TRACE(appearance);
        RenderedScene scene(QStringLiteral("module"), QString::fromLatin1(appearance),
                            moduleProperties(filesToolScope()));
        ASSERT_TRUE(scene.loaded()) << scene.errors().toStdString();
        moduleParkPointer(scene);
        scene.grab(false);
        const QString prefix = QStringLiteral("workflowTile_");
        const QStringList tiles = ui::testing::visibleNamesStartingWith(scene.root(), prefix);
        // Three tiles are pressed below, one each with Space, Return and the accessible press, so
        // at least three must exist.
        ASSERT_GE(tiles.size(), 3);
        // The names are compared in order, not as a set: a tile that Tab reaches out of turn fails
        // here too.
        EXPECT_EQ(ui::testing::joined(ui::testing::startingWith(ui::testing::tabChain(scene.window()), prefix)),
                  ui::testing::joined(tiles));

        // Starts from whatever the page has already called, so only the calls that the three
        // presses add are judged.
        QStringList expected = moduleCalls(scene);
        // Drops the 13 characters of "workflowTile_", so "workflowTile_duplicate-finder" is
        // expected as "launch:duplicate-finder". A change to the prefix above must change this
        // number too.
        const auto launch = [](const QString& tile) { return QStringLiteral("launch:") + tile.mid(13); };
        ASSERT_TRUE(ui::testing::pressWithKey(scene.window(), scene.item(tiles[0]), Qt::Key_Space));
        expected << launch(tiles[0]);
        scene.grab(true, QStringLiteral("workflow-focused"));
        ASSERT_TRUE(ui::testing::pressWithKey(scene.window(), scene.item(tiles[1]), Qt::Key_Return));
        expected << launch(tiles[1]);
        ASSERT_TRUE(ui::testing::pressAccessibly(scene.item(tiles[2])));
        expected << launch(tiles[2]);
        EXPECT_EQ(moduleCalls(scene), expected);
    }
}

TEST(ModuleScreenControls, UpdateSheetWithoutInstallerClosesAndClearsTheRequest) {
    RenderedScene scene(QStringLiteral("module"), QStringLiteral("light"), moduleProperties(updateWithoutInstaller()));
    ASSERT_TRUE(scene.loaded()) << scene.errors().toStdString();
    scene.grab(false);
    // The sheet is looked up from the window's content item and not from the scene's root, because
    // a sheet shown over the page need not be a descendant of the root.
    QQuickItem* close = moduleFind(scene.window()->contentItem(), QStringLiteral("updateSheetClose"));
    moduleClick(scene, close);
    // The apps page also asked for the inventory when it came on screen without one.
    EXPECT_EQ(moduleCalls(scene), (QStringList{QStringLiteral("loadInstalledApps"), QStringLiteral("dismissAppUpdateInstall")}));
}

// The page must tell a new scope from a republished one. The test first brings a scope up and
// expects a scroll, then publishes the same tool with other figures and expects none.
TEST(ModuleScreenControls, ANewToolScopeScrollsToItsBannerOnce) {
    auto plain = filesWithResults();
    RenderedScene scene(QStringLiteral("module"), QStringLiteral("light"), moduleProperties(plain));
    ASSERT_TRUE(scene.loaded()) << scene.errors().toStdString();
    scene.grab(false);
    auto* flickable = moduleFind(scene.root(), QStringLiteral("screenScroller"));
    ASSERT_NE(flickable, nullptr);
    // A short window, so the page can scroll.
    scene.root()->setProperty("height", 500);
    scene.grab(false);
    EXPECT_EQ(flickable->property("contentY").toDouble(), 0.0);

    // Only the screen property is replaced. The list and the panel keep all five findings, so the
    // scroll can come from nothing but the new banner.
    const auto scoped = moduleProperties(filesToolScope());
    scene.root()->setProperty("screen", scoped.value(QStringLiteral("screen")));
    QTest::qWait(700); // the scroll eases over 0.4 s
    scene.grab(false);
    const double scrolled = flickable->property("contentY").toDouble();
    // How far it scrolls depends on the layout, so the test asks only that the page moved.
    EXPECT_GT(scrolled, 0.0);

    // Launching the same tool again leaves the page where the user put it.
    flickable->setProperty("contentY", 0.0);
    auto again = filesToolScope();
    // A changed count makes the published screen differ while the tool stays the same. Without it
    // the property might not change at all, and the test would prove nothing about relaunching.
    again.input.activeToolLaunch->matchingCandidateCount = 4;
    scene.root()->setProperty("screen", moduleProperties(again).value(QStringLiteral("screen")));
    // Waits as long as before, so a scroll that did start would have moved the page by the time it
    // is checked.
    QTest::qWait(700);
    scene.grab(false);
    EXPECT_EQ(flickable->property("contentY").toDouble(), 0.0);
}

// Follows the section through selecting, reviewing, refreshing and searching, then checks two
// states with scenes of their own: no match, and a scan in progress.
TEST(ModuleScreenControls, TheApplicationsSectionsPressesReachItsModel) {
    RenderedScene scene(QStringLiteral("module"), QStringLiteral("light"), moduleProperties(appsInventoryMeasured()));
    ASSERT_TRUE(scene.loaded()) << scene.errors().toStdString();
    scene.grab(false);
    moduleClick(scene, moduleFind(scene.root(), QStringLiteral("appTile_/Applications/Brio.app")));
    moduleClick(scene, moduleFind(scene.root(), QStringLiteral("appReviewUninstall")));
    moduleClick(scene, moduleFind(scene.root(), QStringLiteral("appInventoryRefresh")));
    // There is no loadInstalledApps here, unlike in the scenes that start without an inventory:
    // the page asks by itself only when it has nothing to show.
    EXPECT_EQ(moduleCalls(scene), (QStringList{QStringLiteral("select:/Applications/Brio.app"),
                                               QStringLiteral("requestUninstall"), QStringLiteral("inventoryLoad")}));
    // The section is on screen, so it keeps a default selection; typing reaches its search text.
    QObject* inventory = qvariant_cast<QObject*>(
        moduleFind(scene.root(), QStringLiteral("appInventorySection"))->property("inventory"));
    EXPECT_TRUE(inventory->property("active").toBool());
    moduleClick(scene, moduleFind(scene.root(), QStringLiteral("appInventorySearch")));
    // The click before this gives the search field the focus; the two letters then have to arrive
    // in the model's query in order.
    QTest::keyClick(scene.window(), Qt::Key_B);
    QTest::keyClick(scene.window(), Qt::Key_R);
    EXPECT_EQ(inventory->property("query").toString(), QStringLiteral("br"));
    // An application's name shows literally, on one line in its tile.
    QQuickItem* tileName = moduleFind(moduleFind(scene.root(), QStringLiteral("appTile_/Applications/x.app")),
                                      QStringLiteral("appTileName"));
    ASSERT_NE(tileName, nullptr);
    EXPECT_EQ(tileName->property("text").toString(), QStringLiteral("<b>x</b>"));
    EXPECT_EQ(tileName->property("lineCount").toInt(), 1);

    RenderedScene noMatch(QStringLiteral("module"), QStringLiteral("light"), moduleProperties(appsInventoryNoMatch()));
    ASSERT_TRUE(noMatch.loaded()) << noMatch.errors().toStdString();
    noMatch.grab(false);
    // Looked up inside the no-match area first, because "emptyAction" is a name that empty states
    // share and the page could hold another one.
    moduleClick(noMatch, moduleFind(moduleFind(noMatch.root(), QStringLiteral("appInventoryNoMatch")),
                                    QStringLiteral("emptyAction")));
    EXPECT_EQ(moduleCalls(noMatch), QStringList{QStringLiteral("clearQuery")});

    auto measuring = appsInventoryMeasuring();
    // This is the section's own scan flag, separate from isScanningAppInventory. The applications
    // stay listed and selected while a scan runs, but the uninstall review must not be open to a
    // press.
    measuring.inventory.isScanning = true;
    RenderedScene scanning(QStringLiteral("module"), QStringLiteral("light"), moduleProperties(measuring));
    ASSERT_TRUE(scanning.loaded()) << scanning.errors().toStdString();
    scanning.grab(false);
    QQuickItem* review = moduleFind(scanning.root(), QStringLiteral("appReviewUninstall"));
    ASSERT_NE(review, nullptr);
    EXPECT_FALSE(review->isEnabled());
}

// ---- The uninstall review sheet over the apps surface: a plan with three related files, a
// protected item, a warning and a running app; a plan without related files; both in dark too.

PendingAppUninstallAction uninstallSheetReview(bool related) {
    // The id comes back in the recorded confirmation as "confirmAppUninstallReview:review-atlas",
    // so the key and button tests depend on it. Without related files the plan holds the bundle
    // alone and Move to Trash is enabled; with them it is disabled.
    PendingAppUninstallAction review;
    review.id = "review-atlas";
    review.plan.app.name = "<b>Atlas</b>";
    review.plan.app.path = "/Applications/Atlas.app";
    review.plan.app.sizeBytes = 184'500'000;
    auto bundle = uninstalltest::uninstallItem("Atlas.app", CandidateKind::appBundle, 184'500'000, "app-bundle");
    // The bundle's entry has to name the same path as the application it belongs to, so the path
    // from the shared helper is replaced.
    bundle.path = review.plan.app.path;
    review.plan.candidates = {bundle};
    if (related) {
        review.plan.candidates.push_back(uninstalltest::uninstallItem("Application Support/Atlas", CandidateKind::appLeftover,
                                                            42'300'000, "application-support"));
        review.plan.candidates.push_back(uninstalltest::uninstallItem("Caches/com.example.atlas", CandidateKind::appLeftover,
                                                            8'100'000, "caches"));
        review.plan.candidates.push_back(uninstalltest::uninstallItem("Preferences/com.example.atlas.plist",
                                                            CandidateKind::appLeftover, 12'000, "preferences"));
        review.plan.candidates.push_back(uninstalltest::uninstallItem("Group Containers/group.example.atlas", CandidateKind::appLeftover,
                                                            2'000'000, "group-container", SafetyClassification::blocked));
        // Marks the application as running. Tests that need an enabled Move to Trash must use the
        // plan without related files, where this stays unset.
        review.plan.requiresQuit = true;
        review.plan.warnings = {"Mac App Store apps may require Store-supported reinstall or receipt handling."};
    }
    return review;
}

// Keys go to the active window's focus item, the open sheet.
void uninstallSheetActivate(RenderedScene& scene) {
    // Activation is only a request to the window system and takes effect later, so keys may be
    // sent only after the wait. A failed wait ends this helper, not the test that called it.
    scene.window()->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(scene.window()));
}

// The apps page with its uninstall sheet open. The inventory is left empty, so scenes built from
// this record loadInstalledApps before anything the test does.
QVariantMap uninstallSheetProperties(bool related) {
    auto state = moduleBase(CorvaneModule::apps);
    state.input.uninstallPending = true;
    auto properties = moduleProperties(state);
    // The list reads its review while the scene lives: both last as long as the test program.
    static const PendingAppUninstallAction withFiles = uninstallSheetReview(true);
    static const PendingAppUninstallAction appOnly = uninstallSheetReview(false);
    const PendingAppUninstallAction* review = related ? &withFiles : &appOnly;
    const auto presentation = UninstallReviewPresenter::present({review, false, "en_US", {"en_US", "UTC"}});
    // A new object on each call, owned by the application object, so it outlives the scene that
    // shows it and nobody has to delete it.
    auto* rows = new UninstallReviewRows(QCoreApplication::instance());
    // The rows fetch the review through this function for as long as they live. It captures the
    // pointer by value, and the pointer refers to one of the statics above, so it stays valid
    // after this function returns.
    rows->show([review] { return review; }, presentation.reviewID, presentation.rowSources, "en_US", {"en_US", "UTC"},
               HomeLayoutKind::macOS);
    properties.insert(QStringLiteral("review"), uninstallReviewVariant(presentation));
    properties.insert(QStringLiteral("reviewRows"), QVariant::fromValue<QObject*>(rows));
    return properties;
}

struct UninstallSheetCase {
    const char* state;
    const char* appearance;
    bool related;
};

class UninstallSheetRender : public ::testing::TestWithParam<UninstallSheetCase> {};

TEST_P(UninstallSheetRender, MatchesItsFixture) {
    const auto& c = GetParam();
    RenderedScene scene(QStringLiteral("module"), QString::fromLatin1(c.appearance), uninstallSheetProperties(c.related));
    ASSERT_TRUE(scene.loaded()) << scene.errors().toStdString();
    scene.grab(false);
    // Makes sure the sheet is really up. Otherwise an updated fixture could record the bare page
    // under the sheet's name.
    ASSERT_NE(moduleFind(scene.window()->contentItem(), QStringLiteral("appUninstallReviewSheet")), nullptr);
    moduleCapture(scene, QStringLiteral("module-%1-%2").arg(QLatin1String(c.state), QLatin1String(c.appearance)));
}

INSTANTIATE_TEST_SUITE_P(States, UninstallSheetRender,
                         ::testing::Values(UninstallSheetCase{"uninstall-sheet", "light", true},
                                           UninstallSheetCase{"uninstall-sheet", "dark", true},
                                           UninstallSheetCase{"uninstall-sheet-app-only", "light", false},
                                           UninstallSheetCase{"uninstall-sheet-app-only", "dark", false}),
                         [](const auto& info) {
                             std::string name = std::string(info.param.state) + "_" + info.param.appearance;
                             for (auto& ch : name) {
                                 if (ch == '-') ch = '_';
                             }
                             return name;
                         });

// Escape cancels; Return confirms only from Move to Trash while that has the focus and is
// enabled; the buttons make the same calls. Outside text shows literally.
TEST(UninstallSheetControls, KeysAndButtonsReachTheViewModel) {
    RenderedScene scene(QStringLiteral("module"), QStringLiteral("light"), uninstallSheetProperties(false));
    ASSERT_TRUE(scene.loaded()) << scene.errors().toStdString();
    scene.grab(false);
    QQuickItem* content = scene.window()->contentItem();
    QQuickItem* move = moduleFind(content, QStringLiteral("uninstallMove"));
    ASSERT_NE(move, nullptr);
    EXPECT_TRUE(move->isEnabled());
    const QStringList texts = ui::testing::visibleTextItemTexts(content);
    EXPECT_TRUE(texts.contains(QStringLiteral("Uninstall <b>Atlas</b>")));

    // The presses below are keys as well as clicks, and keys reach the sheet only once the window
    // is active.
    uninstallSheetActivate(scene);
    ASSERT_TRUE(ui::testing::pressWithKey(scene.window(), move, Qt::Key_Return));
    moduleClick(scene, move);
    moduleClick(scene, moduleFind(content, QStringLiteral("uninstallCancel")));
    QTest::keyClick(scene.window(), Qt::Key_Escape);
    // The load comes from the page itself. After it there is one confirmation from Return and one
    // from the click, then one cancel from the button and one from Escape.
    const QStringList expected{QStringLiteral("loadInstalledApps"), QStringLiteral("confirmAppUninstallReview:review-atlas"),
                               QStringLiteral("confirmAppUninstallReview:review-atlas"),
                               QStringLiteral("cancelAppUninstallReview"), QStringLiteral("cancelAppUninstallReview")};
    // Escape closes the frame, whose dismissal clears the review through the binding as well.
    auto calls = moduleCalls(scene);
    // Drops just the binding's own call. The comparison is on whole strings, so
    // "cancelAppUninstallReview" is kept.
    calls.removeAll(QStringLiteral("cancelAppUninstall"));
    EXPECT_EQ(calls, expected);
}

TEST(UninstallSheetControls, ARunningAppKeepsMoveDisabledAndReturnCancels) {
    RenderedScene scene(QStringLiteral("module"), QStringLiteral("light"), uninstallSheetProperties(true));
    ASSERT_TRUE(scene.loaded()) << scene.errors().toStdString();
    scene.grab(false);
    QQuickItem* move = moduleFind(scene.window()->contentItem(), QStringLiteral("uninstallMove"));
    ASSERT_NE(move, nullptr);
    // The plan with related files requires the application to quit first, and that is what holds
    // the button back.
    EXPECT_FALSE(move->isEnabled());
    uninstallSheetActivate(scene);
    moduleClick(scene, move);
    // Return cancels and closes the sheet, so the Escape after it finds nothing to cancel: one
    // cancel is expected below, not two. The click on the disabled button adds no call either.
    QTest::keyClick(scene.window(), Qt::Key_Return);
    QTest::keyClick(scene.window(), Qt::Key_Escape);
    auto calls = moduleCalls(scene);
    calls.removeAll(QStringLiteral("cancelAppUninstall"));
    EXPECT_EQ(calls, (QStringList{QStringLiteral("loadInstalledApps"), QStringLiteral("cancelAppUninstallReview")}));
}

// Move to Trash focused when the sheet closed holds no focus when it opens again: Return there is
// Cancel, not that button's press.
TEST(UninstallSheetControls, AButtonFocusedBeforeTheSheetClosedHasNoFocusWhenItOpensAgain) {
    RenderedScene scene(QStringLiteral("module"), QStringLiteral("light"), uninstallSheetProperties(false));
    ASSERT_TRUE(scene.loaded()) << scene.errors().toStdString();
    scene.grab(false);
    // Searched as a plain object by name, which also works while the sheet is closed. moduleFind
    // would miss it then, since it passes over hidden items.
    QObject* sheet = scene.root()->findChild<QObject*>(QStringLiteral("uninstallSheet"));
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([sheet] { return sheet->property("opened").toBool(); }));
    QQuickItem* move = moduleFind(scene.window()->contentItem(), QStringLiteral("uninstallMove"));
    // The pointer to the button is kept across closing and opening again, so the test relies on
    // the sheet keeping its contents and not building them anew.
    ASSERT_TRUE(ui::testing::tabTo(scene.window(), move));
    QTest::keyClick(scene.window(), Qt::Key_Escape);
    scene.grab(false);
    ASSERT_FALSE(sheet->property("visible").toBool());

    // The view model asks for the review again.
    QVariantMap screen = scene.root()->property("screen").toMap();
    // Setting true over true would be no change and would open nothing, so the property has to
    // pass through false, as it does when a review ends and another is asked for.
    screen.insert(QStringLiteral("uninstallSheetPresented"), false);
    scene.root()->setProperty("screen", screen);
    screen.insert(QStringLiteral("uninstallSheetPresented"), true);
    scene.root()->setProperty("screen", screen);
    ASSERT_TRUE(QTest::qWaitFor([sheet] { return sheet->property("opened").toBool(); }));
    EXPECT_FALSE(move->hasActiveFocus());
    QTest::keyClick(scene.window(), Qt::Key_Return);
    scene.grab(false);
    auto calls = moduleCalls(scene);
    calls.removeAll(QStringLiteral("cancelAppUninstall"));
    // One cancel is from the Escape before and one from Return after the sheet opened again. A
    // confirmation in this list would mean that the button had kept its focus.
    EXPECT_EQ(ui::testing::joined(calls), "loadInstalledApps, cancelAppUninstallReview, cancelAppUninstallReview");
    EXPECT_FALSE(sheet->property("visible").toBool());
}

// ---- Every sheet whose action removes or deletes things: Return or Enter with no button focused
// is its Cancel (nothing while its work runs, and a held key nothing at all); Tab to the action's
// button, then Return, runs the action.

QVariantMap destructiveSheetUninstall() { return uninstallSheetProperties(false); }
QVariantMap destructiveSheetTrash() { return {{QStringLiteral("sheet"), QStringLiteral("trash")}}; }
QVariantMap destructiveSheetCloud() { return {{QStringLiteral("sheet"), QStringLiteral("cloudDeletion")}}; }
// The same dialog with its deletion under way, when neither an unfocused Return nor the buttons
// may do anything.
QVariantMap destructiveSheetCloudDeleting() {
    return {{QStringLiteral("sheet"), QStringLiteral("cloudDeletion")}, {QStringLiteral("deleting"), true}};
}

// One sheet and one key. The properties are given as a function because a case can open two
// scenes, one for the unfocused key and one for the action's button, and each needs a fresh set.
struct DestructiveSheetCase {
    const char* name;
    const char* scene;
    QVariantMap (*properties)();
    const char* sheet;
    Qt::Key key;
    // Sends the key as an auto-repeat, as if it had already been down when the sheet opened.
    bool held;
    // What the key calls with no button focused, and whether the sheet is still open after it.
    QStringList keyCalls;
    // True for the cases in which the key must do nothing; the sheet then has to be visible still.
    bool staysOpen;
    // The action's button, and what Tab to it and Return call; none while it is disabled.
    const char* action;
    // The full list of recorded calls, those made by the page included. It stays empty when
    // `action` is null, because that half of the test is skipped.
    QStringList actionCalls;
};

// Null when the scene has no such sheet, so call destructiveSheetOpened first.
QObject* destructiveSheetFrame(RenderedScene& scene, const char* name) {
    return scene.root()->findChild<QObject*>(QString::fromLatin1(name));
}

// The sheet frame finishes opening (its transition) before keys reach it.
::testing::AssertionResult destructiveSheetOpened(RenderedScene& scene, const char* name) {
    // Returns a result instead of asserting here, so that ASSERT_TRUE at the call stops the test
    // itself and prints which sheet was missing or stayed closed.
    QObject* sheet = destructiveSheetFrame(scene, name);
    if (!sheet) return ::testing::AssertionFailure() << "no sheet " << name;
    if (!QTest::qWaitFor([sheet] { return sheet->property("opened").toBool(); })) {
        return ::testing::AssertionFailure() << name << " never opened";
    }
    return ::testing::AssertionSuccess();
}

TEST(DestructiveSheetKeys, ReturnWithNothingFocusedIsCancelAndTheFocusedActionButtonTakesIt) {
    const QString load = QStringLiteral("loadInstalledApps");
    // The cancelAppUninstall call that the other uninstall tests filter out is listed here, since
    // these lists are compared unfiltered. Main Return and keypad Enter are different keys in Qt,
    // so the Trash sheet is tried with both.
    const DestructiveSheetCase cases[] = {
        {"uninstall: Return", "module", destructiveSheetUninstall, "uninstallSheet", Qt::Key_Return, false,
         {load, QStringLiteral("cancelAppUninstallReview"), QStringLiteral("cancelAppUninstall")}, false, "uninstallMove",
         {load, QStringLiteral("confirmAppUninstallReview:review-atlas")}},
        {"uninstall: a held Return", "module", destructiveSheetUninstall, "uninstallSheet", Qt::Key_Return, true, {load},
         true, nullptr, {}},
        {"trash: Return", "destructivesheets", destructiveSheetTrash, "trashReviewSheet", Qt::Key_Return, false,
         {QStringLiteral("closeTrashReview")}, false, "trashEmpty", {QStringLiteral("requestTrashEmptying")}},
        {"trash: Enter", "destructivesheets", destructiveSheetTrash, "trashReviewSheet", Qt::Key_Enter, false,
         {QStringLiteral("closeTrashReview")}, false, nullptr, {}},
        {"remote deletion: Return", "destructivesheets", destructiveSheetCloud, "cloudDeletionConfirmation",
         Qt::Key_Return, false, {QStringLiteral("cancelConfirmation")}, false, "confirmDelete",
         {QStringLiteral("performDeletion")}},
        {"remote deletion: Return while deleting", "destructivesheets", destructiveSheetCloudDeleting,
         "cloudDeletionConfirmation", Qt::Key_Return, false, {}, true, nullptr, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // Inside a block of its own, so this scene and its window are gone before the second
            // scene opens and asks for the keys.
            RenderedScene scene(QString::fromLatin1(c.scene), QStringLiteral("light"), c.properties());
            ASSERT_TRUE(scene.loaded()) << scene.errors().toStdString();
            scene.grab(false);
            ASSERT_TRUE(destructiveSheetOpened(scene, c.sheet));
            uninstallSheetActivate(scene);
            if (c.held) {
                // The last argument marks the press as an auto-repeat, which QTest::keyClick has
                // no way to say. The event goes straight to the window and is handled before the
                // call returns.
                QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier, QString(), true);
                QCoreApplication::sendEvent(scene.window(), &press);
            } else {
                QTest::keyClick(scene.window(), c.key);
            }
            scene.grab(false);
            EXPECT_EQ(ui::testing::joined(moduleCalls(scene)), ui::testing::joined(c.keyCalls));
            // Checked as well as the calls, because a sheet could close without telling the view
            // model, or tell it and stay open.
            EXPECT_EQ(destructiveSheetFrame(scene, c.sheet)->property("visible").toBool(), c.staysOpen);
        }
        // Cases whose button is disabled, or already covered by another case, end here.
        if (!c.action) continue;
        // A fresh scene: in the cases that get this far the key has closed the first sheet, and
        // its recorder already holds that cancel.
        RenderedScene scene(QString::fromLatin1(c.scene), QStringLiteral("light"), c.properties());
        ASSERT_TRUE(scene.loaded()) << scene.errors().toStdString();
        scene.grab(false);
        ASSERT_TRUE(destructiveSheetOpened(scene, c.sheet));
        QQuickItem* action = moduleFind(scene.window()->contentItem(), QString::fromLatin1(c.action));
        ASSERT_NE(action, nullptr);
        ASSERT_TRUE(ui::testing::pressWithKey(scene.window(), action, Qt::Key_Return));
        scene.grab(false);
        EXPECT_EQ(ui::testing::joined(moduleCalls(scene)), ui::testing::joined(c.actionCalls));
    }
}

TEST(ModuleScreenControls, TheApplicationsGridKeepsItsScrollWhenTilesArePublishedAgain) {
    auto state = appsInventoryMeasured();
    // Forty copies of Brio, which with the six original applications make 46 tiles, enough for the
    // grid to scroll. Names and paths are numbered because a path identifies its tile.
    for (int i = 0; i < 40; ++i) {
        auto app = state.apps[2];
        app.name = "Tool " + std::to_string(i);
        app.path = "/Applications/Tool " + std::to_string(i) + ".app";
        state.apps.push_back(app);
        state.enrichedApps.insert(app.path);
    }
    RenderedScene scene(QStringLiteral("module"), QStringLiteral("light"), moduleProperties(state));
    ASSERT_TRUE(scene.loaded()) << scene.errors().toStdString();
    scene.grab(false);
    QQuickItem* grid = moduleFind(scene.root(), QStringLiteral("appInventoryGrid"));
    ASSERT_NE(grid, nullptr);
    grid->setProperty("contentY", 200.0);
    scene.grab(false);
    // A measurement arrives: the tiles are published again.
    state.enrichedApps.erase(state.apps[3].path);
    // One application, cobalt, is now unmeasured, so the published tiles really differ from those
    // on screen. Only the inventory is replaced; the rest of the page stays as it was.
    scene.root()->setProperty("inventory", moduleProperties(state).value(QStringLiteral("inventory")));
    QCoreApplication::processEvents();
    scene.grab(false);
    // An exact comparison is right here: the offset was set directly and nothing may have touched
    // it since.
    EXPECT_EQ(grid->property("contentY").toDouble(), 200.0);
}

TEST(AppIconImageProvider, DecodesAtTheAskedSizeAndRefusesWhatItMayNotRead) {
    const AppIconSource icon{"/", moduleAppIconFile()};
    const QString id = appIconAddress(icon).mid(QStringLiteral("image://appicon/").size());
    const QImage small = AppIconImageProvider::decode(id, QSize(42, 42));
    EXPECT_EQ(small.size(), QSize(42, 42));
    // An invalid size asks for no scaling, so the image comes back at its own 96 by 96.
    EXPECT_EQ(AppIconImageProvider::decode(id, QSize()).size(), QSize(96, 96));
    // Not an image, or not allowed: a null image, so the symbol shows.
    corvane::testing::TempDir folder;
    // The name ends in .png but the content is plain text, so the refusal must come from reading
    // the file and not from its extension.
    const auto text = folder.write("icon.png", "not an image");
    EXPECT_TRUE(AppIconImageProvider::decode(appIconAddress({"/", text.string()}).mid(16), QSize(42, 42)).isNull());
    // The link leads to the same icon that was decoded above, so the null image below can only be
    // due to the link.
    std::filesystem::create_symlink(icon.path, folder.path() / "linked.png");
    EXPECT_TRUE(AppIconImageProvider::decode(appIconAddress({"/", (folder.path() / "linked.png").string()}).mid(16),
                                             QSize(42, 42))
                    .isNull());
}

// A gzip file of `data` (the compressed SVG form): zlib's deflate stream in gzip's frame.
QByteArray moduleGzip(const QByteArray& data) {
    // The cuts below follow from this layout: 4 + 2 bytes go from the front and 4 from the end, 10
    // in all. A result of 110 bytes leaves the 100 bytes of deflate data that start at offset 6.
    const QByteArray zlib = qCompress(data, 9); // 4 bytes of length, 2 of header, deflate, 4 of Adler-32
    const QByteArray deflate = zlib.mid(6, zlib.size() - 10);
    // The CRC-32 that a gzip trailer needs, worked out bit by bit. zlib's stream carries an
    // Adler-32 instead, which gzip doesn't accept.
    quint32 crc = 0xffffffffu;
    for (const char byte : data) {
        // The cast to unsigned matters: where char is signed, a byte above 127 would be
        // sign-extended and upset the upper 24 bits.
        crc ^= static_cast<quint8>(byte);
        // The subtraction makes a mask without a branch: a low bit of 1 gives 0xffffffff and lets
        // the polynomial through, a low bit of 0 gives 0 and leaves just the shift.
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    crc ^= 0xffffffffu;
    // The length is given because the header contains zero bytes; without it the text would end at
    // the first one.
    QByteArray out("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10);
    out += deflate;
    // The trailer is the checksum and then the uncompressed length, each with its lowest byte
    // first: 0x12345678 is written as 78 56 34 12.
    for (const quint32 value : {crc, static_cast<quint32>(data.size())}) {
        for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((value >> shift) & 0xff);
    }
    return out;
}

TEST(AppIconImageProvider, DecodesTheDesktopsFormatsFittedToTheTile) {
    // The icon formats desktop entries name: a 16-bit PNG (as ImageMagick's), an indexed 32-pixel
    // XPM pixmap, an SVG drawing and the same drawing compressed. Each comes out at the tile's size
    // in 8-bit premultiplied colour with its own colour in the middle.
    corvane::testing::TempDir folder;
    // The same colour as the fill "#c81e28" in the drawing below, so one expectation serves all
    // four files.
    const QColor red(0xc8, 0x1e, 0x28);
    QImage deep(48, 48, QImage::Format_RGBA64);
    deep.fill(red);
    const auto png = folder.path() / "deep.png";
    ASSERT_TRUE(deep.save(QString::fromStdString(png.string()), "PNG"));
    // Checks the sample itself: had the file been written with 8 bits a channel, the case would
    // pass without trying a deep PNG at all.
    ASSERT_EQ(QImage(QString::fromStdString(png.string())).format(), QImage::Format_RGBA64);
    QImage small(32, 32, QImage::Format_RGB32);
    small.fill(red);
    const auto xpm = folder.path() / "small.xpm";
    ASSERT_TRUE(small.save(QString::fromStdString(xpm.string()), "XPM"));
    const QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"24\" height=\"24\" viewBox=\"0 0 24 24\">"
                           "<rect width=\"24\" height=\"24\" fill=\"#c81e28\"/></svg>";
    const auto plain = folder.write("drawing.svg", svg.toStdString());
    // The compressed bytes contain zeros. Both QByteArray and std::string carry their length, so
    // nothing is cut short on the way to the file.
    const auto compressed = folder.write("drawing.svgz", moduleGzip(svg).toStdString());
    for (const auto& file : {png, xpm, plain, compressed}) {
        SCOPED_TRACE(file.filename().string());
        const QString id = appIconAddress({"/", file.string()}).mid(QStringLiteral("image://appicon/").size());
        // 84 is larger than each of the sources (48, 32 and 24), so every format has to be scaled
        // up to reach the asked size.
        const QImage image = AppIconImageProvider::decode(id, QSize(84, 84));
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), QSize(84, 84));
        // The sources load in different formats; the provider has to bring them all to this one.
        EXPECT_EQ(image.format(), QImage::Format_ARGB32_Premultiplied);
        const QColor middle = image.pixelColor(42, 42);
        // Scaling and colour conversion may round, so each channel may be off by 2: for the red
        // value 200, anything from 198 to 202 passes. The middle is read to stay clear of edges
        // that scaling may soften.
        EXPECT_NEAR(middle.red(), red.red(), 2);
        EXPECT_NEAR(middle.green(), red.green(), 2);
        EXPECT_NEAR(middle.blue(), red.blue(), 2);
        EXPECT_EQ(middle.alpha(), 255);
    }
}

} // namespace
} // namespace corvane::app
