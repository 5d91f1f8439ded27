// The settings screen in its snapshot states: a fresh home (light and dark), a checklist item that
// needs action with a repair message, stale and missing database cards with updates off and a
// failed save, real-time protection watching, the login item installed, British English, and the
// store edition. Each state is captured in slices of the 900-point page, written as
// settings-<state>-<appearance>[-scroll<y>].png with its texts beside it, and the texts of all
// slices together must equal the fixture settings-<state>-<appearance>.json
// (CORVANE_UPDATE_SETTINGS_FIXTURES=1 writes the fixtures instead). The controls must reach the
// view model, and reduced motion must still the pulse dots.

#include <QtCore/QDir>
#include <QtGui/QAccessible>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtQuick/QQuickWindow>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "CorvaneApp/Cloud/CloudConnectionsViewModel.hpp"
#include "CorvaneApp/SettingsScreen/SchedulingSettingsModel.hpp"
#include "CorvaneApp/SettingsScreen/SettingsEntryListModel.hpp"
#include "CorvaneApp/SettingsScreen/SettingsPresentationVariant.hpp"
#include "CorvaneCore/Maintenance/MaintenanceExecutor.hpp"
#include "CorvaneApp/SettingsScreen/SettingsPresenter.hpp"
#include "CorvaneUI/Qt/DecorMotion.hpp"
#include "CorvaneUI/Qt/ScreenCapture.hpp"
#include "CorvaneUI/Qt/Theme.hpp"
#include "RenderSupport.hpp"
#include "Support/TempDir.hpp"
#include "TextFixtures.hpp"

namespace corvane::app {
namespace {

using ui::testing::RenderedScene;

PermissionChecklistItem renderItem(PermissionRequirementID id, const std::string& title, PermissionReadinessStatus status,
                                   PermissionReadinessSeverity severity) {
    PermissionChecklistItem item;
    item.id = id;
    item.title = title;
    item.status = status;
    item.severity = severity;
    item.message = title + " status.";
    item.recovery = "Grant " + title + " in Settings.";
    return item;
}

DatabaseStatusCard renderCard(DatabaseStatusKind kind, DatabaseFreshnessStatus status, bool updates) {
    DatabaseStatusCard card;
    card.id = kind;
    const bool rules = kind == DatabaseStatusKind::safetyRules;
    card.title = rules ? "Safety Rules" : "Malware Signatures";
    card.version = rules ? "2027.01.10" : "2027.01.14";
    card.issuedAt = dateFromUnixSeconds(rules ? 1'799'500'000 : 1'799'850'000);
    if (!rules) card.expiresAt = dateFromUnixSeconds(1'810'000'000);
    card.itemCount = rules ? 128 : 5'432;
    card.freshness.status = status;
    card.freshness.message = "Checked against the bundled set.";
    card.automaticUpdatesEnabled = updates;
    if (updates) card.nextAutomaticCheckAt = dateFromUnixSeconds(1'800'086'400);
    return card;
}

SettingsInput renderFreshHome() {
    SettingsInput input;
    input.settings.preferredLocaleIdentifier = "en_US";
    input.policy = CorvaneDistributionPolicy("direct");
    input.formatting = {"en_US", "UTC"};
    input.now = dateFromUnixSeconds(1'800'000'000);
    input.permissionReport.items = {
        renderItem(PermissionRequirementID::fullDiskAccess, "Home folder access", PermissionReadinessStatus::ready,
                   PermissionReadinessSeverity::required),
        renderItem(PermissionRequirementID::notifications, "Notifications", PermissionReadinessStatus::needsAction,
                   PermissionReadinessSeverity::recommended),
        renderItem(PermissionRequirementID::menuBarLoginItem, "Menu-bar login item",
                   PermissionReadinessStatus::notRequired, PermissionReadinessSeverity::optional),
    };
    input.repairActionTitles = {{PermissionRequirementID::notifications, "Allow Notifications"}};
    input.databaseStatusCards = {renderCard(DatabaseStatusKind::safetyRules, DatabaseFreshnessStatus::current, true),
                                 renderCard(DatabaseStatusKind::malwareSignatures, DatabaseFreshnessStatus::current, true)};
    input.realtimeProtection.explanation = "Real-time monitoring is off in Settings.";
    input.menuLoginItem.message = "Menu login item is not installed.";
    return input;
}

SettingsInput renderNeedsAction() {
    auto input = renderFreshHome();
    input.permissionReport.items[0].status = PermissionReadinessStatus::needsAction;
    input.repairActionTitles[PermissionRequirementID::fullDiskAccess] = "Open Settings";
    input.permissionRepairMessage = "Opened Privacy & Security settings.";
    return input;
}

SettingsInput renderStaleCards() {
    auto input = renderFreshHome();
    input.settings.automaticUpdatesEnabled = false;
    input.databaseStatusCards = {renderCard(DatabaseStatusKind::safetyRules, DatabaseFreshnessStatus::stale, false),
                                 renderCard(DatabaseStatusKind::malwareSignatures, DatabaseFreshnessStatus::missing, false)};
    input.settingsSaveMessage = "Settings could not be saved: The disk is full.";
    return input;
}

SettingsInput renderWatching() {
    auto input = renderFreshHome();
    input.settings.malwareRealtimeMonitorEnabled = true;
    input.realtimeProtection.phase = RealtimeProtectionPhase::watching;
    input.realtimeProtection.explanation = "Watching Downloads, Desktop and Documents for new files.";
    return input;
}

SettingsInput renderLoginInstalled() {
    auto input = renderFreshHome();
    input.settings.menuLaunchAtLoginEnabled = true;
    input.menuLoginItem = {true, "com.corvane.menu", "", std::nullopt, true, false, true, "Menu login item is installed."};
    input.settingsSaveMessage = "Settings saved.";
    return input;
}

SettingsInput renderBritish() {
    auto input = renderFreshHome();
    input.settings.preferredLocaleIdentifier = "en_GB";
    return input;
}

SettingsInput renderStore() {
    auto input = renderFreshHome();
    input.policy = CorvaneDistributionPolicy(CorvaneDistributionPolicy::appStoreFreeChannel);
    input.databaseStatusCards.clear();
    return input;
}

// Exclusion lists filled, the essential categories, Dropbox left out (the categories are opened
// by the test).
SettingsInput renderFilters() {
    auto input = renderFreshHome();
    input.settings.enabledScanCategories = essentialScanCategories();
    input.settings.excludedCloudProviders = {CloudProvider::dropbox};
    input.settings.excludedPaths = {"~/Library/Caches/AppToKeep", "/Volumes/Archive",
                                    "~/Projects/" + std::string(30, 'a') + "/very/long/path/" + std::string(60, 'b') +
                                        "/ending/in/build/"};
    input.settings.excludedAppBundleIdentifiers = {"com.example.Editor", "com.Example.Editor", "org.sample.viewer"};
    input.settings.ignoredCandidateKeys = {"largeFile:~/Movies/holiday.mov"};
    input.newIgnoredGroupKey = "duplicate:9f2c";
    return input;
}

// The same on this desktop: its words in the exclusions' placeholder, the cloud summaries and the
// tray monitor's rows; only its own categories, providers and switches.
SettingsInput renderFiltersHere() {
    auto input = renderFilters();
    input.layout = HomeLayoutKind::freedesktop;
    input.settings.excludedPaths.erase("~/Library/Caches/AppToKeep");
    input.settings.excludedPaths.insert("~/.cache/AppToKeep");
    input.permissionReport.items[2].title = "Tray monitor";
    input.menuLoginItem.message = "Menu startup entry is not installed.";
    return input;
}

SettingsInput renderThresholds() {
    auto input = renderFreshHome();
    input.settings.menuLowStorageBytesThreshold = 1'610'612'736; // 1.5 GiB
    input.settings.menuLowExternalDriveBytesThreshold = 0;
    input.settings.menuHeavyRAMPercentThreshold = 99;
    input.settings.enabledMenuMonitors.erase(MenuMonitorKind::network);
    input.settings.menuAlertOnHungApps = false;
    return input;
}

SettingsInput renderSignedIn() {
    auto input = renderFreshHome();
    input.accountSnapshot = AccountRecord{"ACC-1", "ada@example.com"};
    input.accountMessage = "Backend sign-in completed.";
    return input;
}

QVariantMap renderSettings(const SettingsInput& input) {
    return settingsPresentationVariant(SettingsScreenPresenter::present(input));
}

// The scheduled maintenance block: the tasks a machine with every tool offers, in three states.
enum class RenderSchedules { fresh, store, busy };

QVariantMap renderScheduling(RenderSchedules kind) {
    SchedulingSettingsState state;
    for (auto& plan : MaintenanceExecutor::plans([](const std::string&) { return true; })) {
        if (MaintenanceScheduler::isLowRisk(plan)) state.rows.push_back({std::move(plan), std::nullopt, std::nullopt});
        else state.excludedTaskNames.push_back(plan.displayName);
    }
    state.executesInApp = kind != RenderSchedules::store;
    if (kind == RenderSchedules::busy) {
        const Date now = dateFromUnixSeconds(1'800'000'000);
        state.rows[0].schedule = MaintenanceSchedule{MaintenanceTaskKey::flushDNS, MaintenanceScheduleFrequency::daily,
                                                     true, now - std::chrono::hours(72), now - std::chrono::hours(2)};
        state.rows[0].lastRun = MaintenanceScheduleRunRecord{MaintenanceTaskKey::flushDNS,
                                                             MaintenanceScheduleRunOutcome::executed,
                                                             MaintenanceExecutionStatus::completed,
                                                             "Flush DNS cache completed.",
                                                             now - std::chrono::hours(26),
                                                             std::nullopt};
        state.rows[1].schedule = MaintenanceSchedule{MaintenanceTaskKey::memoryPressureReview,
                                                     MaintenanceScheduleFrequency::monthly, false, now, now};
        state.rows[1].lastRun = MaintenanceScheduleRunRecord{MaintenanceTaskKey::memoryPressureReview,
                                                             MaintenanceScheduleRunOutcome::failed,
                                                             MaintenanceExecutionStatus::failed,
                                                             "Review memory pressure failed: the tool stopped.",
                                                             now - std::chrono::hours(5),
                                                             std::nullopt};
        state.rows[2].schedule = MaintenanceSchedule{MaintenanceTaskKey::periodicScripts,
                                                     MaintenanceScheduleFrequency::weekly, true, now,
                                                     now + std::chrono::hours(24 * 7)};
        state.runningTaskKeys = {"periodic"};
        state.dueCount = 1;
        state.runMessage = "Review memory pressure failed: the tool stopped.";
    }
    return schedulingPresentationVariant(
        SchedulingSettingsPresenter::present(state, LocaleFormatters("en_US_POSIX", {"en_US", "UTC"})));
}

QQuickItem* renderScroller(const RenderedScene& scene) {
    return scene.item(QStringLiteral("screenScroller"));
}

void renderSettle(RenderedScene& scene) {
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::processEvents();
        scene.window()->contentItem()->polish();
        QCoreApplication::sendPostedEvents();
    }
}

void renderScrollTo(RenderedScene& scene, double y) {
    QQuickItem* scroller = renderScroller(scene);
    ASSERT_NE(scroller, nullptr);
    scroller->setProperty("contentY", y);
    renderSettle(scene);
}

// The slice positions: every 800 points (so slices overlap), the last one at the page's end.
std::vector<double> renderSlices(const RenderedScene& scene) {
    QQuickItem* scroller = renderScroller(scene);
    const double bottom = std::max(0.0, scroller->property("contentHeight").toDouble() - scroller->height());
    std::vector<double> positions;
    for (double y = 0; y < bottom; y += 800) positions.push_back(y);
    positions.push_back(std::ceil(bottom));
    return positions;
}

QJsonArray renderCaptureSlices(RenderedScene& scene, const QString& name) {
    scene.parkPointer();
    const char* output = std::getenv("CORVANE_RENDER_OUTPUT");
    const QString folder = output && *output ? QString::fromLocal8Bit(output) : QDir::tempPath();
    QDir().mkpath(folder);
    QJsonArray all;
    for (const double y : renderSlices(scene)) {
        renderScrollTo(scene, y);
        const QString file = y == 0 ? name : QStringLiteral("%1-scroll%2").arg(name).arg(static_cast<long long>(y));
        QString error;
        EXPECT_TRUE(ui::writeScreenCapture(scene.window(), QDir(folder).filePath(file + QStringLiteral(".png")), &error))
            << error.toStdString();
        for (const auto& text : ui::visibleTexts(scene.window()->contentItem())) all.append(text);
    }
    renderScrollTo(scene, 0);
    return all;
}

// The cloud block as a model over an empty support folder and no credentials shows it: every
// provider not configured.
QVariantMap renderCloudBlock() {
    const testing::TempDir support;
    CloudConnectionsPresentation presentation;
    presentation.formatting = {"en_US", "UTC"};
    presentation.terms = PlatformTerms(HomeLayoutKind::freedesktop);
    const CloudConnectionsViewModel model({}, {support.path(), std::make_shared<InMemoryTokenStore>()}, nullptr,
                                          presentation);
    return model.block();
}

struct SettingsRenderCase {
    const char* state;
    const char* appearance;
    SettingsInput (*input)();
    RenderSchedules schedules = RenderSchedules::fresh;
    bool openCategories = false;
};

class SettingsRender : public ::testing::TestWithParam<SettingsRenderCase> {};

TEST_P(SettingsRender, MatchesItsFixture) {
    const auto& c = GetParam();
    RenderedScene scene(QStringLiteral("settings"), QString::fromLatin1(c.appearance),
                        {{QStringLiteral("settingsScreen"), renderSettings(c.input())},
                         {QStringLiteral("scheduling"), renderScheduling(c.schedules)},
                         {QStringLiteral("cloudBlock"), renderCloudBlock()}});
    ASSERT_TRUE(scene.loaded()) << scene.errors().toStdString();
    if (c.openCategories) {
        QQuickItem* exclusions = scene.item(QStringLiteral("settingsExclusions"));
        ASSERT_NE(exclusions, nullptr);
        exclusions->setProperty("showAdvancedCategories", true);
        renderSettle(scene);
    }
    const QString name = QStringLiteral("settings-%1-%2").arg(QLatin1String(c.state), QLatin1String(c.appearance));
    ui::testing::expectTextFixture("CORVANE_SETTINGS_FIXTURES", "CORVANE_UPDATE_SETTINGS_FIXTURES", name,
                                   renderCaptureSlices(scene, name));
}

INSTANTIATE_TEST_SUITE_P(States, SettingsRender,
                         ::testing::Values(SettingsRenderCase{"fresh-home", "light", renderFreshHome},
                                           SettingsRenderCase{"fresh-home", "dark", renderFreshHome},
                                           SettingsRenderCase{"needs-action", "light", renderNeedsAction},
                                           SettingsRenderCase{"stale-cards", "light", renderStaleCards},
                                           SettingsRenderCase{"realtime-watching", "light", renderWatching},
                                           SettingsRenderCase{"login-installed", "light", renderLoginInstalled},
                                           SettingsRenderCase{"en-gb", "light", renderBritish},
                                           SettingsRenderCase{"store-edition", "light", renderStore,
                                                              RenderSchedules::store},
                                           SettingsRenderCase{"filters", "light", renderFilters, RenderSchedules::fresh,
                                                              true},
                                           SettingsRenderCase{"filters", "dark", renderFilters, RenderSchedules::fresh,
                                                              true},
                                           SettingsRenderCase{"filters-here", "light", renderFiltersHere,
                                                              RenderSchedules::fresh, true},
                                           SettingsRenderCase{"filters-here", "dark", renderFiltersHere,
                                                              RenderSchedules::fresh, true},
                                           SettingsRenderCase{"thresholds", "light", renderThresholds},
                                           SettingsRenderCase{"signed-in", "light", renderSignedIn},
                                           SettingsRenderCase{"schedules", "light", renderFreshHome,
                                                              RenderSchedules::busy},
                                           SettingsRenderCase{"schedules", "dark", renderFreshHome,
                                                              RenderSchedules::busy}),
                         [](const auto& info) {
                             std::string name = std::string(info.param.state) + "_" + info.param.appearance;
                             for (auto& ch : name) {
                                 if (ch == '-') ch = '_';
                             }
                             return name;
                         });

struct SettingsControls : ::testing::Test {
    void TearDown() override { ui::Theme::instance()->setReduceMotion(true); }

    QStringList calls(const RenderedScene& scene) const {
        auto* standIn = qvariant_cast<QObject*>(scene.root()->property("standIn"));
        return standIn ? standIn->property("calls").toStringList() : QStringList();
    }

    // Scrolls the item into view, then clicks its centre.
    void click(RenderedScene& scene, const QString& objectName) {
        QQuickItem* item = scene.item(objectName);
        ASSERT_NE(item, nullptr) << objectName.toStdString();
        QQuickItem* scroller = renderScroller(scene);
        const QQuickItem* content = scroller->property("contentItem").value<QQuickItem*>();
        const double top = item->mapToItem(content, QPointF(0, 0)).y();
        const double bottom = std::max(0.0, scroller->property("contentHeight").toDouble() - scroller->height());
        renderScrollTo(scene, std::clamp(top - 200, 0.0, bottom));
        scene.grab(false);
        QTest::mouseClick(scene.window(), Qt::LeftButton, Qt::NoModifier, scene.centerOf(item).toPoint());
        scene.parkPointer();
    }
};

TEST_F(SettingsControls, EveryControlReachesTheViewModel) {
    auto input = renderNeedsAction();
    input.settings.malwareBackgroundScanIntervalHours = 168;
    RenderedScene scene(QStringLiteral("settings"), QStringLiteral("light"),
                        {{QStringLiteral("settingsScreen"), renderSettings(input)}});
    ASSERT_TRUE(scene.loaded()) << scene.errors().toStdString();
    scene.parkPointer();
    scene.grab(false);

    // The repair button is spoken as "<action> for <title>".
    QQuickItem* repair = scene.item(QStringLiteral("repairButton_fullDiskAccess"));
    ASSERT_NE(repair, nullptr);
    EXPECT_EQ(repair->property("text").toString(), "Open Settings");
    EXPECT_EQ(scene.item(QStringLiteral("repairButton_notifications"))->isVisible(), true);
    EXPECT_EQ(scene.item(QStringLiteral("repairButton_menuBarLoginItem"))->isVisible(), false);

    const QStringList steps = {QStringLiteral("settingsRefresh"),
                               QStringLiteral("settingsSave"),
                               QStringLiteral("repairButton_fullDiskAccess"),
                               QStringLiteral("toggleSwitch_telemetryOptIn"),
                               QStringLiteral("moduleSwitch_clean"),
                               QStringLiteral("toggleSwitch_malwareRealtimeMonitorEnabled"),
                               QStringLiteral("stepUp"), // at 168: nothing
                               QStringLiteral("stepDown"),
                               QStringLiteral("databaseRefresh"),
                               QStringLiteral("toggleSwitch_menuLaunchAtLoginEnabled"),
                               QStringLiteral("refreshLoginItem"),
                               QStringLiteral("saveSettings")};
    for (const auto& step : steps) click(scene, step);
    EXPECT_EQ(calls(scene), (QStringList{
                                QStringLiteral("refreshSettingsStatus"),
                                QStringLiteral("saveSettings"),
                                QStringLiteral("repairPermission fullDiskAccess"),
                                QStringLiteral("editSetting telemetryOptIn true"),
                                QStringLiteral("setSettingMember enabledModules clean false"),
                                QStringLiteral("setRealtimeMonitorEnabled true"),
                                QStringLiteral("editSetting malwareBackgroundScanIntervalHours 167"),
                                QStringLiteral("refreshDatabaseStatus"),
                                QStringLiteral("editSetting menuLaunchAtLoginEnabled true"),
                                QStringLiteral("refreshMenuLoginItemState"),
                                QStringLiteral("saveSettings"),
                            }));

    // "Show welcome tour" clears the onboarding flag and calls nothing on the view model.
    click(scene, QStringLiteral("showWelcomeTour"));
    auto* preferences = qvariant_cast<QObject*>(scene.root()->property("preferences"));
    ASSERT_NE(preferences, nullptr);
    EXPECT_FALSE(preferences->property("hasCompletedOnboarding").toBool());
    EXPECT_EQ(calls(scene).size(), 11);
}

TEST_F(SettingsControls, ChipsListsThresholdsAccountAndSchedulesReachTheirModels) {
    RenderedScene scene(QStringLiteral("settings"), QStringLiteral("light"),
                        {{QStringLiteral("settingsScreen"), renderSettings(renderFilters())},
                         {QStringLiteral("scheduling"), renderScheduling(RenderSchedules::busy)}});
    ASSERT_TRUE(scene.loaded()) << scene.errors().toStdString();
    scene.parkPointer();
    scene.grab(false);
    auto* standIn = qvariant_cast<QObject*>(scene.root()->property("standIn"));
    EXPECT_TRUE(standIn->property("accountSnapshotRequested").toBool()) << "the stored record is read on first show";
    scene.item(QStringLiteral("settingsExclusions"))->setProperty("showAdvancedCategories", true);
    renderSettle(scene);

    // The chips' spoken texts: the title, then the state and the hint.
    QQuickItem* memory = scene.item(QStringLiteral("chip_enabledMenuMonitors_memory"));
    ASSERT_NE(memory, nullptr);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(memory)->text(QAccessible::Name), "Memory");
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(memory)->text(QAccessible::Description).contains("Toggles Memory."));

    const QStringList steps = {QStringLiteral("chip_enabledMenuMonitors_memory"),
                               QStringLiteral("chip_menuAlertOnHungApps_flag"),
                               QStringLiteral("chip_enabledScanCategories_systemCache"),
                               QStringLiteral("chip_excludedCloudProviders_Dropbox"),
                               QStringLiteral("enableAllCategories"),
                               QStringLiteral("essentialCategories"),
                               QStringLiteral("listAdd_excludedPaths"), // empty field: disabled
                               QStringLiteral("listAdd_ignoredGroupKeys"),
                               QStringLiteral("listRemove_/Volumes/Archive"),
                               QStringLiteral("accountSignIn"),
                               QStringLiteral("accountDeleteData"), // nobody signed in: disabled
                               QStringLiteral("accountSignOut"), // no snapshot: disabled
                               QStringLiteral("scheduleSwitch_dns"),
                               QStringLiteral("scheduleRunNow_periodic"), // running: disabled
                               QStringLiteral("scheduleRunNow_dns")};
    for (const auto& step : steps) click(scene, step);
    // The threshold's plus, inside its own row.
    QQuickItem* storageStepper = scene.item(QStringLiteral("thresholdStepper_menuLowStorageBytesThreshold"));
    ASSERT_NE(storageStepper, nullptr);
    QQuickItem* plus = storageStepper->findChild<QQuickItem*>(QStringLiteral("stepUp"));
    ASSERT_NE(plus, nullptr);
    plus->setObjectName(QStringLiteral("storagePlus"));
    click(scene, QStringLiteral("storagePlus"));

    EXPECT_EQ(calls(scene), (QStringList{
                                QStringLiteral("setSettingMember enabledMenuMonitors memory false"),
                                QStringLiteral("editSetting menuAlertOnHungApps false"),
                                QStringLiteral("setSettingMember enabledScanCategories systemCache true"),
                                QStringLiteral("setSettingMember excludedCloudProviders Dropbox false"),
                                QStringLiteral("setScanCategoryPreset all"),
                                QStringLiteral("setScanCategoryPreset essentials"),
                                QStringLiteral("addExclusionEntry ignoredGroupKeys"),
                                QStringLiteral("setSettingMember excludedPaths /Volumes/Archive false"),
                                QStringLiteral("signInWithBackend"),
                                QStringLiteral("scheduling.setEnabled dns false"),
                                QStringLiteral("scheduling.runNow dns"),
                                QStringLiteral("setMenuThreshold menuLowStorageBytesThreshold 21"),
                            }));

    // Return in a list field adds as "Add" does.
    QQuickItem* field = scene.item(QStringLiteral("listField_ignoredGroupKeys"));
    ASSERT_NE(field, nullptr);
    field->property("inputItem").value<QQuickItem*>()->forceActiveFocus();
    QTest::keyClick(scene.window(), Qt::Key_Return);
    ASSERT_EQ(calls(scene).size(), 13);
    EXPECT_EQ(calls(scene).back(), QStringLiteral("addExclusionEntry ignoredGroupKeys"));

    // The authorization code is masked: no capture text and no accessible value carries it.
    QQuickItem* code = scene.item(QStringLiteral("accountField_accountAuthorizationCodeInput"));
    ASSERT_NE(code, nullptr);
    QQuickItem* codeInput = code->property("inputItem").value<QQuickItem*>();
    EXPECT_EQ(codeInput->property("text").toString(), "654321");
    QAccessibleInterface* codeAccessible = QAccessible::queryAccessibleInterface(codeInput);
    ASSERT_NE(codeAccessible, nullptr);
    for (const auto role : {QAccessible::Name, QAccessible::Value, QAccessible::Description}) {
        EXPECT_FALSE(codeAccessible->text(role).contains("654321"));
    }
    renderScrollTo(scene, 0);
    EXPECT_FALSE(QJsonDocument(ui::visibleTexts(scene.window()->contentItem())).toJson().contains("654321"));
}

// The publisher hands each new presentation over with the lists it kept: a keystroke leaves the
// editors and their rows in place, an added or removed entry changes only its row.
TEST_F(SettingsControls, ListEditorsFollowEachPresentationInPlace) {
    auto input = renderFilters();
    auto lists = SettingsExclusionLists::of(input.settings);
    const auto republish = [&](RenderedScene& scene) {
        lists.follow(input.settings);
        scene.root()->setProperty("settingsScreen",
                                  settingsPresentationVariant(SettingsScreenPresenter::present(input, lists)));
        renderSettle(scene);
    };
    RenderedScene scene(QStringLiteral("settings"), QStringLiteral("light"),
                        {{QStringLiteral("settingsScreen"),
                          settingsPresentationVariant(SettingsScreenPresenter::present(input, lists))}});
    ASSERT_TRUE(scene.loaded()) << scene.errors().toStdString();
    renderSettle(scene);
    QQuickItem* list = scene.item(QStringLiteral("listEntries_excludedPaths"));
    QQuickItem* field = scene.item(QStringLiteral("listField_excludedPaths"));
    ASSERT_NE(list, nullptr);
    ASSERT_NE(field, nullptr);
    auto* rows = qobject_cast<SettingsEntryListModel*>(list->property("model").value<QObject*>());
    ASSERT_NE(rows, nullptr);
    EXPECT_TRUE(rows->entries().sharesEntriesWith(lists.excludedPaths));

    input.newExcludedPath = "~/Lib";
    republish(scene);
    EXPECT_EQ(scene.item(QStringLiteral("listEntries_excludedPaths")), list) << "the editor is kept";
    EXPECT_EQ(scene.item(QStringLiteral("listField_excludedPaths")), field);
    EXPECT_EQ(field->property("text").toString(), "~/Lib");
    EXPECT_TRUE(scene.item(QStringLiteral("listAdd_excludedPaths"))->isEnabled());

    input.settings.excludedPaths.insert("/Applications/Kept");
    input.settings.excludedPaths.erase("/Volumes/Archive");
    input.newExcludedPath.clear();
    republish(scene);
    EXPECT_EQ(scene.item(QStringLiteral("listEntries_excludedPaths")), list);
    EXPECT_EQ(rows->entries(), lists.excludedPaths);
    EXPECT_EQ(list->property("count").toInt(), 3);
    EXPECT_NE(scene.item(QStringLiteral("listRemove_/Applications/Kept")), nullptr);

    input.settings.excludedPaths.clear();
    republish(scene);
    EXPECT_FALSE(list->isVisible());
    EXPECT_TRUE(scene.item(QStringLiteral("listEmpty_excludedPaths"))->isVisible()) << "None configured";
}

TEST_F(SettingsControls, ReducedMotionStillsThePulseDots) {
    RenderedScene scene(QStringLiteral("settings"), QStringLiteral("light"),
                        {{QStringLiteral("settingsScreen"), renderSettings(renderWatching())}});
    ASSERT_TRUE(scene.loaded()) << scene.errors().toStdString();
    QQuickItem* status = scene.item(QStringLiteral("realtimeStatus"));
    ASSERT_NE(status, nullptr);
    QQuickItem* dot = status->childItems().value(0);
    ASSERT_NE(dot, nullptr);
    ui::Theme::instance()->setReduceMotion(true);
    QTest::qWait(120);
    EXPECT_EQ(dot->property("pulse").toDouble(), 0.0);
    ui::Theme::instance()->setReduceMotion(false);
    // Decoration moves only while the user is at the window: an active window that just had input.
    ui::DecorMotion::instance()->setWindowActive(true);
    ui::DecorMotion::instance()->noteInput();
    QTest::qWait(120);
    EXPECT_GT(dot->property("pulse").toDouble(), 0.0) << "without reduced motion the halo pulses";
}

} // namespace
} // namespace corvane::app
