// A change of appearance recolours a page in place: no item drawn through a layer effect (a card's
// shadow, a clipping mask) is discarded and made again. A list model holding resolved theme colours
// is rebuilt on every change, and its discarded cards linger until deleted later, after the window
// that drew them may be gone; their blur then warns about its lost properties. Live pages
// republish their lists on every sample, so only such layered items are counted.

#include <QtCore/QPointer>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>

#include <gtest/gtest.h>

#include <vector>

#include "CorvaneUI/Qt/Theme.hpp"
#include "ScreenStage.hpp"

namespace corvane::app::testing {
namespace {

bool appearanceIsLayered(const QQuickItem* item) {
    const auto* layer = item->property("layer").value<QObject*>();
    return layer && layer->property("enabled").toBool() && layer->property("effect").value<QObject*>();
}

void appearanceCollectLayered(QQuickItem* item, std::vector<QPointer<QQuickItem>>& items) {
    if (!item->isVisible()) return;
    if (appearanceIsLayered(item)) items.emplace_back(item);
    for (QQuickItem* child : item->childItems()) appearanceCollectLayered(child, items);
}

// Items that left the window (taken out of the tree or deleted) since they were collected.
int appearanceDiscarded(const std::vector<QPointer<QQuickItem>>& items, QQuickItem* root) {
    int discarded = 0;
    for (const auto& item : items) {
        bool inWindow = false;
        for (QQuickItem* at = item.data(); at; at = at->parentItem()) inWindow = inWindow || at == root;
        if (!inWindow) ++discarded;
    }
    return discarded;
}

struct AppearanceChangeTest : ::testing::Test {
    void TearDown() override { ui::Theme::instance()->setAppearance(QStringLiteral("light")); }
};

TEST_F(AppearanceChangeTest, APageIsRecolouredInPlaceNotRemade) {
    ScreenStage stage;
    ASSERT_TRUE(stage.loaded());
    QQuickItem* root = stage.window()->contentItem();
    for (const auto module : {CorvaneModule::activity, CorvaneModule::tools, CorvaneModule::shredder,
                              CorvaneModule::monitor}) {
        ui::Theme::instance()->setAppearance(QStringLiteral("light"));
        stage.model().setSelectedModule(module);
        stage.settle();
        std::vector<QPointer<QQuickItem>> shown;
        appearanceCollectLayered(root, shown);
        ASSERT_GT(shown.size(), 3u) << toString(module);
        ui::Theme::instance()->setAppearance(QStringLiteral("dark"));
        stage.settle();
        EXPECT_EQ(appearanceDiscarded(shown, root), 0) << toString(module);
    }
}

} // namespace
} // namespace corvane::app::testing
