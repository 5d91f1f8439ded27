// The sidebar at the window's heights, from its smallest (640) up: every section caption and row of
// the navigation shows whole inside the list's visible area, one below the other, with none under
// the Settings row or the footer pinned at the column's foot, and every row's symbol and title
// inside its row; at the default size the rows keep their full height. In both appearances.

#include <QtCore/QRectF>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CorvaneUI/Qt/Theme.hpp"
#include "../SeededHomeFindings.hpp"
#include "ScreenStage.hpp"
#include "TextFixtures.hpp"

namespace corvane::app::testing {
namespace {

struct SidebarHeight {
    int width;
    int height;
};

struct SidebarHeightLayoutTest : ::testing::TestWithParam<SidebarHeight> {
    void TearDown() override { ui::Theme::instance()->setAppearance(QStringLiteral("light")); }
};

QRectF sidebarSceneRect(const QQuickItem* item) {
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

// The navigation's captions and rows, in the order the list shows them.
void sidebarEntryItems(QQuickItem* item, std::vector<QQuickItem*>& found) {
    if (!item->isVisible()) return;
    if (item->objectName() == QLatin1String("sidebarRow") || item->objectName() == QLatin1String("sidebarSection")) {
        found.push_back(item);
        return;
    }
    for (QQuickItem* child : item->childItems()) sidebarEntryItems(child, found);
}

// The drawn parts of a row (its symbol tile and title) that reach outside the row's box.
void sidebarPartsOutside(QQuickItem* item, const QRectF& row, QStringList& outside) {
    if (!item->isVisible()) return;
    const bool isTitle = item->inherits("QQuickText") && !item->property("text").toString().isEmpty();
    if (isTitle || item->objectName() == QLatin1String("navTile")) {
        const QRectF box = sidebarSceneRect(item);
        if (box.top() < row.top() - 0.5 || box.bottom() > row.bottom() + 0.5)
            outside.append(isTitle ? item->property("text").toString() : item->objectName());
    }
    for (QQuickItem* child : item->childItems()) sidebarPartsOutside(child, row, outside);
}

std::string sidebarDescribe(const QRectF& rect) {
    return "[" + std::to_string(rect.top()) + ", " + std::to_string(rect.bottom()) + "]";
}

TEST_P(SidebarHeightLayoutTest, EveryRowShowsWholeAboveTheSettingsRow) {
    const auto size = GetParam();
    ScreenStageOptions options;
    options.cleanFindings = seededhome::cleanFindings();
    ScreenStage stage(options);
    ASSERT_TRUE(stage.loaded());
    // After a scan every care row carries its count badge, the sidebar's fullest form.
    ASSERT_TRUE(stage.runScan());
    stage.window()->resize(size.width, size.height);
    ASSERT_TRUE(QTest::qWaitFor([&] { return stage.window()->contentItem()->height() == size.height; }))
        << "the window refused " << size.width << " by " << size.height;
    const bool defaultSize = size.width == 1440 && size.height == 900;

    for (const char* appearance : {"light", "dark"}) {
        SCOPED_TRACE(appearance);
        stage.preferences().setAppearance(QString::fromLatin1(appearance));
        stage.settle();
        QQuickItem* navigation = stage.item(QStringLiteral("sidebarNavigation"));
        QQuickItem* settings = stage.item(QStringLiteral("settingsRow"));
        QQuickItem* footer = stage.item(QStringLiteral("sidebarFooter"));
        QQuickItem* column = stage.item(QStringLiteral("sidebarColumn"));
        ASSERT_TRUE(navigation && settings && footer && column);
        ASSERT_EQ(navigation->property("contentY").toReal(), 0);

        std::vector<QQuickItem*> entries;
        sidebarEntryItems(navigation, entries);
        ASSERT_EQ(static_cast<qsizetype>(entries.size()), stage.shell().sidebarEntries().size());

        const QRectF visible = sidebarSceneRect(navigation);
        const QRectF settingsRect = sidebarSceneRect(settings);
        const QRectF footerRect = sidebarSceneRect(footer);
        EXPECT_LE(visible.bottom(), settingsRect.top() + 0.5) << "the list runs under the Settings row";
        EXPECT_LE(settingsRect.bottom(), footerRect.top() + 0.5);
        EXPECT_LE(footerRect.bottom(), size.height + 0.5) << "the footer leaves the window";

        qreal above = visible.top();
        for (QQuickItem* entry : entries) {
            const QRectF rect = sidebarSceneRect(entry);
            const std::string name = entry->property("title").toString().toStdString();
            SCOPED_TRACE(name + " " + sidebarDescribe(rect));
            EXPECT_GE(rect.top(), above - 0.5) << "drawn over the entry above it";
            above = rect.bottom();
            EXPECT_TRUE(visible.adjusted(-0.5, -0.5, 0.5, 0.5).contains(rect))
                << "not whole inside the list's visible area " << sidebarDescribe(visible);
            EXPECT_FALSE(rect.intersects(settingsRect)) << "under the Settings row";
            EXPECT_FALSE(rect.intersects(footerRect)) << "under the footer";
            if (entry->objectName() != QLatin1String("sidebarRow")) continue;
            QStringList outside;
            sidebarPartsOutside(entry, rect, outside);
            EXPECT_EQ(outside.join(QStringLiteral("; ")).toStdString(), "") << "drawn outside its row";
            if (defaultSize) {
                EXPECT_EQ(entry->height(), entry->implicitHeight()) << "squeezed at the default size";
            }
        }
        // All parts together: no text of the column crosses another one.
        EXPECT_EQ(ui::testing::overlappingTexts(column).join(QStringLiteral("; ")).toStdString(), "");
        stage.capture(QStringLiteral("sidebar-%1x%2-%3").arg(size.width).arg(size.height).arg(QLatin1String(appearance)));
    }
}

// The window's smallest size, what a 1366 by 768 screen with a panel leaves, a common laptop's
// window, and the default.
INSTANTIATE_TEST_SUITE_P(Sizes, SidebarHeightLayoutTest,
                         ::testing::Values(SidebarHeight{1024, 640}, SidebarHeight{1366, 705},
                                           SidebarHeight{1200, 800}, SidebarHeight{1440, 900}),
                         [](const ::testing::TestParamInfo<SidebarHeight>& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

} // namespace
} // namespace corvane::app::testing
