// The local AI panel in the module screen's slot, in its snapshot state: seven providers, nine
// findings and nine command-line and editor caches, light and dark. Each capture is written as
// localAI-panel-<appearance>.png and its visible texts, in item-tree order, must equal the text
// fixture of the same name (CORVANE_UPDATE_LOCAL_AI_FIXTURES=1 writes the fixtures instead). The
// tiles' buttons must reach the panel's publisher only where they are enabled, and outside text
// must show literally.

#include <QtCore/QDir>
#include <QtCore/QJsonArray>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <cstdlib>

#include "CorvaneApp/ModuleScreen/Panels/LocalAIPanelPresenter.hpp"
#include "CorvaneApp/ModuleScreen/Panels/LocalAIPanelVariant.hpp"
#include "../LocalAIFindingsFixture.hpp"
#include "RenderSupport.hpp"
#include "TextFixtures.hpp"

namespace corvane::app {
namespace {

using ui::testing::RenderedScene;
using localaifixture::localAIRenderFindings;

QVariantMap localAIRenderProperties() {
    const auto presentation = LocalAIPanelPresenter::present({localAIRenderFindings(), "en_US", {"en_US", "UTC"}, false});
    return {{QStringLiteral("panel"), localAIPanelVariant(presentation)}};
}

void localAIFindAll(QQuickItem* item, const QString& name, QList<QQuickItem*>& found) {
    if (!item->isVisible()) return;
    if (item->objectName() == name) found.append(item);
    for (QQuickItem* child : item->childItems()) localAIFindAll(child, name, found);
}

QList<QQuickItem*> localAIItems(const RenderedScene& scene, const QString& name) {
    QList<QQuickItem*> found;
    localAIFindAll(scene.root(), name, found);
    return found;
}

QStringList localAICalls(const RenderedScene& scene) {
    return qvariant_cast<QObject*>(scene.root()->property("standIn"))->property("calls").toStringList();
}

class LocalAIPanelRender : public ::testing::TestWithParam<const char*> {};

TEST_P(LocalAIPanelRender, MatchesItsFixture) {
    const QString appearance = QString::fromLatin1(GetParam());
    RenderedScene scene(QStringLiteral("localAI"), appearance, localAIRenderProperties());
    ASSERT_TRUE(scene.loaded()) << scene.errors().toStdString();
    scene.parkPointer();
    const QImage image = scene.grab(false);
    ASSERT_FALSE(image.isNull());
    const QString name = QStringLiteral("localAI-panel-") + appearance;
    if (const char* output = std::getenv("CORVANE_RENDER_OUTPUT"); output && *output) {
        QDir().mkpath(QString::fromLocal8Bit(output));
        image.save(QString::fromLocal8Bit(output) + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
    const QStringList texts = ui::testing::visibleTextItemTexts(scene.window()->contentItem());
    ui::testing::expectTextFixture("CORVANE_LOCAL_AI_FIXTURES", "CORVANE_UPDATE_LOCAL_AI_FIXTURES", name,
                                   QJsonArray::fromStringList(texts));
    // Six provider tiles of seven, eight queued findings, eight of nine caches, seven map tiles.
    EXPECT_EQ(localAIItems(scene, QStringLiteral("localAIProviderTile")).size(), 6);
    EXPECT_EQ(localAIItems(scene, QStringLiteral("localAIActionTile")).size(), 8);
    EXPECT_EQ(localAIItems(scene, QStringLiteral("cliEditorCacheTile")).size(), 8);
    EXPECT_EQ(localAIItems(scene, QStringLiteral("localAIMapTile")).size(), 7);
    EXPECT_TRUE(texts.contains(QStringLiteral("<b>conversations</b>")));
}

INSTANTIATE_TEST_SUITE_P(Appearances, LocalAIPanelRender, ::testing::Values("light", "dark"));

TEST(LocalAIPanelControls, EnabledButtonsReachThePublisher) {
    RenderedScene scene(QStringLiteral("localAI"), QStringLiteral("light"), localAIRenderProperties());
    ASSERT_TRUE(scene.loaded()) << scene.errors().toStdString();
    scene.grab(false);
    const auto primaries = localAIItems(scene, QStringLiteral("localAIPrimary"));
    const auto reveals = localAIItems(scene, QStringLiteral("localAIReveal"));
    ASSERT_EQ(primaries.size(), 8);
    ASSERT_EQ(reveals.size(), 8);
    // The queue: projects, workspace, chroma (reveal only), conversations, ...
    EXPECT_TRUE(primaries[0]->isEnabled());
    EXPECT_FALSE(primaries[2]->isEnabled());
    const auto click = [&](QQuickItem* item) {
        QTest::mouseClick(scene.window(), Qt::LeftButton, Qt::NoModifier, scene.centerOf(item).toPoint());
        scene.parkPointer();
    };
    click(primaries[0]);
    click(primaries[2]);
    click(reveals[2]);
    EXPECT_EQ(localAICalls(scene), (QStringList{QStringLiteral("trash:projects"), QStringLiteral("reveal:chroma")}));
}

} // namespace
} // namespace corvane::app
