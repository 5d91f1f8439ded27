// The shredder page, the Screen Cleaning card and the tools page in their snapshot states. Each
// state is written as <name>.png and .json by the shared capture writer, and its visible texts
// must equal the committed fixture (CORVANE_UPDATE_TOOLS_FIXTURES=1 rewrites the fixtures
// instead). Clicks and keys alone must reach the models, and under Reduce Motion the countdown
// ring's arc jumps.

#include <QtCore/QDir>
#include <QtGui/QCursor>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtQuick/QQuickWindow>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "CorvaneApp/ScreenCleaning/ScreenCleaningController.hpp"
#include "CorvaneApp/ShredderScreen/ShredderPresentationVariant.hpp"
#include "CorvaneApp/ShredderScreen/ShredderScreenModel.hpp"
#include "CorvaneApp/ToolsScreen/ToolsScreenModel.hpp"
#include "CorvaneCore/Actions/ShredderExecutor.hpp"
#include "CorvaneUI/Qt/ScreenCapture.hpp"
#include "CorvaneUI/Qt/Theme.hpp"
#include "KeyboardDriving.hpp"
#include "Maintenance/ScreenCleaningSessionFakes.hpp"
#include "RenderSupport.hpp"
#include "TextFixtures.hpp"

namespace corvane::app {

// The shredder page's model as the page sees it, holding a fixed presentation and recording calls.
class ShredderStandIn : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantMap presentation MEMBER presentation CONSTANT)
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)
    Q_PROPERTY(QObject* rows READ rowsObject CONSTANT)

public:
    // Exposed as CONSTANT, so there is no change signal: show() has to fill it before the scene
    // loads, and a later change would not reach the page's bindings.
    QVariantMap presentation;
    // One entry per recorded call, in order. Tests compare the whole list, so a doubled, missing
    // or misplaced call fails as well as a wrong one.
    QStringList calls;
    ShredderRowsModel rows;

    // Converts the presentation with the app's own function and fills the row model, so the page
    // gets both halves from the same presenter result.
    void show(const ShredderPresentation& shown) {
        presentation = shredderPresentationVariant(shown);
        rows.setRows(shown.rows);
    }
    QObject* rowsObject() { return &rows; }

    // The texts and the bar width come from the app's own code, not from copies kept here, so a
    // change there shows up in the captures.
    QVariantMap texts() const { return ShredderScreenModel::texts(); }
    Q_INVOKABLE double fillWidth(double fraction, double width) const { return ShredderPresenter::fillWidth(fraction, width); }
    Q_INVOKABLE void addUrls(const QVariantList&) { calls << "addUrls"; }
    Q_INVOKABLE void confirmItem(const QString& id) { calls << "confirm:" + id; }
    Q_INVOKABLE void unconfirmItem(const QString& id) { calls << "undo:" + id; }
    Q_INVOKABLE void removeItem(const QString& id) { calls << "remove:" + id; }
    Q_INVOKABLE void clearQueue() { calls << "clearQueue"; }
    Q_INVOKABLE void setPassPlanIndex(int index) { calls << "plan:" + QString::number(index); }
    // Accepted so that the page can call it, but not recorded. The drop highlight comes from the
    // presentation alone, as in shredderDropTarget.
    Q_INVOKABLE void setDropTargeted(bool) {}
    Q_INVOKABLE void requestShred() { calls << "requestShred"; }
    Q_INVOKABLE void dismissShredAlert() {}
    Q_INVOKABLE void startShred() { calls << "startShred"; }
};

namespace {

using ui::testing::RenderedScene;
using Row = ShredQueue::ItemStatus;

// Moves the pointer outside the window, so that no item is drawn hovered because of where the
// cursor happened to be. Both the window's own mouse position and the system cursor are moved, and
// the events are processed before anything is grabbed.
void toolsParkPointer(RenderedScene& scene) {
    QTest::mouseMove(scene.window(), QPoint(-50, -50));
    QCursor::setPos(scene.window()->mapToGlobal(QPoint(-50, -50)));
    QCoreApplication::processEvents();
}

// Parks the pointer, writes the capture, then checks the visible texts. A failed ASSERT leaves
// only this helper, not the test that called it, so callers make it their last step.
void toolsCapture(RenderedScene& scene, const QString& name) {
    toolsParkPointer(scene);
    const char* output = std::getenv("CORVANE_RENDER_OUTPUT");
    // The output directory has no default: an unset or empty variable fails the test before
    // anything is written.
    ASSERT_TRUE(output && *output);
    QDir().mkpath(QString::fromLocal8Bit(output));
    QString error;
    ASSERT_TRUE(ui::writeScreenCapture(scene.window(), QDir(QString::fromLocal8Bit(output)).filePath(name + ".png"), &error))
        << error.toStdString();
    ui::testing::expectTextFixture("CORVANE_TOOLS_FIXTURES", "CORVANE_UPDATE_TOOLS_FIXTURES", name,
                                  ui::visibleTexts(scene.window()->contentItem()));
}

// Every item of the tree below `root` with that object name, in tree order.
QList<QQuickItem*> toolsItemsNamed(QQuickItem* root, const QString& name) {
    QList<QQuickItem*> found;
    for (QQuickItem* child : root->childItems()) {
        // A hidden item is left out, but its children are still visited. Qt reports a child of a
        // hidden parent as hidden too, so none of those get in. `root` itself is never matched.
        if (child->objectName() == name && child->isVisible()) found << child;
        // Descending right after testing the child gives parent before children and siblings in
        // order, which the click tests rely on.
        found << toolsItemsNamed(child, name);
    }
    return found;
}

// GoogleTest allows only letters, digits and underscores in a parameter's name, so "empty-light"
// becomes "empty_light". The capture and fixture names keep the hyphen.
std::string toolsTestName(std::string name) {
    for (auto& ch : name) {
        if (ch == '-') ch = '_';
    }
    return name;
}

// ---- The shredder page.

ShredQueue::QueueItem renderItem(const char* id, const char* name, Row status, bool confirmed, std::int64_t size,
                                 const char* message = nullptr, double fraction = 0) {
    ShredQueue::QueueItem item;
    item.id = id;
    item.url = std::string("/home/user/Documents/") + name;
    item.sizeBytes = size;
    item.isConfirmed = confirmed;
    item.status = status;
    item.fileFraction = fraction;
    // Null means that the item keeps its default message; assigning a null pointer to a string
    // would be undefined.
    if (message) item.message = message;
    return item;
}

struct ShredderState {
    const char* name;
    const char* appearance;
    // Fills the caller's vector and returns the rest of the input. The input only points at its
    // items, so they need an owner that lives until the presentation is made.
    std::function<ShredderInput(std::vector<ShredQueue::QueueItem>&)> input;
};

ShredderInput shredderEmpty(std::vector<ShredQueue::QueueItem>&) { return {}; }

ShredderInput shredderRunning(std::vector<ShredQueue::QueueItem>& items) {
    // One row in progress, one confirmed and waiting, one not yet confirmed: the running page has
    // to draw the three side by side.
    items = {renderItem("1", "tax-return-2019.pdf", Row::shredding, true, 2'400'000, nullptr, 0.4),
             renderItem("2", "old-passport-scan.png", Row::queued, true, 5'100'000, ShredQueue::confirmedMessage.data()),
             renderItem("3", "notes.txt", Row::queued, false, 12'000)};
    ShredderInput input;
    input.isRunning = true;
    // Repeats the first row's path and its 0.4, so that the row and the overall progress describe
    // the same moment.
    input.overallProgress = ShredProgress{"/home/user/Documents/tax-return-2019.pdf", 0, 3, 0, 1, 0.4, 0.125};
    return input;
}

ShredderInput shredderFinished(std::vector<ShredQueue::QueueItem>& items) {
    // One row for each outcome and one that was never confirmed. The messages are written out
    // here, so the page is tested with long texts without running the shredder.
    items = {renderItem("1", "tax-return-2019.pdf", Row::shredded, true, 2'400'000,
                        "Shredded with 1 pass(es), truncated, and unlinked. The file bypassed the Trash and cannot be restored from Corvane.", 1),
             renderItem("2", "old-passport-scan.png", Row::refused, true, 5'100'000,
                        "Refused because the confirmation token expired. Confirm this file again."),
             renderItem("3", "locked.db", Row::failed, true, 80'000, "Writing pass 1 failed: No space left on device."),
             renderItem("4", "notes.txt", Row::queued, false, 12'000)};
    ShredderInput input;
    // Has to agree with the rows above: one shredded file of 2,400,000 bytes, one refused, one
    // failed. The unconfirmed notes.txt is in none of the counts.
    input.summaryText = "Shredding complete: 1 shredded (2400000 bytes reclaimed), 1 refused, 1 failed.";
    // Taken from the executor, so a reworded caveat shows up as a fixture difference.
    input.summaryCaveat = std::string(ShredderExecutor::recoverabilityCaveat);
    return input;
}

ShredderInput shredderDropTarget(std::vector<ShredQueue::QueueItem>& items) {
    items = {renderItem("3", "notes.txt", Row::queued, false, 12'000)};
    ShredderInput input;
    input.isDropTargeted = true;
    input.queueMessage = "Added 1 file(s). 1 folder(s) skipped \u2014 the shredder never recurses into directories; add individual files instead.";
    return input;
}

ShredderInput shredderAlert(std::vector<ShredQueue::QueueItem>& items) {
    // Both items are confirmed, so the pending alert has two files to speak of, under the
    // three-pass plan instead of the default one.
    items = {renderItem("1", "a.txt", Row::queued, true, 1000), renderItem("2", "b.txt", Row::queued, true, 2000)};
    ShredderInput input;
    input.passPlan = ShredPassPlan::threePassPattern();
    input.pendingShredAlert = true;
    return input;
}

ShredderInput shredderStore(std::vector<ShredQueue::QueueItem>&) {
    ShredderInput input;
    // The only difference from the empty state is the edition, so what differs between the two
    // captures comes from it.
    input.directEdition = false;
    return input;
}

class ShredderRender : public ::testing::TestWithParam<ShredderState> {};

TEST_P(ShredderRender, MatchesItsFixture) {
    const auto& state = GetParam();
    // A fixed locale and time zone keep sizes and numbers the same on every machine; otherwise the
    // text fixtures would depend on the system's settings.
    static const LocaleFormatters formatters("en_US", FormattingEnvironment{"en_US", "UTC"});
    std::vector<ShredQueue::QueueItem> items;
    auto input = state.input(items);
    // Set here for every state, after the state's function has filled the vector. The vector must
    // not go away before present() has run.
    input.items = &items;
    // The same prefix that renderItem puts before each name.
    input.homeDirectory = "/home/user";
    input.formatters = &formatters;
    // Declared before the scene and so destroyed after it: the page holds a plain pointer to it
    // for as long as it is loaded.
    ShredderStandIn standIn;
    standIn.show(ShredderPresenter::present(input));
    RenderedScene scene(QStringLiteral("shredder"), QString::fromLatin1(state.appearance),
                        {{QStringLiteral("shredder"), QVariant::fromValue<QObject*>(&standIn)}});
    ASSERT_TRUE(scene.loaded()) << scene.errors().toStdString();
    toolsCapture(scene, QStringLiteral("shredder-%1").arg(QLatin1String(state.name)));
}

// Each row needs a committed fixture called "shredder-" plus its name. The light and dark rows of
// a state share one input function, so they differ in appearance only.
INSTANTIATE_TEST_SUITE_P(States, ShredderRender,
                         ::testing::Values(ShredderState{"empty-light", "light", shredderEmpty},
                                           ShredderState{"empty-dark", "dark", shredderEmpty},
                                           ShredderState{"running-light", "light", shredderRunning},
                                           ShredderState{"finished-light", "light", shredderFinished},
                                           ShredderState{"finished-dark", "dark", shredderFinished},
                                           ShredderState{"drop-target-light", "light", shredderDropTarget},
                                           ShredderState{"alert-light", "light", shredderAlert},
                                           ShredderState{"store-edition-light", "light", shredderStore}),
                         [](const auto& info) { return toolsTestName(info.param.name); });

// A shredder page over a queue of its own, presented once, in one appearance.
struct ShredderRenderStage {
    std::vector<ShredQueue::QueueItem> items;
    ShredderStandIn standIn;
    RenderedScene scene;

    ShredderRenderStage(std::vector<ShredQueue::QueueItem> queued, const char* appearance)
        : items(std::move(queued)), scene(present(items, standIn), QString::fromLatin1(appearance),
                                          {{QStringLiteral("shredder"), QVariant::fromValue<QObject*>(&standIn)}}) {}

    static QString present(const std::vector<ShredQueue::QueueItem>& items, ShredderStandIn& standIn) {
        static const LocaleFormatters formatters("en_US", FormattingEnvironment{"en_US", "UTC"});
        ShredderInput input;
        input.items = &items;
        input.formatters = &formatters;
        standIn.show(ShredderPresenter::present(input));
        return QStringLiteral("shredder");
    }
};

// The same control does different things by status: on a queued, unconfirmed row it confirms, on a
// refused one it removes, although that item is still marked as confirmed.
TEST(ShredderRenderControls, RowButtonsActOnTheirItem) {
    ShredderRenderStage stage({renderItem("first", "a.txt", Row::queued, false, 1000),
                               renderItem("second", "b.txt", Row::refused, true, 1000)},
                              "light");
    RenderedScene& scene = stage.scene;
    ShredderStandIn& standIn = stage.standIn;
    ASSERT_TRUE(scene.loaded()) << scene.errors().toStdString();
    toolsParkPointer(scene);
    scene.grab(false);
    const auto controls = toolsItemsNamed(scene.root(), QStringLiteral("rowControl"));
    ASSERT_EQ(controls.size(), 2);
    for (auto* control : controls) QTest::mouseClick(scene.window(), Qt::LeftButton, Qt::NoModifier, scene.centerOf(control).toPoint());
    EXPECT_EQ(standIn.calls, (QStringList{"confirm:first", "remove:second"}));
}

// The three-pass plan names the bytes it writes, "0x55" and "0xAA": the label must draw the letter
// x as typed. The product font's contextual alternates turn an x between digits into a
// multiplication sign, so with them the label would draw exactly what "0×55" draws.
TEST(ShredderRenderText, ThePassPlanDrawsItsHexCodesAsTyped) {
    ShredderRenderStage stage({}, "light");
    RenderedScene& scene = stage.scene;
    ASSERT_TRUE(scene.loaded()) << scene.errors().toStdString();
    scene.grab(false);
    QQuickItem* label = nullptr;
    for (auto* item : toolsItemsNamed(scene.root(), QStringLiteral("segmentLabel"))) {
        // Other segments carry the same object name; the label is picked by its text.
        if (item->property("text").toString().contains(QStringLiteral("0x55"))) label = item;
    }
    ASSERT_NE(label, nullptr);
    // Taken from the label on the page, so the comparison uses whatever font features the page has
    // set and not a font built here.
    const QFont font = qvariant_cast<QFont>(label->property("font"));
    // Draws on the same blank canvas at the same baseline each time, so two images can differ only
    // by their glyphs.
    const auto draw = [&](const QString& text) {
        QImage image(240, 40, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QPointF(4, 28), text);
        painter.end();
        return image;
    };
    // QImage compares pixels. With the substitution active both strings would give the same
    // picture, so a difference proves that the x stayed an x.
    EXPECT_NE(draw(QStringLiteral("0x55")), draw(QStringLiteral("0\u00d755")));
}

// The hero's tile is translucent: the two documents beside it must end at its edge, or the one
// under it shows through. A document's drawing fills the middle two thirds of its symbol's frame.
TEST(ShredderRenderLayout, TheHerosDocumentsStopAtTheTilesEdge) {
    ShredderRenderStage stage({}, "dark");
    RenderedScene& scene = stage.scene;
    ASSERT_TRUE(scene.loaded()) << scene.errors().toStdString();
    scene.grab(false);
    const auto tiles = toolsItemsNamed(scene.root(), QStringLiteral("forgeTile"));
    const auto documents = toolsItemsNamed(scene.root(), QStringLiteral("forgeDocument"));
    // Exact counts, because a renamed item would otherwise leave the loop below with nothing to
    // check.
    ASSERT_EQ(tiles.size(), 1);
    ASSERT_EQ(documents.size(), 2);
    const qreal tileLeft = tiles[0]->mapToScene(QPointF(0, 0)).x();
    for (const QQuickItem* document : documents) {
        // The middle two thirds leave a sixth free on each side, so the drawing ends at five
        // sixths of the width: in a frame 60 wide it runs from 10 to 50. Scene coordinates make it
        // comparable with the tile, whatever the items' parents are.
        const qreal drawnRight = document->mapToScene(QPointF(document->width() * 5 / 6, 0)).x();
        // Touching the edge is allowed, overlapping is not.
        EXPECT_LE(drawnRight, tileLeft);
    }
}

// ---- The Screen Cleaning card.

struct CleaningRenderStage {
    // The stage keeps its own hold on the clock and the installer that the controller uses, so a
    // test can move time, deliver input or refuse the lock from outside.
    std::shared_ptr<corvane::testing::FakeScreenCleaningClock> clock = std::make_shared<corvane::testing::FakeScreenCleaningClock>();
    std::shared_ptr<corvane::testing::FakeInputLockInstaller> installer = std::make_shared<corvane::testing::FakeInputLockInstaller>();
    std::unique_ptr<ScreenCleaningController> controller;

    CleaningRenderStage() {
        ScreenCleaningController::Services services;
        services.session = {installer, clock, std::make_shared<corvane::testing::FakeAccessibilityProvider>(),
                            std::make_shared<corvane::testing::FakeTerminationObserver>(), nullptr};
        // Reports success without opening anything.
        services.openLink = [](const std::string&) { return true; };
        // The configuration of the layout the card's texts follow, as the app builds it.
        controller = std::make_unique<ScreenCleaningController>(
            ScreenCleaningConfiguration::standard(HomeLayout::processKind()), services);
    }
    // Ends the controller first, while the stage still holds the clock and the installer.
    ~CleaningRenderStage() { controller.reset(); }

    // Handles whatever a clock step has posted to the event loop before the caller looks at the
    // page.
    void settle() { QCoreApplication::processEvents(); }
};

struct CleaningState {
    const char* name;
    const char* appearance;
    // Brings the controller into the state before the scene is loaded, so the page's first frame
    // already shows it.
    void (*drive)(CleaningRenderStage&);
};

void cleaningIdle(CleaningRenderStage&) {}
void cleaningActive(CleaningRenderStage& stage) {
    stage.controller->start();
    // The Command key arrives at 14.6 seconds and the picture is taken 0.4 seconds later, at 15,
    // so the card is caught shortly after the key press and on a whole second.
    stage.clock->advance(14.6);
    stage.installer->deliver(corvane::testing::screenCleaningModifiers(ScreenCleaningModifierFlags::command));
    stage.clock->advance(0.4);
    stage.settle();
}
void cleaningFinished(CleaningRenderStage& stage) {
    // The duration is chosen before the start, and 31 seconds take the clock past the end of the
    // 30, so the session runs out by itself instead of being stopped.
    stage.controller->selectDuration(30);
    stage.controller->start();
    stage.clock->advance(31);
    stage.settle();
}
void cleaningUnavailable(CleaningRenderStage& stage) {
    // Has to be set before start(), which is when the session asks for the lock.
    stage.installer->refuse = true;
    stage.controller->start();
}

class CleaningRender : public ::testing::TestWithParam<CleaningState> {};

TEST_P(CleaningRender, MatchesItsFixture) {
    const auto& state = GetParam();
    // Outlives the scene, which is given only a raw pointer to the controller.
    CleaningRenderStage stage;
    state.drive(stage);
    RenderedScene scene(QStringLiteral("cleaning"), QString::fromLatin1(state.appearance),
                        {{QStringLiteral("controller"), QVariant::fromValue<QObject*>(stage.controller.get())}});
    ASSERT_TRUE(scene.loaded()) << scene.errors().toStdString();
    toolsCapture(scene, QStringLiteral("cleaning-card-%1").arg(QLatin1String(state.name)));
}

INSTANTIATE_TEST_SUITE_P(States, CleaningRender,
                         ::testing::Values(CleaningState{"idle-light", "light", cleaningIdle},
                                           CleaningState{"idle-dark", "dark", cleaningIdle},
                                           CleaningState{"active-light", "light", cleaningActive},
                                           CleaningState{"active-dark", "dark", cleaningActive},
                                           CleaningState{"finished-light", "light", cleaningFinished},
                                           CleaningState{"unavailable-light", "light", cleaningUnavailable}),
                         [](const auto& info) { return toolsTestName(info.param.name); });

TEST(CleaningRenderControls, StartAndStopReachTheControllerAndTheRingJumpsUnderReduceMotion) {
    // Stops the test early: without Reduce Motion the ring could still be gliding when it is read
    // below, and the expected value would depend on timing.
    ASSERT_TRUE(ui::Theme::instance()->reduceMotion()) << "the render environment asks for Reduce Motion";
    CleaningRenderStage stage;
    RenderedScene scene(QStringLiteral("cleaning"), QStringLiteral("light"),
                        {{QStringLiteral("controller"), QVariant::fromValue<QObject*>(stage.controller.get())}});
    ASSERT_TRUE(scene.loaded()) << scene.errors().toStdString();
    toolsParkPointer(scene);
    scene.grab(false);
    QQuickItem* start = scene.item(QStringLiteral("cleaningStart"));
    ASSERT_NE(start, nullptr);
    // A real click on the button, not a call to start(), so the check below covers the way from
    // the page to the controller.
    QTest::mouseClick(scene.window(), Qt::LeftButton, Qt::NoModifier, scene.centerOf(start).toPoint());
    EXPECT_TRUE(stage.controller->snapshot().state.isActive());

    // Only the fake clock moves, so the half-way point is reached without waiting.
    stage.clock->advance(30);
    stage.settle();
    scene.grab(false);
    const auto rings = toolsItemsNamed(scene.root(), QStringLiteral("countdownRing"));
    ASSERT_EQ(rings.size(), 1);
    // 30 seconds are half of the controller's default duration, so the ring must stand at 0.5 in
    // the very next frame. A gliding arc would still be on its way there and miss the tolerance of
    // 0.01.
    EXPECT_NEAR(rings[0]->property("shown").toDouble(), 0.5, 0.01) << "no glide under Reduce Motion";

    // Looked up only now, when a session is running.
    QQuickItem* stop = scene.item(QStringLiteral("cleaningStop"));
    ASSERT_NE(stop, nullptr);
    QTest::mouseClick(scene.window(), Qt::LeftButton, Qt::NoModifier, scene.centerOf(stop).toPoint());
    // A stop by hand ends as cancelled, not as finished, and must also give the input back: the
    // lock is checked on its own, since a right state with input still locked would leave the user
    // stuck.
    EXPECT_EQ(stage.controller->snapshot().state, ScreenCleaningState::cancelled());
    EXPECT_FALSE(stage.installer->isLocked());
}

// ---- The tools page.

ScanReport toolsRenderReport() {
    ScanReport report;
    // Three different counts, 16 in all, so that a figure shown at the wrong module is visible in
    // the fixture. Only the module is set on each candidate.
    const std::vector<std::pair<CorvaneModule, int>> counts{{CorvaneModule::files, 12}, {CorvaneModule::clean, 3}, {CorvaneModule::apps, 1}};
    for (const auto& [module, count] : counts) {
        for (int k = 0; k < count; ++k) {
            ScanCandidate candidate;
            candidate.module = module;
            report.candidates.push_back(candidate);
        }
    }
    return report;
}

// The tools scene's properties: the page's presentation of `input`, its texts and the card's
// controller.
QVariantMap toolsProperties(const ToolsInput& input, CleaningRenderStage& stage) {
    // The presentation is worked out once, from the input as it is now. The map holds a converted
    // copy of it but only a raw pointer to the controller, so the stage has to outlive the scene.
    return {{QStringLiteral("presentation"), toolsPresentationVariant(ToolsPresenter::present(input))},
            {QStringLiteral("texts"), ToolsScreenModel::texts()},
            {QStringLiteral("controller"), QVariant::fromValue<QObject*>(stage.controller.get())}};
}

struct ToolsState {
    const char* name;
    const char* appearance;
    const char* channel;
    const char* query;
    // Switches the report and the usage records on together; without it both pointers are null and
    // the page is drawn bare.
    bool withFindings;
    bool scanning;
};

class ToolsRender : public ::testing::TestWithParam<ToolsState> {};

TEST_P(ToolsRender, MatchesItsFixture) {
    const auto& state = GetParam();
    const ScanReport report = toolsRenderReport();
    // The third id is not in the catalogue, so the page has to show two recent tools and leave no
    // gap for it. The empty names do no harm, because the shown name comes from the catalogue.
    const std::vector<ToolUsageRecord> frequent{{"duplicate-finder", "", 4, {}}, {"system-junk", "", 2, {}}, {"no-such-tool", "", 1, {}}};
    ToolsInput input;
    // The channel alone decides the edition, so the store state below gets the same report and
    // records as the direct ones.
    input.policy = CorvaneDistributionPolicy(std::string_view(state.channel));
    input.query = state.query;
    input.frequentTools = state.withFindings ? &frequent : nullptr;
    input.report = state.withFindings ? &report : nullptr;
    input.isScanning = state.scanning;
    CleaningRenderStage stage;
    RenderedScene scene(QStringLiteral("tools"), QString::fromLatin1(state.appearance),
                        toolsProperties(input, stage));
    ASSERT_TRUE(scene.loaded()) << scene.errors().toStdString();
    toolsCapture(scene, QStringLiteral("tools-%1").arg(QLatin1String(state.name)));
}

// The rows differ from "findings-light" in one respect at a time: appearance, query, scan or
// edition. The query in "no-match-light" is padded, so its fixture also covers trimming.
INSTANTIATE_TEST_SUITE_P(States, ToolsRender,
                         ::testing::Values(ToolsState{"bare-light", "light", "direct", "", false, false},
                                           ToolsState{"findings-light", "light", "direct", "", true, false},
                                           ToolsState{"findings-dark", "dark", "direct", "", true, false},
                                           ToolsState{"no-match-light", "light", "direct", "  zzz  ", true, false},
                                           ToolsState{"scanning-light", "light", "direct", "", true, true},
                                           ToolsState{"store-edition-light", "light", "mac-app-store-free", "", true, false}),
                         [](const auto& info) { return toolsTestName(info.param.name); });

TEST(ToolsRenderControls, ClearSearchAndAShortcutReachTheModel) {
    ToolsInput input;
    // A query without matches empties the library, but the module shortcuts and the run button
    // must still work.
    input.query = "zzz";
    CleaningRenderStage stage;
    RenderedScene scene(QStringLiteral("tools"), QStringLiteral("light"), toolsProperties(input, stage));
    ASSERT_TRUE(scene.loaded()) << scene.errors().toStdString();
    toolsParkPointer(scene);
    scene.grab(false);
    QQuickItem* shortcut = scene.item(QStringLiteral("shortcut-files"));
    ASSERT_NE(shortcut, nullptr);
    QTest::mouseClick(scene.window(), Qt::LeftButton, Qt::NoModifier, scene.centerOf(shortcut).toPoint());
    QQuickItem* run = scene.item(QStringLiteral("toolsRunVellScan"));
    ASSERT_NE(run, nullptr);
    QTest::mouseClick(scene.window(), Qt::LeftButton, Qt::NoModifier, scene.centerOf(run).toPoint());
    QObject* standIn = qvariant_cast<QObject*>(scene.root()->property("standIn"));
    EXPECT_EQ(standIn->property("calls").toStringList(), (QStringList{"openShortcut:files", "runVellScan"}));
}

// The recent tool cards, module shortcuts, library cards and the search's clear button are
// buttons without the pointer too: Tab reaches every one in order and rings it, Space, Return or
// Enter presses it, and so does a screen reader's press; clearing with a key leaves the focus in
// the field.
TEST(ToolsRenderControls, CardsTilesAndClearArePressedWithKeysAlone) {
    const ScanReport report = toolsRenderReport();
    const std::vector<ToolUsageRecord> frequent{{"duplicate-finder", "", 4, {}}, {"system-junk", "", 2, {}}};
    ToolsInput input;
    // Two blanks filter nothing but still bring up the clear button, so the full library and that
    // button are on the page at the same time.
    input.query = "  ";
    input.frequentTools = &frequent;
    input.report = &report;
    for (const char* appearance : {"light", "dark"}) {
        SCOPED_TRACE(appearance);
        // A new stage and scene for each appearance, so the list of calls starts empty both times.
        CleaningRenderStage stage;
        RenderedScene scene(QStringLiteral("tools"), QString::fromLatin1(appearance), toolsProperties(input, stage));
        ASSERT_TRUE(scene.loaded()) << scene.errors().toStdString();
        toolsParkPointer(scene);
        scene.grab(false);
        QQuickWindow* window = scene.window();

        // The object names in the order Tab visits them, taken before any key press moves the
        // focus.
        const QStringList chain = ui::testing::tabChain(window);
        for (const QString& prefix :
             {QStringLiteral("recentTool-"), QStringLiteral("shortcut-"), QStringLiteral("libraryTool-")}) {
            const QStringList shown = ui::testing::visibleNamesStartingWith(scene.root(), prefix);
            // Without a minimum the comparison below would also pass with both lists empty.
            EXPECT_GE(shown.size(), 2) << prefix.toStdString();
            // Compares the whole lists, so a card that Tab skips, visits twice or reaches out of
            // order fails.
            EXPECT_EQ(ui::testing::joined(ui::testing::startingWith(chain, prefix)), ui::testing::joined(shown));
        }
        EXPECT_EQ(chain.count(QStringLiteral("toolSearchClear")), 1);

        QQuickItem* clear = scene.item(QStringLiteral("toolSearchClear"));
        ASSERT_TRUE(ui::testing::pressWithKey(window, clear, Qt::Key_Space));
        ASSERT_NE(window->activeFocusItem(), nullptr);
        // The focus must go to the field and not stay on the button, which goes away once the
        // query is empty.
        EXPECT_EQ(window->activeFocusItem()->objectName(), "toolSearch");
        QQuickItem* recent = scene.item(QStringLiteral("recentTool-duplicate-finder"));
        ASSERT_TRUE(ui::testing::pressWithKey(window, recent, Qt::Key_Return));
        scene.grab(true, QStringLiteral("recent-focused"));
        ASSERT_TRUE(ui::testing::pressWithKey(window, scene.item(QStringLiteral("shortcut-files")), Qt::Key_Space));
        // value(0) gives an empty string when nothing is shown, where indexing would be undefined.
        // The first card is taken whatever it is, and its id goes into the expected calls.
        const QString library =
            ui::testing::visibleNamesStartingWith(scene.root(), QStringLiteral("libraryTool-")).value(0);
        // Enter on the keypad is a key of its own in Qt, apart from Return, so each gets a press.
        ASSERT_TRUE(ui::testing::pressWithKey(window, scene.item(library), Qt::Key_Enter));
        scene.grab(true, QStringLiteral("library-focused"));
        // Only moves the focus here for the picture; the press comes later. Had focusing alone
        // triggered the button, the list below would hold one "setQuery:" too many.
        ASSERT_TRUE(ui::testing::tabTo(window, clear));
        scene.grab(true, QStringLiteral("clear-focused"));
        // From here on the presses go through the accessibility interface, with no key and no
        // pointer involved.
        ASSERT_TRUE(ui::testing::pressAccessibly(scene.item(QStringLiteral("shortcut-clean"))));
        ASSERT_TRUE(ui::testing::pressAccessibly(scene.item(QStringLiteral("libraryTool-system-junk"))));
        ASSERT_TRUE(ui::testing::pressAccessibly(clear));
        QObject* standIn = qvariant_cast<QObject*>(scene.root()->property("standIn"));
        // Seven presses, seven calls, in this order. "libraryTool-" has 12 characters, so mid(12)
        // leaves the tool's id: "libraryTool-system-junk" gives "system-junk". Clearing is
        // recorded as a query with nothing after the colon.
        EXPECT_EQ(standIn->property("calls").toStringList(),
                  (QStringList{"setQuery:", "launchTool:duplicate-finder", "openShortcut:files",
                               "launchTool:" + library.mid(12), "openShortcut:clean", "launchTool:system-junk",
                               "setQuery:"}));
    }
}

} // namespace
} // namespace corvane::app

#include "ToolsRenderTests.moc"
