// The storage map view inside the app's window, over the real view model: the shell's storage-map
// row shows it and its first build maps the temporary home; then each named state is placed on the
// view's own state object and captured in both appearances as storage-map-<state>-<appearance>,
// its visible texts equal to the committed fixture. A click on a list row reaches the graphic's
// selection, and the footer's review hands nothing to the view model without a scan. Every tile,
// wedge and the centre is an accessible, focusable button with the presenter's label that activates
// as a click does, and the review button speaks its value.

#include <QtCore/QElapsedTimer>
#include <QtGui/QAccessible>
#include <QtGui/QCursor>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "CorvaneApp/StorageMap/StorageMapViewController.hpp"
#include "CorvaneUI/Qt/Theme.hpp"
#include "ScreenStage.hpp"

namespace corvane::app::testing {
namespace {

constexpr std::int64_t mapStateGB = 1'000'000'000;

StorageNode mapStateNode(const std::string& path, std::int64_t size, bool folder, std::vector<StorageNode> children = {}) {
    StorageNode node;
    node.path = "/home/ada" + (path.empty() ? std::string() : "/" + path);
    node.name = path.empty() ? "ada" : std::filesystem::path(path).filename().string();
    node.sizeBytes = size;
    node.isDirectory = folder;
    node.children = std::move(children);
    return node;
}

// A home of large folders and files, sixty small files that combine into "Other", a folder whose
// only file is empty and a system-critical folder.
StorageNode mapStateTree() {
    std::vector<StorageNode> children{
        mapStateNode("Videos", 40 * mapStateGB, true,
                     {mapStateNode("Videos/trip.mov", 30 * mapStateGB, false),
                      mapStateNode("Videos/clips", 10 * mapStateGB, true,
                                   {mapStateNode("Videos/clips/a.mp4", 6 * mapStateGB, false),
                                    mapStateNode("Videos/clips/b.mp4", 4 * mapStateGB, false)})}),
        mapStateNode(".cache", 25 * mapStateGB, true,
                     {mapStateNode(".cache/thumbnails", 15 * mapStateGB, true),
                      mapStateNode(".cache/pip", 10 * mapStateGB, true)}),
        mapStateNode("Documents", 15 * mapStateGB, true,
                     {mapStateNode("Documents/report.pdf", 2 * mapStateGB, false),
                      mapStateNode("Documents/<img src=x>notes.txt", mapStateGB, false)}),
        mapStateNode("Music", 8 * mapStateGB, true),
        mapStateNode("backup.iso", 6 * mapStateGB, false),
        mapStateNode("Downloads", 3 * mapStateGB, true, {mapStateNode("Downloads/setup.run", 3 * mapStateGB, false)}),
        mapStateNode("Empty", 4096, true, {mapStateNode("Empty/zero.txt", 0, false)}),
    };
    auto shared = mapStateNode("Shared", 2 * mapStateGB, true, {mapStateNode("Shared/system.img", 2 * mapStateGB, false)});
    shared.selectable = false;
    shared.children[0].selectable = false;
    children.push_back(std::move(shared));
    for (int i = 0; i < 60; ++i) children.push_back(mapStateNode("small-" + std::to_string(10 + i) + ".dat", 10'000'000, false));
    return mapStateNode("", 100 * mapStateGB, true, std::move(children));
}

struct StorageMapScreenStateTest : ::testing::Test {
    void TearDown() override { ui::Theme::instance()->setAppearance(QStringLiteral("light")); }

    StorageMapViewController* openMap(ScreenStage& stage) {
        stage.model().setSelectedModule(CorvaneModule::storageMap);
        stage.settle();
        QQuickItem* view = stage.item(QStringLiteral("storageMapView"));
        if (!view) return nullptr;
        auto* controller = qvariant_cast<QObject*>(view->property("controller"));
        auto* map = qobject_cast<StorageMapViewController*>(controller);
        QElapsedTimer timer;
        timer.start();
        while (map && (map->state().isBuildingTree || !map->isIdle()) && timer.elapsed() < 30000) stage.settle();
        return map;
    }

    static StorageMapViewState built(StorageMapGraphicStyle style = StorageMapGraphicStyle::treemap) {
        StorageMapViewState state;
        state.tree = std::make_shared<const StorageMapTree>(mapStateTree());
        state.navigationState = StorageMapNavigator::initial(state.tree->root());
        state.graphicStyle = style;
        return state;
    }

    static void captureBoth(ScreenStage& stage, const QString& state) {
        for (const QString& appearance : {QStringLiteral("light"), QStringLiteral("dark")}) {
            ui::Theme::instance()->setAppearance(appearance);
            const QString name = QStringLiteral("storage-map-") + state + QLatin1Char('-') + appearance;
            expectFixture(name, stage.capture(name));
        }
        ui::Theme::instance()->setAppearance(QStringLiteral("light"));
    }
};

TEST_F(StorageMapScreenStateTest, EveryStateMatchesItsFixtureInBothAppearances) {
    ScreenStage stage;
    ASSERT_TRUE(stage.loaded());
    StorageMapViewController* map = openMap(stage);
    ASSERT_NE(map, nullptr);
    // The first build mapped the temporary home.
    ASSERT_TRUE(map->state().tree);
    EXPECT_EQ(map->state().tree->root().path, stage.home().string());
    map->setCandidates({});

    StorageMapViewState building;
    building.isBuildingTree = true;
    map->setState(building);
    captureBoth(stage, QStringLiteral("building"));

    map->setState({});
    captureBoth(stage, QStringLiteral("not-built"));

    StorageMapViewState unreadable;
    unreadable.statusMessage = StorageMapViewRules::unreadableRootMessage("/home/ada/missing", HomeLayoutKind::macOS);
    map->setState(unreadable);
    captureBoth(stage, QStringLiteral("unreadable"));

    auto treemap = built();
    treemap.selectionState.selectedPath = "/home/ada/backup.iso";
    treemap.selectionState.hoveredPath = "/home/ada/Videos";
    map->setState(treemap);
    captureBoth(stage, QStringLiteral("treemap"));

    auto drilled = built();
    StorageMapViewRules::handleTap(drilled, "/home/ada/Videos", true);
    map->setState(drilled);
    captureBoth(stage, QStringLiteral("drilled"));

    auto sunburst = built(StorageMapGraphicStyle::sunburst);
    sunburst.selectionState.selectedPath = "/home/ada/Documents";
    map->setState(sunburst);
    captureBoth(stage, QStringLiteral("sunburst"));

    auto nothing = built();
    StorageMapViewRules::drillRow(nothing, "/home/ada/Empty", true, false);
    map->setState(nothing);
    captureBoth(stage, QStringLiteral("nothing-to-draw"));

    auto blocked = built();
    blocked.selectionState.selectedPath = "/home/ada/Shared";
    map->setState(blocked);
    captureBoth(stage, QStringLiteral("blocked"));
    QQuickItem* review = stage.item(QStringLiteral("storageMapReview"));
    ASSERT_NE(review, nullptr);
    EXPECT_FALSE(review->isEnabled());

    auto unscanned = built();
    unscanned.selectionState.selectedPath = "/home/ada/Documents/report.pdf";
    StorageMapViewRules::drillRow(unscanned, "/home/ada/Documents", true, false);
    unscanned.selectionState.selectedPath = "/home/ada/Documents/report.pdf";
    map->setState(unscanned);
    stage.settle();
    QQuickItem* reviewButton = stage.item(QStringLiteral("storageMapReview"));
    ASSERT_NE(reviewButton, nullptr);
    const QPointF centre = reviewButton->mapToScene(QPointF(reviewButton->width() / 2, reviewButton->height() / 2));
    QTest::mouseClick(stage.window(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    EXPECT_FALSE(stage.model().pendingManualActionCandidate());
    captureBoth(stage, QStringLiteral("unscanned-review"));
}

TEST_F(StorageMapScreenStateTest, ARowClickSelectsTheSameItemAsTheGraphic) {
    ScreenStage stage;
    ASSERT_TRUE(stage.loaded());
    StorageMapViewController* map = openMap(stage);
    ASSERT_NE(map, nullptr);
    map->setState(built());
    stage.settle();
    QQuickItem* row = stage.item(QStringLiteral("storageMapRow_1"));
    ASSERT_NE(row, nullptr);
    const QPointF centre = row->mapToScene(QPointF(row->width() / 2, row->height() / 2));
    QTest::mouseClick(stage.window(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    stage.settle();
    EXPECT_EQ(map->selectedPath(), "/home/ada/.cache");
    QTest::mouseDClick(stage.window(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    stage.settle();
    EXPECT_EQ(StorageMapViewRules::currentNode(map->state())->path, "/home/ada/.cache");

    // A click on the graphic goes through the C++ hit test: the largest tile fills the top left.
    QQuickItem* graphic = stage.item(QStringLiteral("storageMapGraphic"));
    ASSERT_NE(graphic, nullptr);
    const QPointF corner = graphic->mapToScene(QPointF(20, 20));
    QTest::mouseClick(stage.window(), Qt::LeftButton, Qt::NoModifier, corner.toPoint());
    stage.settle();
    EXPECT_EQ(map->selectedPath(), "/home/ada/.cache/thumbnails");
}

// The accessible interface of a named item, or null.
QAccessibleInterface* mapAccessible(ScreenStage& stage, const QString& objectName) {
    QQuickItem* item = stage.item(objectName);
    return item ? QAccessible::queryAccessibleInterface(item) : nullptr;
}

// The graphic's item drawn for a path, by its place in the graphic.
QString mapItemName(const StorageMapViewController& map, const std::string& path) {
    const auto& items = map.folderPresentation()->graphic.items;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].path == path) return QStringLiteral("storageMapItem_%1").arg(i);
    }
    return {};
}

TEST_F(StorageMapScreenStateTest, EveryTileAndWedgeIsAFocusableButtonWithItsLabel) {
    ScreenStage stage;
    ASSERT_TRUE(stage.loaded());
    StorageMapViewController* map = openMap(stage);
    ASSERT_NE(map, nullptr);
    for (const auto style : {StorageMapGraphicStyle::treemap, StorageMapGraphicStyle::sunburst}) {
        SCOPED_TRACE(toString(style));
        map->setState(built(style));
        stage.settle();
        const auto& items = map->folderPresentation()->graphic.items;
        ASSERT_FALSE(items.empty());
        bool sawCombined = false;
        for (std::size_t i = 0; i < items.size(); ++i) {
            QAccessibleInterface* accessible = mapAccessible(stage, QStringLiteral("storageMapItem_%1").arg(i));
            ASSERT_NE(accessible, nullptr) << items[i].path;
            EXPECT_EQ(accessible->role(), QAccessible::Button);
            EXPECT_EQ(accessible->text(QAccessible::Name).toStdString(), items[i].accessibilityLabel);
            EXPECT_EQ(accessible->text(QAccessible::Description).toStdString(), items[i].accessibilityHint);
            EXPECT_TRUE(accessible->state().focusable) << items[i].path;
            EXPECT_TRUE(accessible->actionInterface() &&
                        accessible->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
            // The rectangle a screen reader shows lies on the drawn shape.
            EXPECT_GT(accessible->rect().width(), 0) << items[i].path;
            sawCombined = sawCombined || accessible->text(QAccessible::Name).endsWith(" small items combined");
        }
        // The tiles' "Other" says how many small items it combines.
        EXPECT_EQ(sawCombined, style == StorageMapGraphicStyle::treemap);
    }
    QAccessibleInterface* tile = nullptr;
    map->setState(built());
    stage.settle();
    tile = mapAccessible(stage, mapItemName(*map, "/home/ada/Videos"));
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->text(QAccessible::Name), "Videos, folder, 40 GB, 40 percent of ada");
    EXPECT_EQ(tile->text(QAccessible::Description), "Activates drill-down into this folder.");
}

TEST_F(StorageMapScreenStateTest, ActivatingATileWedgeOrTheCentreDoesWhatAClickDoes) {
    ScreenStage stage;
    ASSERT_TRUE(stage.loaded());
    StorageMapViewController* map = openMap(stage);
    ASSERT_NE(map, nullptr);

    // A screen reader's press on a folder tile drills into it, as a click does.
    map->setState(built());
    stage.settle();
    QAccessibleInterface* videos = mapAccessible(stage, mapItemName(*map, "/home/ada/Videos"));
    ASSERT_NE(videos, nullptr);
    videos->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    stage.settle();
    EXPECT_EQ(StorageMapViewRules::currentNode(map->state())->path, "/home/ada/Videos");
    EXPECT_EQ(map->selectedPath(), "/home/ada/Videos");

    // The keyboard: Tab reaches the items, focus lights the item up, Return activates it; a file
    // is only selected. The pointer rests off the graphic (the display's pointer starts in the
    // middle of the screen, over a tile, and would light that one up instead).
    QCursor::setPos(stage.window()->mapToGlobal(QPoint(2, 2)));
    QTest::mouseMove(stage.window(), QPoint(2, 2));
    map->setState(built());
    stage.settle();
    QQuickItem* backup = stage.item(mapItemName(*map, "/home/ada/backup.iso"));
    ASSERT_NE(backup, nullptr);
    EXPECT_TRUE(backup->activeFocusOnTab());
    backup->forceActiveFocus(Qt::TabFocusReason);
    stage.settle();
    EXPECT_EQ(map->hoveredPath(), "/home/ada/backup.iso");
    QTest::keyClick(stage.window(), Qt::Key_Return);
    stage.settle();
    EXPECT_EQ(map->selectedPath(), "/home/ada/backup.iso");
    EXPECT_EQ(StorageMapViewRules::currentNode(map->state())->path, "/home/ada");
    // Space on a folder drills, and the focus stays in the graphic, on the new folder's first item.
    QQuickItem* cache = stage.item(mapItemName(*map, "/home/ada/.cache"));
    ASSERT_NE(cache, nullptr);
    cache->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(stage.window(), Qt::Key_Space);
    stage.settle();
    EXPECT_EQ(StorageMapViewRules::currentNode(map->state())->path, "/home/ada/.cache");
    QQuickItem* first = stage.item(QStringLiteral("storageMapItem_0"));
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->hasActiveFocus());

    // The sunburst's centre: labelled, and its activation goes up one level.
    auto drilled = built(StorageMapGraphicStyle::sunburst);
    StorageMapViewRules::handleTap(drilled, "/home/ada/Videos", true);
    map->setState(drilled);
    stage.settle();
    QAccessibleInterface* centre = mapAccessible(stage, QStringLiteral("storageMapCentre"));
    ASSERT_NE(centre, nullptr);
    EXPECT_EQ(centre->role(), QAccessible::Button);
    EXPECT_EQ(centre->text(QAccessible::Name), "Center, Videos, 40 GB. Activates to go up one level.");
    EXPECT_TRUE(centre->state().focusable);
    centre->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    stage.settle();
    EXPECT_EQ(StorageMapViewRules::currentNode(map->state())->path, "/home/ada");
}

TEST_F(StorageMapScreenStateTest, TheReviewButtonSpeaksItsValue) {
    ScreenStage stage;
    ASSERT_TRUE(stage.loaded());
    StorageMapViewController* map = openMap(stage);
    ASSERT_NE(map, nullptr);
    auto selected = built();
    selected.selectionState.selectedPath = "/home/ada/backup.iso";
    map->setState(selected);
    stage.settle();
    QAccessibleInterface* review = mapAccessible(stage, QStringLiteral("storageMapReview"));
    ASSERT_NE(review, nullptr);
    EXPECT_EQ(review->text(QAccessible::Name), "Review removal of backup.iso");
    EXPECT_TRUE(review->text(QAccessible::Description).startsWith(QStringLiteral("6 GB. Opens the existing review-first")))
        << review->text(QAccessible::Description).toStdString();

    auto blocked = built();
    blocked.selectionState.selectedPath = "/home/ada/Shared";
    map->setState(blocked);
    stage.settle();
    review = mapAccessible(stage, QStringLiteral("storageMapReview"));
    ASSERT_NE(review, nullptr);
    EXPECT_TRUE(review->text(QAccessible::Description).startsWith(QStringLiteral("Blocked by safety policy. ")))
        << review->text(QAccessible::Description).toStdString();
}

} // namespace
} // namespace corvane::app::testing
