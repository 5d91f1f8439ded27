// The module screen's panels loaded through their slots, in their snapshot states: the swap-write
// monitor with a rising trend and five memory contributors, and at its baseline; the storage map's
// size preview with twelve findings, and empty; each light and dark, written as
// module-<state>-<appearance>.png with its visible texts equal to the fixture of the same name.
// A quit button hands its row's finding back, none while actions execute, and outside text shows
// literally.

#include <QtCore/QDir>
#include <QtCore/QJsonArray>
#include <QtGui/QCursor>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <cstdlib>

#include "CorvaneApp/ModuleScreen/Panels/SiliconHealthPresentationVariant.hpp"
#include "CorvaneApp/ModuleScreen/Panels/SiliconHealthPresenter.hpp"
#include "CorvaneApp/ModuleScreen/Panels/StorageMapPreviewPresentationVariant.hpp"
#include "CorvaneApp/ModuleScreen/Panels/StorageMapPreviewPresenter.hpp"
#include "../ModulePanelFixtures.hpp"
#include "RenderSupport.hpp"
#include "TextFixtures.hpp"

namespace corvane::app {
namespace {

using ui::testing::RenderedScene;

// Renders the two panels in a Qt Quick scene and inspects the resulting item tree. Finding lists
// go through the presenters and their variant converters into a map that names a slot and carries
// the panel's data, and RenderedScene loads the "panels" scene with it. The parameterised suite
// saves pictures on request and compares visible texts, while the control tests count named items
// and click buttons. Each test grabs the scene before it searches the tree, and the search helpers
// skip invisible items, so a hidden item counts as absent.
const FormattingEnvironment panelRenderFormatting{"en_US", "UTC"};

using paneltest::processFinding;
using paneltest::swapFinding;

std::vector<ScanCandidate> panelRenderRising() {
    using B = RemovalBehavior;
    // 6871947673 bytes is about 6.4 GiB an hour, between the 5 and 20 GiB limits, so the rate
    // takes the energy tone; the projection is 24 times that, about 153.6 GiB. By size the rows
    // run ollama, ComfyUI, qemu, Safari, and Xcode is cut as the fifth. Tags in the plan and in
    // one process name check that outside text stays literal.
    return {
        swapFinding({{"swapUsedBytes", "6442450944"},
                         {"writeCycleSignal", "elevated"},
                         {"estimatedSwapWriteBytes", "48318382080"},
                         {"trendSwapWriteBytesPerHour", "6871947673"},
                         {"swapWriteBytesPerHour", "5368709120"},
                         {"trendWindowSeconds", "2700"},
                         {"trendSampleCount", "4"},
                         {"projectedDailySwapWriteBytes", "164926744166"},
                         {"trendSignal", "elevated"},
                         {"sustainedSwapPressure", "false"},
                         {"reductionPlan", "Quit <b>ollama</b> when idle and lower the context window before long runs."},
                         {"trendSummary", "Swap writes rose across the last 4 scans."}}),
        processFinding("Safari", 2'400'000'000, B::revealOnly,
                           {{"physicalMemoryPercent", "7"}, {"recommendedControl", "Close unused tabs."}}),
        processFinding("ollama", 9'100'000'000, B::terminateProcess,
                           {{"physicalMemoryPercent", "28"}, {"localAIWorkload", "true"},
                            {"recommendedControl", "Unload idle models or lower the context length."},
                            {"reductionActionTitle", "Quit Ollama"}}),
        processFinding("qemu-system-aarch64", 4'300'000'000, B::terminateProcess, {{"physicalMemoryPercent", "13"}}),
        processFinding("<i>ComfyUI</i>", 6'000'000'000, B::terminateProcess,
                           {{"physicalMemoryPercent", "18"}, {"localAIWorkload", "true"}}),
        processFinding("Xcode", 1'900'000'000, B::revealOnly, {{"physicalMemoryPercent", "6"}}),
    };
}

std::vector<ScanCandidate> panelRenderBaseline() {
    // The figures are present but zero, and there are no process findings, so the panel shows its
    // baseline words and an empty contributor list.
    return {swapFinding({{"swapUsedBytes", "0"}, {"writeCycleSignal", "normal"}, {"estimatedSwapWriteBytes", "0"},
                             {"trendSwapWriteBytesPerHour", "0"}, {"swapWriteBytesPerHour", "0"},
                             {"trendWindowSeconds", "0"}, {"monitoringWindowSeconds", "0"}, {"trendSampleCount", "0"},
                             {"projectedDailySwapWriteBytes", "0"}, {"trendSignal", "needsMoreSamples"}})};
}

std::vector<ScanCandidate> panelRenderTwelve() {
    // The list is out of order on purpose: .local with 1 MB stands before Games with 1.8 GB. The
    // eighth and last row shown is the name with tags at 2.2 GB, while Games, Projects, .local and
    // Empty fall outside.
    const std::pair<const char*, std::int64_t> items[] = {
        {"Videos", 41'200'000'000},  {".cache", 18'500'000'000},        {"Documents", 12'900'000'000},
        {"Music", 8'300'000'000},    {"backup.iso", 6'000'000'000},     {"Downloads", 3'100'000'000},
        {"Pictures", 2'700'000'000}, {"<b>notes</b>.txt", 2'200'000'000}, {".local", 1'000'000},
        {"Games", 1'800'000'000},    {"Projects", 950'000'000},         {"Empty", 0},
    };
    std::vector<ScanCandidate> nodes;
    for (const auto& [name, bytes] : items) nodes.push_back(paneltest::mapItem(name, bytes));
    return nodes;
}

// slotName selects which block of the module screen is filled, and "silicon" holds the converted
// presentation for it. With executing set, the same findings yield disabled quit buttons.
QVariantMap panelRenderSilicon(std::vector<ScanCandidate> candidates, bool executing = false) {
    return {{QStringLiteral("slotName"), QStringLiteral("siliconHealthBlock")},
            {QStringLiteral("silicon"),
             siliconHealthPresentationVariant(SiliconHealthPresenter::present(
                 {std::move(candidates), executing, "en_US", panelRenderFormatting}))}};
}

QVariantMap panelRenderPreview(std::vector<ScanCandidate> candidates) {
    return {{QStringLiteral("slotName"), QStringLiteral("storageMapBlock")},
            {QStringLiteral("preview"), storageMapPreviewPresentationVariant(StorageMapPreviewPresenter::present(
                                            {CorvaneModule::storageMap, std::move(candidates), "en_US",
                                             panelRenderFormatting}))}};
}

QVariantMap panelRising() { return panelRenderSilicon(panelRenderRising()); }
QVariantMap panelBaseline() { return panelRenderSilicon(panelRenderBaseline()); }
QVariantMap panelTwelve() { return panelRenderPreview(panelRenderTwelve()); }
QVariantMap panelEmpty() { return panelRenderPreview({}); }

// Collects texts depth first, a parent before its children, so the order of the list follows the
// item tree and not the position on screen. In Qt Quick an item below a hidden parent is not
// visible either, so stopping at a hidden item loses no shown text.
void panelRenderTexts(QQuickItem* item, QStringList& texts) {
    if (!item->isVisible()) return;
    // The type is matched by class name because QQuickText is not in Qt's public headers; inherits
    // also accepts types derived from it.
    if (item->inherits("QQuickText")) {
        const QString text = item->property("text").toString();
        if (!text.isEmpty()) texts.append(text);
    }
    for (QQuickItem* child : item->childItems()) panelRenderTexts(child, texts);
}

// Returns the first visible match in tree order. A null result means absent or hidden, which is
// what the checks for a missing button or empty state rely on.
QQuickItem* panelRenderFind(QQuickItem* item, const QString& name) {
    if (!item->isVisible()) return nullptr;
    if (item->objectName() == name) return item;
    for (QQuickItem* child : item->childItems()) {
        if (QQuickItem* found = panelRenderFind(child, name)) return found;
    }
    return nullptr;
}

int panelRenderCount(QQuickItem* item, const QString& name) {
    if (!item->isVisible()) return 0;
    // The count goes on below a match, so nested items with the same name are counted too.
    int count = item->objectName() == name ? 1 : 0;
    for (QQuickItem* child : item->childItems()) count += panelRenderCount(child, name);
    return count;
}

// Moves the pointer to the window's corner so that no control is drawn in its hover state, which
// would make the picture depend on where the pointer happened to be. Both the window's own mouse
// position and the system cursor are moved, and the events are processed before the next grab.
void panelRenderParkPointer(RenderedScene& scene) {
    QTest::mouseMove(scene.window(), QPoint(2, 2));
    QCursor::setPos(scene.window()->mapToGlobal(QPoint(2, 2)));
    QCoreApplication::processEvents();
}

// Reads the calls recorded by the scene's standIn object, one string per call, such as
// "quit:pid-ollama".
QStringList panelRenderCalls(const RenderedScene& scene) {
    return qvariant_cast<QObject*>(scene.root()->property("standIn"))->property("calls").toStringList();
}

struct PanelRenderCase {
    const char* state;
    const char* appearance;
    // A function and not a finished map, so the data is built when the case runs and not while the
    // tests are being registered.
    QVariantMap (*make)();
};

class ModulePanelRender : public ::testing::TestWithParam<PanelRenderCase> {};

TEST_P(ModulePanelRender, MatchesItsFixture) {
    const auto& c = GetParam();
    RenderedScene scene(QStringLiteral("panels"), QString::fromLatin1(c.appearance), c.make());
    ASSERT_TRUE(scene.loaded()) << scene.errors().toStdString();
    // This first picture is discarded; the one that may be saved is taken after the slot is known
    // to be filled and the pointer is parked.
    scene.grab(false);
    ASSERT_NE(panelRenderFind(scene.root(), QStringLiteral("panelSlot")), nullptr) << "the slot stayed empty";
    panelRenderParkPointer(scene);
    const QImage image = scene.grab(false);
    ASSERT_FALSE(image.isNull());
    const QString name = QStringLiteral("module-%1-%2").arg(QLatin1String(c.state), QLatin1String(c.appearance));
    // Pictures are written only when the variable is set and not empty. The pointer is tested
    // before it is read, since getenv returns null for an unset name.
    if (const char* output = std::getenv("CORVANE_RENDER_OUTPUT"); output && *output) {
        QDir().mkpath(QString::fromLocal8Bit(output));
        image.save(QString::fromLocal8Bit(output) + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
    QStringList texts;
    // Starts at the window's content item and not at the scene's root, so visible text anywhere in
    // the window is part of the comparison.
    panelRenderTexts(scene.window()->contentItem(), texts);
    ui::testing::expectTextFixture("CORVANE_MODULE_FIXTURES", "CORVANE_UPDATE_MODULE_FIXTURES", name,
                                   QJsonArray::fromStringList(texts));
}

// Four states in two appearances give eight cases. The state and appearance strings form both the
// test name and the fixture name, so changing one here also means renaming its fixture.
INSTANTIATE_TEST_SUITE_P(States, ModulePanelRender,
                         ::testing::Values(PanelRenderCase{"siliconHealth-rising", "light", panelRising},
                                           PanelRenderCase{"siliconHealth-rising", "dark", panelRising},
                                           PanelRenderCase{"siliconHealth-baseline", "light", panelBaseline},
                                           PanelRenderCase{"siliconHealth-baseline", "dark", panelBaseline},
                                           PanelRenderCase{"storageMap-twelve", "light", panelTwelve},
                                           PanelRenderCase{"storageMap-twelve", "dark", panelTwelve},
                                           PanelRenderCase{"storageMap-empty", "light", panelEmpty},
                                           PanelRenderCase{"storageMap-empty", "dark", panelEmpty}),
                         [](const auto& info) {
                             std::string name = std::string(info.param.state) + "_" + info.param.appearance;
                             for (auto& ch : name) {
                                 // GoogleTest allows only letters, digits and underscores in
                                 // parameter names, so "siliconHealth-rising_light" becomes
                                 // "siliconHealth_rising_light".
                                 if (ch == '-') ch = '_';
                             }
                             return name;
                         });

TEST(ModulePanelControls, QuitHandsItsRowBackUnlessActionsExecute) {
    RenderedScene scene(QStringLiteral("panels"), QStringLiteral("light"), panelRising());
    ASSERT_TRUE(scene.loaded()) << scene.errors().toStdString();
    scene.grab(false);
    // Four rows of five, three dividers; the reveal-only row has no button.
    EXPECT_EQ(panelRenderCount(scene.root(), QStringLiteral("siliconHealthHairline")), 3);
    // Safari does have a row, as the fourth largest, so the missing button comes from its
    // reveal-only behaviour and not from being cut.
    EXPECT_EQ(panelRenderFind(scene.root(), QStringLiteral("siliconHealthQuit_pid-Safari")), nullptr);
    QQuickItem* quit = panelRenderFind(scene.root(), QStringLiteral("siliconHealthQuit_pid-ollama"));
    ASSERT_NE(quit, nullptr);
    QTest::mouseClick(scene.window(), Qt::LeftButton, Qt::NoModifier, scene.centerOf(quit).toPoint());
    // Comparing the whole list shows that one click makes exactly one call, with the id of the
    // clicked row.
    EXPECT_EQ(panelRenderCalls(scene), QStringList{QStringLiteral("quit:pid-ollama")});
    QStringList texts;
    panelRenderTexts(scene.root(), texts);
    EXPECT_TRUE(texts.contains(QStringLiteral("<i>ComfyUI</i>")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Quit <b>ollama</b> when idle and lower the context window before long runs.")));

    RenderedScene busy(QStringLiteral("panels"), QStringLiteral("light"), panelRenderSilicon(panelRenderRising(), true));
    ASSERT_TRUE(busy.loaded()) << busy.errors().toStdString();
    busy.grab(false);
    // While actions execute the button stays in place but is disabled, so it must still be found.
    // The click below lands on its centre and must record no call, which tests the control itself
    // and not just its enabled flag.
    QQuickItem* disabled = panelRenderFind(busy.root(), QStringLiteral("siliconHealthQuit_pid-ollama"));
    ASSERT_NE(disabled, nullptr);
    EXPECT_FALSE(disabled->isEnabled());
    QTest::mouseClick(busy.window(), Qt::LeftButton, Qt::NoModifier, busy.centerOf(disabled).toPoint());
    EXPECT_TRUE(panelRenderCalls(busy).isEmpty());
}

TEST(ModulePanelControls, ThePreviewDrawsEightSegmentsAndRowsWithSevenDividers) {
    RenderedScene scene(QStringLiteral("panels"), QStringLiteral("light"), panelTwelve());
    ASSERT_TRUE(scene.loaded()) << scene.errors().toStdString();
    scene.grab(false);
    // Segments and rows must agree in number, since both show the same eight findings out of
    // twelve.
    EXPECT_EQ(panelRenderCount(scene.root(), QStringLiteral("treemapSegment")), 8);
    EXPECT_EQ(panelRenderCount(scene.root(), QStringLiteral("storageMapPreviewRow")), 8);
    EXPECT_EQ(panelRenderCount(scene.root(), QStringLiteral("storageMapPreviewHairline")), 7);
    EXPECT_EQ(panelRenderFind(scene.root(), QStringLiteral("storageMapPreviewEmpty")), nullptr);
}

} // namespace
} // namespace corvane::app
