// The pages of a seeded home inside the app's window, over the real view model after a scan that
// found what such a home holds (caches, logs, two autostart entries whose program is gone, a Trash
// with items, nothing for Guard): no text draws over another where texts wrap at one width and not
// at another. Each page is reached as a person does (Tune before the scan, the scan, Clean's
// results, the page), then turned dark, narrowed to the window's minimum (1024 by 640), turned
// light, widened part way and in full again and opened anew at the minimum: Clean's review group
// cards (each description against its Items and Size figures), Activity's recommendation cards
// (the module's pill against the description) and recent events (each message and module line
// against the dividers), and Guard's "No findings" (its Scan Guard button against the sentence).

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

struct SeededPage {
    const char* name;
    CorvaneModule module;
    // The items whose texts must keep apart, each on its own, and how many the page shows at least.
    const char* container;
    int atLeast;
    // Dividers that no text may cross either, by name; may be null.
    const char* rule = nullptr;
};

struct SeededStep {
    const char* appearance;
    int width;
    int height;
    // Opens the page anew from the dashboard, after the window took the step's size and appearance.
    bool opens;
};

// One page per case, so the shards of the screen tests share the pages' work.
struct SeededPagesLayoutTest : ::testing::TestWithParam<SeededPage> {
    void TearDown() override { ui::Theme::instance()->setAppearance(QStringLiteral("light")); }
};

void seededCollect(QQuickItem* item, const QString& name, QList<QQuickItem*>& found) {
    if (!item->isVisible()) return;
    if (item->objectName() == name) {
        found.append(item);
        return;
    }
    for (QQuickItem* child : item->childItems()) seededCollect(child, name, found);
}

// Scrolls the page so that `item` shows near the window's top, as a person scrolls down to it.
void seededScrollTo(QQuickItem* item) {
    for (QQuickItem* at = item->parentItem(); at; at = at->parentItem()) {
        if (!at->inherits("QQuickFlickable")) continue;
        auto* content = qvariant_cast<QQuickItem*>(at->property("contentItem"));
        if (!content) return;
        const qreal room = std::max<qreal>(0, at->property("contentHeight").toReal() - at->height());
        at->setProperty("contentY", std::clamp<qreal>(item->mapToItem(content, QPointF(0, 0)).y() - 120, 0, room));
        return;
    }
}

TEST_P(SeededPagesLayoutTest, NoTextDrawsOverAnother) {
    const SeededPage& page = GetParam();
    // The page as first opened, turned dark, narrowed to the window's minimum, turned light and
    // widened part way and in full again; then opened anew at the minimum in either appearance.
    const SeededStep steps[] = {
        {"light", 1440, 900, false}, {"dark", 1440, 900, false}, {"dark", 1024, 640, false},
        {"light", 1024, 640, false}, {"light", 1200, 800, false}, {"light", 1440, 900, false},
        {"light", 1024, 640, true},  {"dark", 1024, 640, true},
    };
    ScreenStageOptions options;
    options.cleanFindings = seededhome::cleanFindings();
    options.modulesFindingNothing = {CorvaneModule::guardModule};
    options.insights = true;
    ScreenStage stage(options);
    ASSERT_TRUE(stage.loaded());
    // A person's way there: a look at Tune's "Not scanned yet" (the module pages share one
    // empty state, its sentence then on two lines), the scan from the dashboard, Clean's results
    // (the empty state hidden), then the page.
    for (const auto module : {CorvaneModule::tune, CorvaneModule::dashboard}) {
        stage.model().setSelectedModule(module);
        stage.settle();
    }
    ASSERT_TRUE(stage.runScan());
    for (const auto module : {CorvaneModule::clean, page.module}) {
        stage.model().setSelectedModule(module);
        stage.settle();
    }
    for (const auto& step : steps) {
        const std::string where = std::string(page.name) + "-" + step.appearance + "-" + std::to_string(step.width);
        SCOPED_TRACE(where + (step.opens ? " (opened anew)" : ""));
        if (step.opens) stage.model().setSelectedModule(CorvaneModule::dashboard);
        stage.preferences().setAppearance(QString::fromLatin1(step.appearance));
        stage.window()->resize(step.width, step.height);
        // The page follows the window's new size once the display has confirmed it.
        EXPECT_TRUE(QTest::qWaitFor([&] { return stage.window()->contentItem()->width() == step.width; }));
        stage.settle();
        if (step.opens) {
            stage.model().setSelectedModule(page.module);
            stage.settle();
        }
        QList<QQuickItem*> containers;
        seededCollect(stage.window()->contentItem(), QString::fromLatin1(page.container), containers);
        ASSERT_GE(containers.size(), page.atLeast);
        // Twice: the page's height may still follow the last change of size.
        for (int pass = 0; pass < 2; ++pass) {
            seededScrollTo(containers.front());
            stage.settle();
        }
        for (QQuickItem* container : containers) {
            const QStringList rules = page.rule ? QStringList{QString::fromLatin1(page.rule)} : QStringList{};
            EXPECT_EQ(ui::testing::overlappingTexts(container, rules).join(QStringLiteral("; ")).toStdString(), "");
        }
        if (!step.opens) stage.capture(QStringLiteral("seeded-") + QString::fromStdString(where));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Pages, SeededPagesLayoutTest,
    ::testing::Values(SeededPage{"clean", CorvaneModule::clean, "resultGroupTile", 4},
                      SeededPage{"guard", CorvaneModule::guardModule, "moduleEmptyState", 1},
                      SeededPage{"activity", CorvaneModule::activity, "recommendationCard", 1},
                      SeededPage{"activityEvents", CorvaneModule::activity, "eventsSection", 1, "eventDivider"}),
    [](const ::testing::TestParamInfo<SeededPage>& info) { return std::string(info.param.name); });

} // namespace
} // namespace corvane::app::testing
