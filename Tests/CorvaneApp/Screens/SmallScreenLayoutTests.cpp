// The window on a 1366 by 768 screen with a panel: it takes a size that fits there (1024 by 640 at
// the least, and what such a desktop leaves free), and at that size every screen after a scan keeps
// its texts apart and inside the window, in both appearances.

#include <QtCore/QRectF>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <algorithm>

#include "CorvaneUI/Qt/Theme.hpp"
#include "../SeededHomeFindings.hpp"
#include "ScreenStage.hpp"
#include "TextFixtures.hpp"

namespace corvane::app::testing {
namespace {

// Visible texts whose drawn lines reach past the window's right edge, where nothing shows them.
void smallScreenCutTexts(QQuickItem* item, qreal right, QStringList& cut) {
    if (!item->isVisible() || item->opacity() <= 0) return;
    if (item->inherits("QQuickText") && !item->property("text").toString().isEmpty()) {
        const QRectF box = item->mapRectToScene(QRectF(0, 0, item->property("contentWidth").toReal(), 1));
        if (box.right() > right + 0.5) cut.append(item->property("text").toString());
    }
    for (QQuickItem* child : item->childItems()) smallScreenCutTexts(child, right, cut);
}

// Whether a text's lines reach outside an ancestor that cuts what it draws (a clip, or a layer,
// which draws only its own rectangle) below the nearest scroll area, whose content scrolls.
bool smallScreenClipped(QQuickItem* text) {
    const QRectF box = text->mapRectToScene(
        QRectF(0, 0, text->width(), std::max(text->height(), text->property("contentHeight").toReal())));
    for (QQuickItem* above = text->parentItem(); above && !above->inherits("QQuickFlickable");
         above = above->parentItem()) {
        const auto* layer = above->property("layer").value<QObject*>();
        const bool cuts = above->clip() || (layer && layer->property("enabled").toBool());
        if (!cuts) continue;
        const QRectF bounds = above->mapRectToScene(QRectF(0, 0, above->width(), above->height()));
        if (box.top() < bounds.top() - 0.5 || box.bottom() > bounds.bottom() + 0.5) return true;
    }
    return false;
}

// Visible texts the reader does not see whole: shortened at their end ("…", or fewer lines than
// they need), squeezed to nothing, or drawn past the card that clips them. A text shortened in its
// middle is a path or a name whose both ends matter, shortened by design.
void smallScreenShortenedTexts(QQuickItem* item, QStringList& shortened) {
    if (!item->isVisible() || item->opacity() <= 0) return;
    if (item->inherits("QQuickText") && !item->property("text").toString().isEmpty()) {
        const bool middle = item->property("elide").toInt() == Qt::ElideMiddle;
        const bool squeezed = item->width() < 1 || item->height() < 1;
        if ((item->property("truncated").toBool() && !middle) || squeezed || smallScreenClipped(item)) {
            shortened.append(item->property("text").toString());
        }
    }
    for (QQuickItem* child : item->childItems()) smallScreenShortenedTexts(child, shortened);
}

struct SmallScreenSize {
    int width;
    int height;
};

struct SmallScreenLayoutTest : ::testing::TestWithParam<SmallScreenSize> {
    void TearDown() override { ui::Theme::instance()->setAppearance(QStringLiteral("light")); }
};

TEST_P(SmallScreenLayoutTest, EveryScreenFitsWithItsTextsApart) {
    const auto size = GetParam();
    ScreenStageOptions options;
    options.cleanFindings = seededhome::cleanFindings();
    options.insights = true;
    ScreenStage stage(options);
    ASSERT_TRUE(stage.loaded());
    ASSERT_TRUE(stage.runScan());
    stage.window()->resize(size.width, size.height);
    ASSERT_TRUE(QTest::qWaitFor([&] { return stage.window()->contentItem()->width() == size.width; }))
        << "the window refused " << size.width << " by " << size.height;
    EXPECT_EQ(stage.window()->contentItem()->height(), size.height);

    const CorvaneModule screens[] = {
        CorvaneModule::dashboard, CorvaneModule::vellScan,      CorvaneModule::clean,   CorvaneModule::guardModule,
        CorvaneModule::tune,      CorvaneModule::apps,          CorvaneModule::files,   CorvaneModule::storageMap,
        CorvaneModule::cloud,     CorvaneModule::localAI,       CorvaneModule::siliconHealth,
        CorvaneModule::monitor,   CorvaneModule::shredder,      CorvaneModule::tools,   CorvaneModule::activity,
    };
    for (const char* appearance : {"light", "dark"}) {
        stage.preferences().setAppearance(QString::fromLatin1(appearance));
        for (const auto module : screens) {
            const std::string where = std::string(toString(module)) + "-" + appearance;
            SCOPED_TRACE(where);
            stage.model().setSelectedModule(module);
            stage.settle();
            QQuickItem* content = stage.window()->contentItem();
            // Each part on its own: a page's content scrolls under the window's bottom edge, where
            // it is not drawn. The sidebar shows its rows whole above its Settings row and footer,
            // so it is checked as one.
            for (const char* part : {"detailContainer", "sidebarColumn"}) {
                QQuickItem* item = stage.item(QString::fromLatin1(part));
                ASSERT_NE(item, nullptr) << part;
                EXPECT_EQ(ui::testing::overlappingTexts(item).join(QStringLiteral("; ")).toStdString(), "") << part;
            }
            QStringList cut;
            smallScreenCutTexts(content, size.width, cut);
            EXPECT_EQ(cut.join(QStringLiteral("; ")).toStdString(), "");
            QStringList shortened;
            smallScreenShortenedTexts(content, shortened);
            EXPECT_EQ(shortened.join(QStringLiteral("; ")).toStdString(), "");
            stage.capture(QStringLiteral("small-%1x%2-").arg(size.width).arg(size.height) + QString::fromStdString(where));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, SmallScreenLayoutTest,
                         ::testing::Values(SmallScreenSize{1024, 640}, SmallScreenSize{1024, 700},
                                           SmallScreenSize{1350, 705}, SmallScreenSize{1366, 768}),
                         [](const ::testing::TestParamInfo<SmallScreenSize>& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

} // namespace
} // namespace corvane::app::testing
