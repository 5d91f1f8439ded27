// The module screen's sheets, panels and sections inside the app's window read the screens' objects
// (QML's Screens): every block a slot loads is handed them, so a module shows its panel instead of
// a block that silently stays empty; the uninstall review shows the pending review and its Cancel
// reaches the view model; the update sheet comes and goes with the pending request.

#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "CorvaneApp/ModuleScreen/UninstallReviewPublisher.hpp"
#include "CorvaneCore/Foundation/Base64.hpp"
#include "CorvaneCore/Safety/P256Keys.hpp"
#include "CorvaneCore/Safety/WebAddress.hpp"
#include "CorvaneUI/Qt/Theme.hpp"
#include "ScreenStage.hpp"

namespace corvane::app::testing {
namespace {

QObject* screenObjectProperty(const ScreenStage& stage, const QString& objectName, const char* property) {
    QQuickItem* item = stage.item(objectName);
    EXPECT_NE(item, nullptr) << objectName.toStdString();
    return item ? qvariant_cast<QObject*>(item->property(property)) : nullptr;
}

struct ModuleScreenObjectsTest : ::testing::Test {
    void TearDown() override { ui::Theme::instance()->setAppearance(QStringLiteral("light")); }
};

TEST_F(ModuleScreenObjectsTest, EveryModuleBlockReadsTheScreensObjects) {
    ScreenStage stage;
    ASSERT_TRUE(stage.loaded());
    AppScreens& screens = stage.screens();
    // The care surface holds every slot, shown or not, whichever module it shows.
    stage.model().setSelectedModule(CorvaneModule::siliconHealth);
    stage.settle();

    EXPECT_EQ(screenObjectProperty(stage, QStringLiteral("siliconHealthMonitorBlock"), "panel"),
              screens.siliconHealthPanelObject());
    QQuickItem* preview = stage.item(QStringLiteral("storageMapBlock"));
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->property("presentation").toMap(), screens.storageMapPreviewObject()->property("presentation").toMap());
    EXPECT_FALSE(preview->property("presentation").toMap().isEmpty());
    // Made for each showing, so only their presence can be compared.
    EXPECT_NE(screenObjectProperty(stage, QStringLiteral("localAIBlock"), "panelModel"), nullptr);
    EXPECT_NE(screenObjectProperty(stage, QStringLiteral("appInventorySection"), "inventory"), nullptr);
}

TEST_F(ModuleScreenObjectsTest, TheUninstallReviewShowsThePendingReviewAndCancelClearsIt) {
    ScreenStage stage;
    ASSERT_TRUE(stage.loaded());
    stage.model().setSelectedModule(CorvaneModule::apps);
    stage.settle();
    AppRecord atlas;
    atlas.name = "Atlas";
    atlas.path = "/Applications/Atlas.app";
    stage.model().requestAppUninstall(atlas);
    for (int turn = 0; turn < 200 && !stage.model().pendingAppUninstall(); ++turn) QTest::qWait(10);
    ASSERT_TRUE(stage.model().pendingAppUninstall());
    stage.settle();

    QQuickItem* title = stage.item(QStringLiteral("uninstallTitle"));
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(title->isVisible());
    EXPECT_EQ(title->property("text").toString(), QStringLiteral("Uninstall Atlas"));
    EXPECT_EQ(stage.item(QStringLiteral("uninstallFileList"))->property("model").value<QObject*>(),
              stage.screens().uninstallReview().rows());

    QQuickItem* cancel = stage.item(QStringLiteral("uninstallCancel"));
    ASSERT_NE(cancel, nullptr);
    const QPointF centre = cancel->mapToScene(QPointF(cancel->width() / 2, cancel->height() / 2));
    QTest::mouseClick(stage.window(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    stage.settle();
    EXPECT_FALSE(stage.model().pendingAppUninstall());
    EXPECT_TRUE(stage.model().appUninstallMessage().empty());
    EXPECT_FALSE(title->isVisible());
}

TEST_F(ModuleScreenObjectsTest, TheUpdateSheetFollowsThePendingRequest) {
    ScreenStageOptions options;
    options.environment["CORVANE_UPDATE_TRUSTED_PUBLIC_KEY"] =
        encodeBase64(P256PrivateKey::generate().publicKey().rawRepresentation());
    ScreenStage stage(options);
    ASSERT_TRUE(stage.loaded());
    QQuickItem* host = stage.item(QStringLiteral("appUpdateInstallHost"));
    ASSERT_NE(host, nullptr);
    EXPECT_FALSE(host->property("active").toBool());

    // An unsigned manifest: the sheet's verification pass ends at its signature, before any download.
    AppUpdateInstallRequest request;
    request.appName = "Example";
    request.currentVersion = "2.0";
    request.manifest.payload.version = "2.1";
    request.manifest.payload.packageURL = *WebAddress::parse("https://127.0.0.1:9/Example-2.1.zip");
    request.destinationAppURL = stage.home() / "Example.app";
    stage.model().setPendingAppUpdateInstall(request);
    stage.settle();
    EXPECT_TRUE(host->property("active").toBool());
    QObject* sheet = qvariant_cast<QObject*>(host->property("item"));
    ASSERT_NE(sheet, nullptr);
    ASSERT_NE(stage.screens().appUpdateInstallSession(), nullptr);
    EXPECT_EQ(qvariant_cast<QObject*>(sheet->property("session")), stage.screens().appUpdateInstallSession());

    stage.model().dismissAppUpdateInstall();
    stage.settle();
    EXPECT_EQ(stage.screens().appUpdateInstallSession(), nullptr);
    EXPECT_FALSE(host->property("active").toBool());
}

} // namespace
} // namespace corvane::app::testing
