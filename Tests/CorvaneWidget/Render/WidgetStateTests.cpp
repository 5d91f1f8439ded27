// The widget's window in the states a person meets, compared with the committed texts, with the
// geometry and the links each state promises.

#include <QtCore/QJsonObject>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>

#include <gtest/gtest.h>

#include "WidgetFixtures.hpp"
#include "WidgetStage.hpp"

namespace corvane::widget::testing {
namespace {

struct WidgetStateTest : ::testing::Test {
    WidgetStage& stage = WidgetStage::shared();
    void SetUp() override {
        ASSERT_NE(stage.window(), nullptr);
        stage.links.clear();
    }
};

TEST_F(WidgetStateTest, EmptyStatesMatchTheirFixturesAndOpenTheDashboard) {
    struct Case {
        const char* name;
        WidgetSnapshotReadState state;
        bool bolt;
    };
    const Case cases[] = {
        {"widget-missing-light", WidgetSnapshotReadState::missing, true},
        {"widget-stale-light", WidgetSnapshotReadState::stale, false},
        {"widget-unreadable-light", WidgetSnapshotReadState::unreadable, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        stage.show(widgetEntryIn(c.state), WidgetFamily::small, ColorScheme::light);
        expectWidgetFixture(c.name, stage.capture(c.name));
        EXPECT_EQ(stage.item("emptyBolt") != nullptr, c.bolt);
        QQuickItem* symbol = stage.item("emptySymbol");
        EXPECT_EQ(symbol != nullptr, !c.bolt);
        if (symbol) {
            EXPECT_EQ(symbol->property("name").toString(), "clock.arrow.circlepath");
        }
        if (QQuickItem* bolt = stage.item("emptyBolt")) {
            EXPECT_EQ(bolt->width(), 15);
            EXPECT_EQ(bolt->height(), 22);
        }
        stage.links.clear();
        stage.click(stage.item("emptyTitle"));
        EXPECT_EQ(stage.links, QStringList{"corvane://module/dashboard"});
    }
    // The placeholder looks exactly like a missing file, in both families.
    for (const auto family : CorvaneStatusWidget::supportedFamilies) {
        stage.show(widgetEntryIn(WidgetSnapshotReadState::missing), family, ColorScheme::light);
        const auto missing = stage.capture("widget-missing-check");
        stage.show(CorvaneWidgetProvider(stage.folder(), [] { return Date{}; }).placeholder(), family, ColorScheme::light);
        EXPECT_EQ(stage.capture("widget-placeholder-check"), missing);
    }
}

TEST_F(WidgetStateTest, SmallLayoutIsOneLinkToTheDashboard) {
    stage.show(widgetFreshEntry(), WidgetFamily::small, ColorScheme::light);
    expectWidgetFixture("widget-small-light", stage.capture("widget-small-light"));
    EXPECT_EQ(stage.window()->width(), 170);
    EXPECT_EQ(stage.window()->height(), 170);
    // Ring 56 with line width 5 takes 61 x 61.
    QQuickItem* score = stage.item("ringScore");
    ASSERT_NE(score, nullptr);
    EXPECT_EQ(score->parentItem()->width(), 61);
    EXPECT_EQ(score->parentItem()->height(), 61);
    stage.click(stage.item("barCaption"));
    stage.click(score);
    EXPECT_EQ(stage.links, (QStringList{"corvane://module/dashboard", "corvane://module/dashboard"}));

    stage.show(widgetFreshEntry(), WidgetFamily::small, ColorScheme::dark);
    expectWidgetFixture("widget-small-dark", stage.capture("widget-small-dark"));
}

TEST_F(WidgetStateTest, MediumLayoutShowsThreeRowsAndLinksOnlyThem) {
    stage.show(widgetFreshEntry(), WidgetFamily::medium, ColorScheme::light);
    expectWidgetFixture("widget-medium-light", stage.capture("widget-medium-light"));
    EXPECT_EQ(stage.window()->width(), 364);
    EXPECT_EQ(stage.window()->height(), 170);
    const auto rows = stage.visibleItems("moduleRow");
    ASSERT_EQ(rows.size(), 3);
    for (QQuickItem* row : rows) stage.click(row);
    EXPECT_EQ(stage.links, (QStringList{"corvane://module/clean", "corvane://module/guardModule", "corvane://module/apps"}));
    // The rest of the medium widget opens nothing.
    stage.links.clear();
    stage.click(stage.item("ringScore"));
    stage.click(stage.item("mediumFooter"));
    stage.click(stage.item("barCaption"));
    EXPECT_TRUE(stage.links.isEmpty()) << stage.links.join(",").toStdString();

    stage.show(widgetFreshEntry(), WidgetFamily::medium, ColorScheme::dark);
    expectWidgetFixture("widget-medium-dark", stage.capture("widget-medium-dark"));
}

TEST_F(WidgetStateTest, MediumWithoutModulesOrRunAtCriticalPressure) {
    stage.show(widgetFreshEntry(widgetFreshSnapshot({}, false, WidgetMemoryPressureLevel::critical)), WidgetFamily::medium,
               ColorScheme::light);
    const auto texts = stage.capture("widget-medium-empty-critical-light");
    expectWidgetFixture("widget-medium-empty-critical-light", texts);
    EXPECT_TRUE(texts.contains(QJsonObject{{"text", "Run a scan to see module status."}}));
    EXPECT_TRUE(texts.contains(QJsonObject{{"text", "Memory pressure critical"}}));
    EXPECT_TRUE(stage.visibleItems("moduleRow").isEmpty());
}

// Before the app has a score (nothing scanned yet) the ring shows none, in both families and
// appearances; beside the pressure line stands the memory chip, not a calendar.
TEST_F(WidgetStateTest, NoScoreBeforeAScan) {
    auto snapshot = widgetFreshSnapshot({}, false);
    snapshot.healthScore.reset();
    for (const auto scheme : {ColorScheme::light, ColorScheme::dark}) {
        for (const auto family : CorvaneStatusWidget::supportedFamilies) {
            const std::string name = "widget-" + std::string(toString(family)) + "-unscored-" +
                                     (scheme == ColorScheme::dark ? "dark" : "light");
            SCOPED_TRACE(name);
            stage.show(widgetFreshEntry(snapshot), family, scheme);
            const auto texts = stage.capture(QString::fromStdString(name));
            expectWidgetFixture(QString::fromStdString(name), texts);
            QQuickItem* score = stage.item("ringScore");
            ASSERT_NE(score, nullptr);
            EXPECT_EQ(score->property("text").toString(), QString::fromUtf8("\u2013"));
            EXPECT_TRUE(stage.visibleItems("ringArc").isEmpty());
            for (const auto& text : texts) {
                EXPECT_FALSE(text.toObject().value("text").toString().contains("100")) << name;
            }
            if (family == WidgetFamily::medium) {
                QQuickItem* symbol = stage.item("mediumFooterSymbol");
                ASSERT_NE(symbol, nullptr);
                EXPECT_EQ(symbol->property("name").toString(), "memorychip");
            }
        }
    }
}

TEST_F(WidgetStateTest, AnIdThatIsNoModuleIsDrawnWithoutALink) {
    stage.show(widgetFreshEntry(widgetFreshSnapshot({{"clean/../../settings?x", "Odd", "from elsewhere", std::nullopt},
                                                     {"apps", "Apps", std::nullopt, std::nullopt}})),
               WidgetFamily::medium, ColorScheme::light);
    const auto rows = stage.visibleItems("moduleRow");
    ASSERT_EQ(rows.size(), 2);
    stage.click(rows[0]);
    stage.click(rows[1]);
    EXPECT_EQ(stage.links, QStringList{"corvane://module/apps"});
}

TEST_F(WidgetStateTest, ALongAmountShrinksThenIsCutOnOneLine) {
    auto snapshot = widgetFreshSnapshot();
    snapshot.reclaimedSpaceBytes = 999'999'999'999'999'999;
    stage.show(widgetFreshEntry(snapshot), WidgetFamily::small, ColorScheme::light);
    QQuickItem* amount = stage.item("smallReclaimed");
    ASSERT_NE(amount, nullptr);
    EXPECT_EQ(amount->property("lineCount").toInt(), 1);
    EXPECT_LE(amount->property("contentWidth").toReal(), amount->width() + 0.5);
}

} // namespace
} // namespace corvane::widget::testing
