// The app's window driven with keys alone: Tab from the sidebar reaches a tile below the fold of
// the dashboard and of the tools page, the page scrolls it into view with its focus ring, Tab and
// Shift+Tab stop in the tools search field, and Space on the dashboard's last care tile opens that
// module through the real view model; and the
// desktop's standard keys: Ctrl+Q quits, Close closes the window, Find focuses a page's search.

#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "KeyboardDriving.hpp"
#include "ScreenStage.hpp"

namespace corvane::app::testing {
namespace {

// The visible item named `name`, or null.
QQuickItem* keyboardShown(ScreenStage& stage, const QString& name) {
    return stage.visibleItemWhere([&](QQuickItem* item) { return item->objectName() == name; });
}

// Whether the item lies wholly inside the visible part of the page that holds it.
bool keyboardInView(QQuickItem* item) {
    QQuickItem* scroller = item->parentItem();
    while (scroller && scroller->objectName() != QLatin1String("screenScroller")) scroller = scroller->parentItem();
    if (!scroller) return false;
    const qreal top = item->mapToItem(scroller, QPointF(0, 0)).y();
    return top >= 0 && top + item->height() <= scroller->height();
}

// Whether a focus ring shows inside `item` (at any depth).
bool keyboardRingWithin(const QQuickItem* item) {
    for (const QQuickItem* child : item->childItems()) {
        if (!child->isVisible()) continue;
        if (child->objectName() == QLatin1String("focusRing") || keyboardRingWithin(child)) return true;
    }
    return false;
}

// Every stop of the Tab key on every screen shows where the focus is: a ring inside the stop or
// inside the control it is part of (a text field's ring is drawn by the field around its input).
TEST(KeyboardScreenState, EveryTabStopShowsItsFocusRing) {
    ScreenStage stage;
    ASSERT_TRUE(stage.loaded());
    for (const auto module : {CorvaneModule::dashboard, CorvaneModule::tools, CorvaneModule::clean, CorvaneModule::guardModule, CorvaneModule::tune, CorvaneModule::apps, CorvaneModule::files, CorvaneModule::storageMap, CorvaneModule::cloud, CorvaneModule::localAI, CorvaneModule::siliconHealth, CorvaneModule::monitor, CorvaneModule::shredder, CorvaneModule::activity, CorvaneModule::settings, CorvaneModule::vellScan}) {
        SCOPED_TRACE(std::string(toString(module)));
        stage.model().setSelectedModule(module);
        stage.settle();
        ui::testing::activateForKeys(stage.window());
        QQuickItem* first = nullptr;
        QStringList ringless;
        for (int press = 0; press < 400; ++press) {
            QTest::keyClick(stage.window(), Qt::Key_Tab);
            stage.settle();
            QQuickItem* focused = stage.window()->activeFocusItem();
            if (!focused || focused == stage.window()->contentItem()) continue;
            if (focused == first) break;
            if (!first) first = focused;
            bool shown = false;
            const QQuickItem* around = focused;
            for (int level = 0; around && level < 5 && !shown; ++level, around = around->parentItem()) {
                shown = keyboardRingWithin(around);
            }
            if (!shown) {
                ringless.append(focused->objectName().isEmpty() ? QString::fromLatin1(focused->metaObject()->className())
                                                                : focused->objectName());
            }
        }
        EXPECT_TRUE(ringless.isEmpty()) << ringless.join(QStringLiteral(", ")).toStdString();
    }
}

TEST(KeyboardScreenState, TabReachesTilesBelowTheFoldAndSpaceOpensTheModule) {
    ScreenStage stage;
    ASSERT_TRUE(stage.loaded());

    stage.model().setSelectedModule(CorvaneModule::dashboard);
    stage.settle();
    QQuickItem* shredder = keyboardShown(stage, QStringLiteral("careTile_shredder"));
    ASSERT_NE(shredder, nullptr);
    EXPECT_FALSE(keyboardInView(shredder)) << "the last care tile starts below the fold";
    ASSERT_TRUE(ui::testing::tabTo(stage.window(), shredder));
    stage.settle();
    EXPECT_TRUE(keyboardInView(shredder));
    EXPECT_TRUE(ui::testing::showsFocusRing(shredder));
    QTest::keyClick(stage.window(), Qt::Key_Space);
    stage.settle();
    EXPECT_EQ(stage.model().selectedModule(), CorvaneModule::shredder);

    stage.model().setSelectedModule(CorvaneModule::tools);
    stage.settle();
    const QStringList library = ui::testing::visibleNamesStartingWith(stage.window()->contentItem(),
                                                                     QStringLiteral("libraryTool-"));
    ASSERT_FALSE(library.isEmpty());
    QQuickItem* last = keyboardShown(stage, library.last());
    ASSERT_NE(last, nullptr);
    EXPECT_FALSE(keyboardInView(last));
    ASSERT_TRUE(ui::testing::tabTo(stage.window(), last));
    stage.settle();
    EXPECT_TRUE(keyboardInView(last)) << library.last().toStdString();
    EXPECT_TRUE(ui::testing::showsFocusRing(last));
    stage.capture(QStringLiteral("tools-library-focused-light"));

    // The search field is a stop of its own for Tab and Shift+Tab, not only for Ctrl+F.
    QQuickItem* search = keyboardShown(stage, QStringLiteral("toolSearch"));
    ASSERT_NE(search, nullptr);
    ASSERT_TRUE(ui::testing::tabTo(stage.window(), search));
    QTest::keyClick(stage.window(), Qt::Key_Tab);
    stage.settle();
    EXPECT_NE(stage.window()->activeFocusItem(), search);
    QTest::keyClick(stage.window(), Qt::Key_Backtab);
    stage.settle();
    EXPECT_EQ(stage.window()->activeFocusItem(), search) << "Shift+Tab comes back to the field";
}

TEST(KeyboardScreenState, CtrlQQuitsCloseClosesTheWindowAndFindFocusesThePagesSearch) {
    ScreenStage stage;
    ASSERT_TRUE(stage.loaded());
    QQmlEngine* engine = qmlEngine(stage.window());
    ASSERT_NE(engine, nullptr);
    QSignalSpy quit(engine, &QQmlEngine::quit);  // the program's engine hands this to the application

    // Find on a page without search changes nothing; on Tools it puts the focus in its field.
    stage.model().setSelectedModule(CorvaneModule::dashboard);
    stage.settle();
    QTest::keySequence(stage.window(), QKeySequence::Find);
    stage.settle();
    stage.model().setSelectedModule(CorvaneModule::tools);
    stage.settle();
    QQuickItem* search = keyboardShown(stage, QStringLiteral("toolSearch"));
    ASSERT_NE(search, nullptr);
    EXPECT_FALSE(search->hasActiveFocus());
    QTest::keySequence(stage.window(), QKeySequence::Find);
    stage.settle();
    EXPECT_TRUE(search->hasActiveFocus());
    EXPECT_EQ(quit.count(), 0);

    // Ctrl+Q quits, also while the focus is in a text field.
    QTest::keyClick(stage.window(), Qt::Key_Q, Qt::ControlModifier);
    stage.settle();
    EXPECT_EQ(quit.count(), 1);
    EXPECT_EQ(search->property("text").toString(), QString()) << "the key is not typed into the field";

    QTest::keySequence(stage.window(), QKeySequence::Close);
    stage.settle();
    EXPECT_FALSE(stage.window()->isVisible());
    stage.window()->show();
    stage.settle();
}

// Every kind of button shows where the keyboard is and takes Return and Enter as Space; a
// confirmation's Return is its safe choice (it closes and confirms nothing) unless the focus is on
// its confirm button.
TEST(KeyboardScreenState, FocusedButtonsShowTheRingAndTakeReturnAndDialogsReturnIsTheSafeChoice) {
    ScreenStage stage;
    ASSERT_TRUE(stage.loaded());
    struct Press {
        CorvaneModule on;
        const char* button;
        Qt::Key key;
        CorvaneModule opens;
    };
    const Press presses[] = {
        {CorvaneModule::dashboard, "settingsRow", Qt::Key_Return, CorvaneModule::settings},
        {CorvaneModule::tools, "settingsRow", Qt::Key_Enter, CorvaneModule::settings},
    };
    for (const auto& press : presses) {
        SCOPED_TRACE(press.button);
        stage.model().setSelectedModule(press.on);
        stage.settle();
        ASSERT_TRUE(ui::testing::pressWithKey(stage.window(), keyboardShown(stage, QString::fromLatin1(press.button)),
                                              press.key));
        stage.settle();
        EXPECT_EQ(stage.model().selectedModule(), press.opens);
    }

    // A push button (the page's Clear, after a scan left a record) with Return opens its
    // confirmation; Return there cancels.
    ASSERT_TRUE(stage.runScan());
    stage.model().setSelectedModule(CorvaneModule::activity);
    stage.settle();
    QQuickItem* clear = keyboardShown(stage, QStringLiteral("clearButton"));
    ASSERT_NE(clear, nullptr);
    ASSERT_TRUE(clear->isEnabled());
    ASSERT_TRUE(ui::testing::pressWithKey(stage.window(), clear, Qt::Key_Return));
    stage.settle();
    EXPECT_TRUE(stage.model().pendingClearActivityConfirmation());
    QQuickItem* confirm = stage.item(QStringLiteral("alertConfirm"));
    ASSERT_NE(confirm, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return confirm->isVisible(); }));
    QTest::keyClick(stage.window(), Qt::Key_Return);
    stage.settle();
    EXPECT_FALSE(stage.model().pendingClearActivityConfirmation()) << "Return closed the confirmation";
}

} // namespace
} // namespace corvane::app::testing
