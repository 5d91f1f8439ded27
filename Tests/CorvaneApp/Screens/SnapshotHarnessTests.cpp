// The snapshot harness over the app's own window, with short waits: files and their texts, log
// lines, the appearance choice put back, scroll targets, and the runs that write nothing.

#include <QtCore/QEventLoop>
#include <QtCore/QTimer>
#include <QtGui/QImage>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>

#include <gtest/gtest.h>

#include <algorithm>

#include "CorvaneApp/Snapshot/SnapshotHarness.hpp"
#include "CorvaneApp/Snapshot/ViewModelSnapshotSubject.hpp"
#include "CorvaneUI/Qt/Theme.hpp"
#include "ScreenStage.hpp"
#include "Support/TempDir.hpp"

namespace corvane::app::testing {
namespace {

// The view model selects; the inventory and module scans are scripted.
class HarnessFakeSubject final : public SnapshotSubject {
public:
    explicit HarnessFakeSubject(CorvaneViewModel& model) : model_(model) {}
    void selectModule(CorvaneModule module) override {
        selections.push_back(module);
        model_.setSelectedModule(module);
    }
    void loadInstalledApps() override { ++loads; }
    bool isScanningAppInventory() const override { return false; }
    bool appInventoryPublished() const override { return inventoryPublished; }
    std::int64_t installedAppCount() const override { return apps; }
    bool appEnrichmentInProgress() const override { return false; }
    std::int64_t enrichedAppCount() const override { return apps; }
    void runModuleScan(CorvaneModule module) override { scans.push_back(module); }
    bool isScanning() const override { return false; }

    std::vector<CorvaneModule> selections;
    std::vector<CorvaneModule> scans;
    int loads = 0;
    std::int64_t apps = 0;
    bool inventoryPublished = true;

private:
    CorvaneViewModel& model_;
};

class HarnessFakeAppearanceStore final : public SnapshotAppearanceStore {
public:
    std::optional<std::string> storedAppearance() const override { return stored; }
    void storeAppearance(const std::string& name) override {
        stored = name;
        history.push_back(name);
    }
    void removeAppearance() override {
        stored.reset();
        history.push_back("(removed)");
    }
    std::optional<std::string> stored;
    std::vector<std::string> history;
};

struct SnapshotHarnessTest : ::testing::Test {
    corvane::testing::TempDir output;
    std::vector<std::string> lines;
    bool quit = false;

    SnapshotHarness::Options options(std::map<std::string, std::string> variables, QQuickWindow* window) {
        variables.emplace("CORVANE_SNAPSHOT_DIR", output.path().string());
        SnapshotHarness::Options result;
        const SnapshotEnvironment environment = [variables](std::string_view name) -> std::optional<std::string> {
            const auto found = variables.find(std::string(name));
            if (found == variables.end()) return std::nullopt;
            return found->second;
        };
        result.configuration = *SnapshotConfiguration::read(environment);
        result.environment = environment;
        result.timing = SnapshotTiming{1, 1, 1, 1, 1, 1, 1, 1200, 480};
        result.window = [window] { return window; };
        result.log = [this](const std::string& line) { lines.push_back(line); };
        result.quit = [this] { quit = true; };
        return result;
    }

    // Runs the harness to its end on the event loop (a guard against a hang, not a timing).
    void run(SnapshotHarness& harness) {
        QEventLoop loop;
        QObject::connect(&harness, &SnapshotHarness::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(120'000, &loop, &QEventLoop::quit);
        harness.start();
        loop.exec();
        ASSERT_TRUE(harness.isFinished());
        EXPECT_TRUE(quit);
    }

    std::vector<std::string> files() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(output.path())) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    void TearDown() override { ui::Theme::instance()->setAppearance(QStringLiteral("light")); }
};

TEST_F(SnapshotHarnessTest, PassesWriteEachScreenWithItsTextsAndPutTheChoiceBack) {
    ScreenStage stage;
    ASSERT_TRUE(stage.loaded());
    HarnessFakeSubject subject(stage.model());
    HarnessFakeAppearanceStore store; // no stored choice before the run
    SnapshotHarness harness(
        options({{"CORVANE_SNAPSHOT_MODULES", "dashboard,apps,storageMap"}, {"CORVANE_SNAPSHOT_WINDOW_WIDTH", " 1280"}},
                stage.window()),
        subject, store);
    run(harness);

    EXPECT_EQ(files(), (std::vector<std::string>{
                           "apps-dark.json", "apps-dark.png", "apps-light.json", "apps-light.png",
                           "apps-pending-dark.json", "apps-pending-dark.png", "apps-pending-light.json",
                           "apps-pending-light.png", "dashboard-dark.json", "dashboard-dark.png",
                           "dashboard-light.json", "dashboard-light.png", "storageMap-dark.json", "storageMap-dark.png",
                           "storageMap-light.json", "storageMap-light.png"}));
    EXPECT_NE(std::find(lines.begin(), lines.end(), "SnapshotHarness wrote dashboard-light.png"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "SnapshotHarness wrote apps-pending-dark.png"), lines.end());
    // An empty inventory that has published ends the wait at once: no waiting line.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const auto& line) { return line.starts_with("SnapshotHarness waiting"); }),
              0);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const auto& line) {
                                return line.starts_with("SnapshotHarness app inventory first paint: 0 apps in ");
                            }),
              2);
    EXPECT_EQ(subject.loads, 2);
    EXPECT_EQ(subject.scans, (std::vector<CorvaneModule>{CorvaneModule::storageMap, CorvaneModule::storageMap}));
    // Each pass stored its name; the missing choice is missing again at the end.
    EXPECT_EQ(store.history, (std::vector<std::string>{"light", "dark", "(removed)"}));
    // A width with a leading space does not parse: the window keeps 1440.
    EXPECT_EQ(QImage(QString::fromStdString((output.path() / "dashboard-light.png").string())).width(), 1440);
    // The dark capture was drawn dark, and the theme is given back after each pass.
    const QImage dark(QString::fromStdString((output.path() / "dashboard-dark.png").string()));
    EXPECT_LT(dark.pixelColor(2, dark.height() - 2).lightness(), 80);
    EXPECT_EQ(ui::Theme::instance()->appearance(), stage.preferences().effectiveAppearance());
}

TEST_F(SnapshotHarnessTest, ScrollPositionsNameTheirFiles) {
    ScreenStage stage;
    ASSERT_TRUE(stage.loaded());
    HarnessFakeSubject subject(stage.model());
    HarnessFakeAppearanceStore store;
    store.stored = "dark";
    SnapshotHarness harness(options({{"CORVANE_SNAPSHOT_MODULES", "files"},
                                     {"CORVANE_SNAPSHOT_APPEARANCES", "light"},
                                     {"CORVANE_SNAPSHOT_SCROLL_Y", "0,600,-40,12.7"}},
                                    stage.window()),
                            subject, store);
    run(harness);
    EXPECT_EQ(files(), (std::vector<std::string>{"files-light.json", "files-light.png", "files-scroll-40-light.json",
                                                 "files-scroll-40-light.png", "files-scroll12-light.json",
                                                 "files-scroll12-light.png", "files-scroll600-light.json",
                                                 "files-scroll600-light.png"}));
    EXPECT_EQ(store.stored, "dark");
}

TEST_F(SnapshotHarnessTest, AForcedAppearanceLeavesTheStoredChoiceAloneButStillDrawsEachPass) {
    ScreenStage stage;
    ASSERT_TRUE(stage.loaded());
    HarnessFakeSubject subject(stage.model());
    HarnessFakeAppearanceStore store;
    store.stored = "light";
    SnapshotHarness harness(options({{"CORVANE_FORCE_APPEARANCE", "light"},
                                     {"CORVANE_SNAPSHOT_MODULES", "dashboard"},
                                     {"CORVANE_SNAPSHOT_APPEARANCES", "dark"}},
                                    stage.window()),
                            subject, store);
    run(harness);
    EXPECT_TRUE(store.history.empty());
    EXPECT_EQ(store.stored, "light");
    const QImage dark(QString::fromStdString((output.path() / "dashboard-dark.png").string()));
    ASSERT_FALSE(dark.isNull());
    EXPECT_LT(dark.pixelColor(2, dark.height() - 2).lightness(), 80);
}

TEST_F(SnapshotHarnessTest, RunsThatWriteNothing) {
    ScreenStage stage;
    ASSERT_TRUE(stage.loaded());
    {
        // Commas only: no pass; the stored choice is put back.
        HarnessFakeSubject subject(stage.model());
        HarnessFakeAppearanceStore store;
        store.stored = "weird";
        SnapshotHarness harness(options({{"CORVANE_SNAPSHOT_APPEARANCES", ",,,"}}, stage.window()), subject, store);
        run(harness);
        EXPECT_TRUE(files().empty());
        EXPECT_TRUE(subject.selections.empty());
        EXPECT_EQ(store.history, std::vector<std::string>{"weird"});
    }
    {
        // An onboarding step that would leave the folder captures nothing and says so.
        quit = false;
        lines.clear();
        HarnessFakeSubject subject(stage.model());
        HarnessFakeAppearanceStore store;
        SnapshotHarness harness(options({{"CORVANE_SNAPSHOT_ONBOARDING", "1"},
                                         {"CORVANE_ONBOARDING_STEP", "../x"},
                                         {"CORVANE_SNAPSHOT_APPEARANCES", "system"}},
                                        stage.window()),
                                subject, store);
        run(harness);
        EXPECT_TRUE(files().empty());
        EXPECT_TRUE(subject.selections.empty());
        EXPECT_EQ(lines, std::vector<std::string>{"SnapshotHarness failed to render onboarding-../x-system.png"});
        EXPECT_EQ(harness.failures(), 1);
        EXPECT_EQ(store.history, (std::vector<std::string>{"system", "(removed)"}));
    }
    {
        // No window: one line, nothing touched.
        quit = false;
        lines.clear();
        HarnessFakeSubject subject(stage.model());
        HarnessFakeAppearanceStore store;
        store.stored = "light";
        SnapshotHarness harness(options({}, nullptr), subject, store);
        run(harness);
        EXPECT_EQ(lines, std::vector<std::string>{"SnapshotHarness found no visible window"});
        EXPECT_EQ(harness.failures(), 1);
        EXPECT_TRUE(store.history.empty());
    }
}

TEST_F(SnapshotHarnessTest, AnInventoryThatNeverPublishesWaitsItsMaximumThenCapturesWhatIsShown) {
    ScreenStage stage;
    ASSERT_TRUE(stage.loaded());
    HarnessFakeSubject subject(stage.model());
    subject.inventoryPublished = false;
    subject.apps = 0;
    HarnessFakeAppearanceStore store;
    auto settings = options({{"CORVANE_SNAPSHOT_MODULES", "apps"}, {"CORVANE_SNAPSHOT_APPEARANCES", "light"}}, stage.window());
    settings.timing.inventoryPauses = 81; // waiting lines before pauses 0, 40 and 80
    SnapshotHarness harness(std::move(settings), subject, store);
    run(harness);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "SnapshotHarness waiting for app inventory (0 apps)"), 3);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "SnapshotHarness wrote apps-pending-light.png"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "SnapshotHarness wrote apps-light.png"), lines.end());
}

TEST_F(SnapshotHarnessTest, TheViewModelsEmptyInventoryCountsAsPublishedOnceItsLoadEnds) {
    ScreenStage stage;
    ASSERT_TRUE(stage.loaded());
    ViewModelSnapshotSubject subject(stage.model());
    subject.loadInstalledApps();
    EXPECT_TRUE(subject.isScanningAppInventory());
    EXPECT_FALSE(subject.appInventoryPublished());
    if (subject.isScanningAppInventory()) {
        QEventLoop loop;
        QObject::connect(&stage.model(), &CorvaneViewModel::appsChanged, &loop, [&] {
            if (!subject.isScanningAppInventory()) loop.quit();
        });
        QTimer::singleShot(60'000, &loop, &QEventLoop::quit); // a guard against a hang, not a timing
        loop.exec();
    }
    EXPECT_TRUE(subject.appInventoryPublished());
    EXPECT_EQ(subject.installedAppCount(), 0);
}

TEST_F(SnapshotHarnessTest, TheLargestScrollAreaIsScrolledTheFirstOnTies) {
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQuick
        Item {
            width: 400; height: 400
            Flickable { objectName: "small"; width: 100; height: 100 }
            Item {
                Flickable { objectName: "firstLarge"; width: 200; height: 300 }
            }
            Flickable { objectName: "secondLarge"; width: 300; height: 200 }
        })",
                      QUrl());
    std::unique_ptr<QObject> root(component.create());
    ASSERT_TRUE(root) << component.errorString().toStdString();
    QQuickItem* target = SnapshotHarness::scrollTarget(qobject_cast<QQuickItem*>(root.get()));
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->objectName(), "firstLarge");
    EXPECT_EQ(SnapshotHarness::scrollTarget(nullptr), nullptr);
}

} // namespace
} // namespace corvane::app::testing
