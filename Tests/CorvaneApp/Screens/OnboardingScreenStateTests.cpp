// The first-run tour inside the app's window: its steps in both appearances and both editions,
// the checklist states, Reduce Transparency, the walk with the buttons and Return, and the endings
// (the root view switches at once, except while the snapshot variable holds the tour up).

#include <algorithm>

#include <QtCore/QJsonObject>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "CorvaneCore/Foundation/DistributionPolicy.hpp"
#include "CorvaneCore/Foundation/StoreFile.hpp"
#include "CorvaneCore/Foundation/UserDefaultsStore.hpp"
#include "CorvaneUI/Qt/Theme.hpp"
#include "KeyboardDriving.hpp"
#include "ScreenStage.hpp"

namespace corvane::app::testing {
namespace {

using Id = PermissionRequirementID;
using Status = PermissionReadinessStatus;
using Severity = PermissionReadinessSeverity;

// Runs the onboarding screen inside a ScreenStage and checks it from three sides: captured
// fixtures, properties of named items, and the model and preferences behind the window. Stages are
// built from tourOptions, which picks the starting step through the environment, marks the tour as
// not yet completed and supplies a fixed checklist made of these items. Input goes in as mouse and
// key events, and the stage has to settle before its items are read again. The theme is one shared
// instance, so the test fixture puts its settings back after each test, and tests that switch the
// appearance inside a loop return it to light themselves.
PermissionChecklistItem tourScreenItem(Id id, const char* title, Status status, Severity severity,
                                       PermissionRepairAction repair) {
    PermissionChecklistItem item;
    item.id = id;
    item.title = title;
    item.status = status;
    item.severity = severity;
    item.message = std::string(title) + " is checked before each scan.";
    item.recovery = "Grant it, then refresh the checks.";
    item.repairAction = repair;
    return item;
}

// The checklist the tour is shown with: two ready, one recommended needing action and three not
// required; `helperUnavailable` makes the required helper unavailable instead.
class TourScreenPermissions final : public PermissionReadinessEvaluating {
public:
    explicit TourScreenPermissions(bool helperUnavailable) : helperUnavailable_(helperUnavailable) {}
    // The settings, context and app state are ignored, so the same six items come back however
    // often the checklist is evaluated. Notifications therefore still needs action after a repair
    // has run, which keeps the captured pages repeatable.
    PermissionReadinessReport evaluate(const CorvaneSettings&, const ScanContext&, const PermissionAppState&) const override {
        PermissionReadinessReport report;
        report.items = {
            tourScreenItem(Id::fullDiskAccess, "Full Disk Access", Status::ready, Severity::required,
                           PermissionRepairAction::openFullDiskAccessSettings),
            tourScreenItem(Id::notifications, "Notifications", Status::needsAction, Severity::recommended,
                           PermissionRepairAction::requestNotifications),
            tourScreenItem(Id::menuBarLoginItem, "Menu-bar monitor", Status::ready, Severity::recommended,
                           PermissionRepairAction::enableMenuBarLoginItem),
            tourScreenItem(Id::privilegedHelper, "Privileged helper",
                           helperUnavailable_ ? Status::unavailable : Status::notRequired, Severity::required,
                           PermissionRepairAction::installPrivilegedHelper),
            tourScreenItem(Id::realtimeMalwareMonitor, "Real-time malware monitor", Status::notRequired,
                           Severity::optional, PermissionRepairAction::none),
            tourScreenItem(Id::cloudProviderRoots, "Cloud provider roots", Status::notRequired, Severity::optional,
                           PermissionRepairAction::none),
        };
        return report;
    }

private:
    bool helperUnavailable_;
};

// The environment is taken by value, so a caller can add variables of its own, such as the one
// that holds the tour up, without its map being changed here.
ScreenStageOptions tourOptions(const char* step, bool helperUnavailable = false,
                               std::map<std::string, std::string> environment = {}) {
    // Written after the caller's entries are in place, so the step argument wins over a step the
    // map may already carry. It must also come before the map is moved into the options.
    environment["CORVANE_ONBOARDING_STEP"] = step;
    ScreenStageOptions options;
    options.environment = std::move(environment);
    options.hasCompletedOnboarding = false;
    options.permissions = std::make_shared<TourScreenPermissions>(helperUnavailable);
    return options;
}

// Keeps one string per entry, in order and with duplicates, because a later test counts how often
// a message appears. An entry without a text gives an empty string.
QStringList tourTexts(const QJsonArray& texts) {
    QStringList list;
    for (const auto& entry : texts) list.append(entry.toObject().value(QStringLiteral("text")).toString());
    return list;
}

void tourClick(ScreenStage& stage, const QString& objectName) {
    QQuickItem* item = stage.visibleItemWhere([&](QQuickItem* candidate) { return candidate->objectName() == objectName; });
    // A fatal assertion leaves only this helper. The failure is recorded and no click is sent, but
    // the calling test runs on.
    ASSERT_NE(item, nullptr) << objectName.toStdString();
    // The click needs window coordinates, so the item's own centre is mapped to the scene: an item
    // 120 by 28 placed at (700, 40) is clicked at (760, 54).
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(stage.window(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    // Lets the click take effect, so callers can read the new step or module straight away.
    stage.settle();
}

// Gives an empty string once the tour is gone, so a comparison with a step name fails as an
// ordinary expectation and does not dereference null.
QString tourStep(ScreenStage& stage) {
    QQuickItem* screen = stage.item(QStringLiteral("onboarding"));
    return screen ? screen->property("step").toString() : QString();
}

// The found pointer turns into the result, so an item that is absent and one that is present but
// hidden both count as not shown.
bool tourShows(ScreenStage& stage, const QString& objectName) {
    return stage.visibleItemWhere([&](QQuickItem* candidate) { return candidate->objectName() == objectName; });
}

struct OnboardingScreenStateTest : ::testing::Test {
    // Steps change at once, so each capture shows one page.
    void SetUp() override {
        // Both values are read before they are overridden, since TearDown has nothing else to
        // restore them from.
        reduceMotion = ui::Theme::instance()->reduceMotion();
        reduceTransparency = ui::Theme::instance()->reduceTransparency();
        ui::Theme::instance()->setReduceMotion(true);
        ui::Theme::instance()->setReduceTransparency(false);
    }
    void TearDown() override {
        // The appearance is not saved like the other two settings but set to light. This also
        // covers a test that a fatal assertion ended while it was still in dark.
        ui::Theme::instance()->setAppearance(QStringLiteral("light"));
        ui::Theme::instance()->setReduceMotion(reduceMotion);
        ui::Theme::instance()->setReduceTransparency(reduceTransparency);
    }
    bool reduceMotion = false;
    bool reduceTransparency = false;
};

// Produces seven captures from four stages: two appearances for each case except the unavailable
// helper, which is captured in light only.
TEST_F(OnboardingScreenStateTest, EachStepMatchesItsFixture) {
    const struct {
        const char* name;
        const char* step;
        bool helperUnavailable;
        bool repair;
        std::vector<const char*> appearances;
    } cases[] = {
        {"onboarding-welcome", "welcome", false, false, {"light", "dark"}},
        {"onboarding-permissions", "permissions", false, true, {"light", "dark"}},
        {"onboarding-permissions-unavailable", "permissions", true, false, {"light"}},
        {"onboarding-ready", "ready", false, false, {"light", "dark"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScreenStage stage(tourOptions(c.step, c.helperUnavailable));
        ASSERT_TRUE(stage.loaded());
        EXPECT_EQ(tourStep(stage), c.step);
        // Set explicitly, so the captures do not depend on the depth a new stage starts with.
        stage.model().setVellScanDepth(QStringLiteral("balanced"));
        // Runs the notifications repair first, so that its message is part of the captured page.
        // The assertion stops the test before a page without the message is compared with the
        // fixture.
        if (c.repair) {
            stage.model().repairPermission(QStringLiteral("notifications"));
            stage.settle();
            ASSERT_FALSE(stage.model().permissionRepairMessage().empty());
        }
        // The same stage is captured again after each switch, so the second picture also shows
        // that the open page follows a change of appearance.
        for (const char* appearance : c.appearances) {
            ui::Theme::instance()->setAppearance(QString::fromUtf8(appearance));
            // The case and the appearance form the fixture's name: "onboarding-welcome" with
            // "dark" gives "onboarding-welcome-dark".
            const QString name = QString::fromUtf8(c.name) + "-" + appearance;
            expectFixture(name, stage.capture(name));
        }
        // The next case builds a new stage, which should load in light like the first one did.
        ui::Theme::instance()->setAppearance(QStringLiteral("light"));
    }
}

TEST_F(OnboardingScreenStateTest, TheStoreEditionMatchesItsFixtures) {
    // Declared outside the loop, so the channel is in force before the first stage is built and
    // until after the last one is destroyed.
    const ScopedDistributionChannel store(std::string("mac-app-store-free"));
    for (const char* step : {"welcome", "permissions", "ready"}) {
        auto options = tourOptions(step);
        options.permissions = nullptr; // the store edition's checklist here: nothing to grant
        ScreenStage stage(options);
        ASSERT_TRUE(stage.loaded());
        const QString name = QStringLiteral("onboarding-store-") + step + "-light";
        const auto captured = stage.capture(name);
        expectFixture(name, captured);
        const auto texts = tourTexts(captured);
        // Only this step has a checklist. With nothing to grant, its progress must read 100, not
        // 0, and the page must say so in words.
        if (QString::fromUtf8(step) == "permissions") {
            EXPECT_TRUE(texts.contains("No permissions required"));
            EXPECT_EQ(stage.item(QStringLiteral("onboardingPermissionProgress"))->property("value").toDouble(), 100);
        }
    }
}

TEST_F(OnboardingScreenStateTest, ReduceTransparencyTakesOnlyTheAuraAway) {
    // Set before the stage exists, so the screen loads with the setting already on. Turning it off
    // further down covers the change while the screen is open.
    ui::Theme::instance()->setReduceTransparency(true);
    ScreenStage stage(tourOptions("welcome"));
    ASSERT_TRUE(stage.loaded());
    expectFixture(QStringLiteral("onboarding-welcome-reduced-transparency-light"),
                  stage.capture(QStringLiteral("onboarding-welcome-reduced-transparency-light")));
    EXPECT_FALSE(stage.item(QStringLiteral("onboardingAura"))->isVisible());
    EXPECT_TRUE(stage.item(QStringLiteral("onboardingEmblem"))->isVisible());
    // The stage stays open here: the aura has to come back by following the theme, not by being
    // loaded again.
    ui::Theme::instance()->setReduceTransparency(false);
    stage.settle();
    EXPECT_TRUE(stage.item(QStringLiteral("onboardingAura"))->isVisible());
}

TEST_F(OnboardingScreenStateTest, ButtonsAndReturnWalkTheSteps) {
    ScreenStage stage(tourOptions("Ready")); // not a raw value: welcome
    ASSERT_TRUE(stage.loaded());
    EXPECT_EQ(tourStep(stage), "welcome");
    // The first step has nothing to go back to, and the dashboard shortcut is expected on the last
    // step only.
    EXPECT_FALSE(tourShows(stage, QStringLiteral("onboardingBack")));
    EXPECT_FALSE(tourShows(stage, QStringLiteral("onboardingOpenDashboard")));

    tourClick(stage, QStringLiteral("onboardingPrimary"));
    EXPECT_EQ(tourStep(stage), "permissions");
    tourClick(stage, QStringLiteral("onboardingBack"));
    EXPECT_EQ(tourStep(stage), "welcome");

    // Return presses the primary button, also past a checklist that needs action.
    QTest::keyClick(stage.window(), Qt::Key_Return);
    stage.settle();
    EXPECT_EQ(tourStep(stage), "permissions");
    QTest::keyClick(stage.window(), Qt::Key_Return);
    stage.settle();
    EXPECT_EQ(tourStep(stage), "ready");
    EXPECT_TRUE(tourShows(stage, QStringLiteral("onboardingBack")));
    EXPECT_TRUE(tourShows(stage, QStringLiteral("onboardingOpenDashboard")));
    // Reaching the last step is not an ending. The flag stays unset until one of the ending
    // buttons is used.
    EXPECT_FALSE(stage.preferences().hasCompletedOnboarding());
    // Only the current page is shown.
    EXPECT_FALSE(tourShows(stage, QStringLiteral("onboardingPage_welcome")));
    EXPECT_TRUE(tourShows(stage, QStringLiteral("onboardingPage_ready")));
}

// A button the keyboard focused (its ring shows) takes Return, Enter and Space itself; the step's
// primary action answers those keys only while no button shows focus.
TEST_F(OnboardingScreenStateTest, AFocusedButtonTakesReturnEnterAndSpaceBeforeTheStepsPrimaryAction) {
    // Each key gets new stages, because a press moves the tour or leaves a repair message that
    // would spoil the next key's check.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
        SCOPED_TRACE(QTest::toString(key));
        {
            ScreenStage stage(tourOptions("ready"));
            ASSERT_TRUE(stage.loaded());
            EXPECT_TRUE(ui::testing::pressWithKey(stage.window(), stage.item(QStringLiteral("onboardingBack")), key));
            stage.settle();
            // From the ready step the two outcomes are easy to tell apart: Back leads to
            // permissions, while the primary action would start a scan and set the completed flag.
            // The two checks below rule that out.
            EXPECT_EQ(tourStep(stage), "permissions") << "Back goes back; the first scan does not start";
            EXPECT_FALSE(stage.model().isScanning());
            EXPECT_FALSE(stage.preferences().hasCompletedOnboarding());
        }
        {
            ScreenStage stage(tourOptions("permissions"));
            ASSERT_TRUE(stage.loaded());
            // The message has to be empty beforehand, or finding one after the key press would not
            // prove that the press ran the repair.
            ASSERT_TRUE(stage.model().permissionRepairMessage().empty());
            EXPECT_TRUE(ui::testing::pressWithKey(stage.window(), stage.item(QStringLiteral("onboardingRepair_notifications")), key));
            stage.settle();
            EXPECT_EQ(tourStep(stage), "permissions") << "the repair runs; the step stays";
            EXPECT_FALSE(stage.model().permissionRepairMessage().empty());
        }
    }
    // A focus that shows no ring (left by a click) leaves Return to the step: it goes on.
    ScreenStage stage(tourOptions("permissions"));
    ASSERT_TRUE(stage.loaded());
    // The click runs the repair and leaves the step alone, so the move to ready can only come from
    // the Return that follows.
    tourClick(stage, QStringLiteral("onboardingRepair_notifications"));
    QTest::keyClick(stage.window(), Qt::Key_Return);
    stage.settle();
    EXPECT_EQ(tourStep(stage), "ready");
}

TEST_F(OnboardingScreenStateTest, EndingsSwitchToTheWorkspaceUnlessHeldForSnapshots) {
    const struct {
        const char* button;
        CorvaneModule module;
        bool scans;
    } cases[] = {
        {"onboardingPrimary", CorvaneModule::vellScan, true},
        {"onboardingOpenDashboard", CorvaneModule::dashboard, false},
        {"onboardingEditInSettings", CorvaneModule::settings, false},
        {"onboardingSkip", CorvaneModule::files, false},
    };
    // Runs each of the four endings twice, free and held. Held changes only which root view is
    // present; the flag, the module and the scan are expected to be the same.
    for (const bool held : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.button) + (held ? " held" : ""));
            std::map<std::string, std::string> environment;
            if (held) environment["CORVANE_SNAPSHOT_ONBOARDING"] = "1";
            ScreenStage stage(tourOptions("ready", false, environment));
            ASSERT_TRUE(stage.loaded());
            // Starts from a module that the first three buttons do not lead to, so their switch is
            // visible. Skip expects files as well, meaning that it leaves the selection as it was.
            stage.model().setSelectedModule(CorvaneModule::files);
            tourClick(stage, QString::fromUtf8(c.button));
            EXPECT_TRUE(stage.preferences().hasCompletedOnboarding());
            // Reads the flag through a second store opened on the same file, so it must have been
            // written out and not just be held by the stage's preferences.
            EXPECT_EQ(UserDefaultsStore(stage.defaultsFile()).boolean(UserDefaultsStore::hasCompletedOnboardingKey), true);
            EXPECT_EQ(stage.model().selectedModule(), c.module);
            // Together these two lines demand exactly one root view: the tour while held, the
            // workspace otherwise.
            EXPECT_EQ(stage.item(QStringLiteral("onboarding")) != nullptr, held);
            EXPECT_EQ(stage.item(QStringLiteral("workspace")) != nullptr, !held);
            if (c.scans) {
                // A quick scan may already have ended by now, so a finished report counts as proof
                // of the start just as a running scan does.
                EXPECT_TRUE(stage.model().isScanning() || stage.model().report().has_value());
                stage.runScan(); // lets the started scan end before the stage goes
            } else {
                EXPECT_FALSE(stage.model().isScanning());
                EXPECT_FALSE(stage.model().report().has_value());
            }
        }
    }
}

// Scrolls the settings page so the item shows.
void tourScrollSettingsTo(ScreenStage& stage, const QString& objectName) {
    QQuickItem* item = stage.item(objectName);
    QQuickItem* scroller = stage.item(QStringLiteral("screenScroller"));
    ASSERT_TRUE(item && scroller) << objectName.toStdString();
    const auto* content = scroller->property("contentItem").value<QQuickItem*>();
    // The largest valid scroll offset. It is held at zero when the content is shorter than the
    // page, which also keeps the clamp's upper bound from falling below its lower one.
    const double bottom = std::max(0.0, scroller->property("contentHeight").toDouble() - scroller->height());
    // Aims to leave 200 points above the item. With 1500 points of content in a page 600 high the
    // limit is 900: an item at 900 scrolls to 700, and one at 120 would give -80 and stays at 0.
    scroller->setProperty("contentY", std::clamp(item->mapToItem(content, QPointF(0, 0)).y() - 200, 0.0, bottom));
    stage.settle();
}

TEST_F(OnboardingScreenStateTest, TheTourEndsAndReopensWhenItsFlagCannotBeWritten) {
    ScreenStage stage(tourOptions("ready"));
    ASSERT_TRUE(stage.loaded());
    // Installed once the stage has loaded, so only later writes are refused. Only the defaults
    // file is hit, and as the exception comes before the rename, the new flag never replaces the
    // stored one.
    StoreFile::testing::ScopedBeforeRenameHook refuse([](const std::filesystem::path&, const std::filesystem::path& target) {
        if (target.filename() == "defaults.json") throw CorvaneError("The disk is full.");
    });
    // "Run first scan" ends the tour before the scan shows behind it.
    tourClick(stage, QStringLiteral("onboardingPrimary"));
    EXPECT_EQ(stage.item(QStringLiteral("onboarding")), nullptr);
    EXPECT_NE(stage.item(QStringLiteral("workspace")), nullptr);
    EXPECT_EQ(stage.model().selectedModule(), CorvaneModule::vellScan);
    // Lets the scan that the button started finish before the test moves on to the settings.
    stage.runScan();

    // The settings save row says why, once, in both appearances.
    const QString failure = QStringLiteral("The welcome tour's state could not be saved: The disk is full.");
    stage.model().setSelectedModule(CorvaneModule::settings);
    // The settings page has to be in place before the helper looks up its items.
    stage.settle();
    tourScrollSettingsTo(stage, QStringLiteral("settingsSaveMessage"));
    QQuickItem* message = stage.item(QStringLiteral("settingsSaveMessage"));
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->property("text").toString(), failure);
    for (const QString& appearance : {QStringLiteral("light"), QStringLiteral("dark")}) {
        ui::Theme::instance()->setAppearance(appearance);
        const auto texts = tourTexts(stage.capture(QStringLiteral("settings-tour-flag-unwritten-") + appearance));
        // Counts whole strings equal to the message, so a second copy elsewhere on the page fails
        // the test too.
        EXPECT_EQ(texts.count(failure), 1) << appearance.toStdString();
    }
    ui::Theme::instance()->setAppearance(QStringLiteral("light"));

    // "Show welcome tour" reopens it all the same, and the tour ends again.
    tourScrollSettingsTo(stage, QStringLiteral("showWelcomeTour"));
    tourClick(stage, QStringLiteral("showWelcomeTour"));
    // Writes are still refused here, so this checks that the flag held in memory changes even
    // though it cannot be stored.
    EXPECT_FALSE(stage.preferences().hasCompletedOnboarding());
    EXPECT_NE(stage.item(QStringLiteral("onboarding")), nullptr);
    EXPECT_FALSE(tourShows(stage, QStringLiteral("onboardingError"))) << "the failure is not shown a second time";
    tourClick(stage, QStringLiteral("onboardingSkip"));
    EXPECT_EQ(stage.item(QStringLiteral("onboarding")), nullptr);
}

} // namespace
} // namespace corvane::app::testing
