// The settings screen inside the app's window, over the real view model on a temporary home: a
// switch edits the settings copy without writing the file, the save row writes it, and "Show
// welcome tour" clears the stored onboarding flag so the window shows onboarding; the blocks' own
// edits and models reach the screens' object. Captured in both appearances for review (its date
// sample shows the present moment, so no text fixture).

#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "CorvaneCore/Foundation/UserDefaultsStore.hpp"
#include "CorvaneUI/Qt/Theme.hpp"
#include "ScreenStage.hpp"

namespace corvane::app::testing {
namespace {

struct SettingsScreenStateTest : ::testing::Test {
    void TearDown() override { ui::Theme::instance()->setAppearance(QStringLiteral("light")); }
};

// Scrolls the page until the item stands `above` points below the top of the view.
void settingsScrollTo(ScreenStage& stage, QQuickItem* item, double above) {
    QQuickItem* scroller = stage.item(QStringLiteral("screenScroller"));
    ASSERT_NE(scroller, nullptr);
    const auto* content = scroller->property("contentItem").value<QQuickItem*>();
    const double bottom = std::max(0.0, scroller->property("contentHeight").toDouble() - scroller->height());
    scroller->setProperty("contentY", std::clamp(item->mapToItem(content, QPointF(0, 0)).y() - above, 0.0, bottom));
    stage.settle();
}

// Scrolls the page until the item is in view, then clicks its centre.
void settingsStateClick(ScreenStage& stage, const QString& objectName) {
    QQuickItem* item = stage.item(objectName);
    ASSERT_NE(item, nullptr) << objectName.toStdString();
    settingsScrollTo(stage, item, 200);
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(stage.window(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    stage.settle();
}

TEST_F(SettingsScreenStateTest, SwitchesEditTheCopySavingWritesItAndTheTourReturnsToOnboarding) {
    ScreenStage stage;
    ASSERT_TRUE(stage.loaded());
    stage.model().setSelectedModule(CorvaneModule::settings);
    stage.settle();
    ASSERT_NE(stage.item(QStringLiteral("settingsScreen")), nullptr);
    EXPECT_EQ(stage.item(QStringLiteral("screenTitle"))->property("text").toString(), "Settings");
    for (const QString& appearance : {QStringLiteral("light"), QStringLiteral("dark")}) {
        ui::Theme::instance()->setAppearance(appearance);
        stage.capture(QStringLiteral("settings-app-") + appearance);
    }
    ui::Theme::instance()->setAppearance(QStringLiteral("light"));

    const auto settingsFile = CorvanePaths(stage.home()).defaultSettingsURL();
    const bool telemetry = stage.model().settings().telemetryOptIn;
    settingsStateClick(stage, QStringLiteral("toggleSwitch_telemetryOptIn"));
    EXPECT_EQ(stage.model().settings().telemetryOptIn, !telemetry);
    EXPECT_FALSE(std::filesystem::exists(settingsFile)) << "a switch edits the copy only";
    QQuickItem* telemetrySwitch = stage.item(QStringLiteral("toggleSwitch_telemetryOptIn"));
    EXPECT_EQ(telemetrySwitch->property("checked").toBool(), !telemetry) << "the switch follows the copy";

    settingsStateClick(stage, QStringLiteral("saveSettings"));
    EXPECT_TRUE(std::filesystem::exists(settingsFile));
    EXPECT_EQ(stage.item(QStringLiteral("settingsSaveMessage"))->property("text").toString(), "Settings saved.");

    settingsStateClick(stage, QStringLiteral("showWelcomeTour"));
    EXPECT_FALSE(stage.preferences().hasCompletedOnboarding());
    EXPECT_EQ(UserDefaultsStore(stage.defaultsFile()).boolean(UserDefaultsStore::hasCompletedOnboardingKey), false);
    EXPECT_EQ(stage.item(QStringLiteral("settingsScreen")), nullptr) << "the window shows onboarding instead";
}

// A settings file cut mid-write: the save row says the settings could not be read, that the
// defaults apply and where the file is kept, in both appearances.
TEST_F(SettingsScreenStateTest, TheSaveRowSaysWhenTheSettingsFileCouldNotBeRead) {
    ScreenStageOptions options;
    options.settingsFile = R"({"excludedPaths": ["~/Movies"], "largeFileThr)";
    ScreenStage stage(options);
    ASSERT_TRUE(stage.loaded());
    stage.model().setSelectedModule(CorvaneModule::settings);
    stage.settle();
    QQuickItem* message = stage.item(QStringLiteral("settingsSaveMessage"));
    ASSERT_NE(message, nullptr);
    const QString file = QString::fromStdString(CorvanePaths(stage.home()).defaultSettingsURL().string());
    EXPECT_EQ(message->property("text").toString(),
              "Settings could not be read, so the defaults apply. The unreadable file is kept at " + file +
                  "; saving settings moves it aside.");
    EXPECT_TRUE(message->isVisible());
    settingsScrollTo(stage, message, 300);
    for (const QString& appearance : {QStringLiteral("light"), QStringLiteral("dark")}) {
        ui::Theme::instance()->setAppearance(appearance);
        stage.capture(QStringLiteral("settings-unreadable-file-") + appearance);
    }
}

// The presets, the threshold steppers, the scheduling block's model and the cloud block's model come
// from the screens' object beside the view model, not from the view model: each control reaches it
// in the program's own window (a control whose object is missing would do nothing, silently).
TEST_F(SettingsScreenStateTest, TheBlocksOwnEditsAndModelsReachTheScreensObject) {
    ScreenStage stage;
    ASSERT_TRUE(stage.loaded());
    stage.model().setSelectedModule(CorvaneModule::settings);
    stage.settle();

    settingsStateClick(stage, QStringLiteral("essentialCategories"));
    EXPECT_EQ(stage.model().settings().enabledScanCategories.size(), 23u);
    settingsStateClick(stage, QStringLiteral("enableAllCategories"));
    EXPECT_EQ(stage.model().settings().enabledScanCategories.size(), 36u);

    const std::int64_t before = stage.model().settings().menuLowStorageBytesThreshold;
    QQuickItem* stepper = stage.item(QStringLiteral("thresholdStepper_menuLowStorageBytesThreshold"));
    ASSERT_NE(stepper, nullptr);
    QQuickItem* plus = stepper->findChild<QQuickItem*>(QStringLiteral("stepUp"));
    ASSERT_NE(plus, nullptr);
    plus->setObjectName(QStringLiteral("storagePlus"));
    settingsStateClick(stage, QStringLiteral("storagePlus"));
    EXPECT_EQ(stage.model().settings().menuLowStorageBytesThreshold, before + 1'000'000'000) << "one step is 1 GB, as shown";

    QQuickItem* scheduling = stage.item(QStringLiteral("settingsScheduling"));
    ASSERT_NE(scheduling, nullptr);
    EXPECT_NE(scheduling->property("schedulingModel").value<QObject*>(), nullptr);
    // Its rows depend on which tasks this desktop can run (none where resolvectl is missing); the header
    // comes from the model either way.
    EXPECT_FALSE(scheduling->property("scheduling").toMap().value(QStringLiteral("header")).toMap().isEmpty());

    QQuickItem* cloud = stage.item(QStringLiteral("cloudConnectionsBlock"));
    ASSERT_NE(cloud, nullptr);
    if (cloud->isVisible()) {
        EXPECT_EQ(cloud->property("model").value<QObject*>(), stage.screens().cloudConnectionsModel())
            << "the one model the screens keep";
    }
}

} // namespace
} // namespace corvane::app::testing
