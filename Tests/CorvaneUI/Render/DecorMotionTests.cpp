// The one "decor may animate" state: on while the window is in use, still once the settle time has
// passed with no input or when the window goes inactive, and on again with the next input; and the
// decorative loops (the aura's drift, a status dot's pulse) follow it while a dot that shows work
// keeps pulsing.

#include <QtCore/QCoreApplication>
#include <QtGui/QMouseEvent>
#include <QtGui/QWindow>
#include <QtQml/QQmlProperty>
#include <QtQuick/QQuickItem>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "CorvaneUI/Qt/DecorMotion.hpp"
#include "CorvaneUI/Qt/Theme.hpp"
#include "RenderSupport.hpp"

namespace corvane::ui::testing {
namespace {

using namespace std::chrono_literals;

TEST(DecorMotionState, SettlesAfterTheLastInputAndWakesWithTheNext) {
    DecorMotion::Clock::time_point now{};
    const bool reduced = Theme::instance()->reduceMotion();
    Theme::instance()->setReduceMotion(false);
    {
        DecorMotion motion([&] { return now; }, 4000ms);
        QSignalSpy changes(&motion, &DecorMotion::animatingChanged);
        motion.setWindowActive(true);
        EXPECT_TRUE(motion.animating());

        now += 4001ms;
        motion.refresh(); // what the settle timer does
        EXPECT_FALSE(motion.animating());

        // A pointer move over the program's window is input; the same event delivered to an
        // object that is not a window is the one move seen again, and not counted.
        QWindow window;
        QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QObject notWindow;
        QCoreApplication::sendEvent(&notWindow, &move);
        EXPECT_FALSE(motion.animating());
        QCoreApplication::sendEvent(&window, &move);
        EXPECT_TRUE(motion.animating());

        motion.setWindowActive(false);
        EXPECT_FALSE(motion.animating());
        QCoreApplication::sendEvent(&window, &move);
        EXPECT_FALSE(motion.animating()) << "input to an inactive window wakes nothing";

        motion.setWindowActive(true);
        Theme::instance()->setReduceMotion(true);
        EXPECT_FALSE(motion.animating());
        EXPECT_EQ(changes.count(), 6);
    }
    Theme::instance()->setReduceMotion(reduced);
}

TEST(DecorMotionState, TheWindowInUseFollowsInputWhateverReduceMotionSays) {
    DecorMotion::Clock::time_point now{};
    const bool reduced = Theme::instance()->reduceMotion();
    Theme::instance()->setReduceMotion(true);
    {
        DecorMotion motion([&] { return now; }, 4000ms);
        QSignalSpy changes(&motion, &DecorMotion::windowInUseChanged);
        motion.setWindowActive(true);
        EXPECT_TRUE(motion.windowInUse());
        EXPECT_FALSE(motion.animating());

        now += 4001ms;
        motion.refresh(); // what the settle timer does
        EXPECT_FALSE(motion.windowInUse());
        motion.noteInput();
        EXPECT_TRUE(motion.windowInUse());
        motion.setWindowActive(false);
        EXPECT_FALSE(motion.windowInUse());
        EXPECT_EQ(changes.count(), 4);
    }
    Theme::instance()->setReduceMotion(reduced);
}

TEST(DecorMotionState, ItsTimerSettlesItWithoutFurtherCalls) {
    const bool reduced = Theme::instance()->reduceMotion();
    Theme::instance()->setReduceMotion(false);
    {
        DecorMotion motion(DecorMotion::Clock::now, 30ms);
        motion.setWindowActive(true);
        EXPECT_TRUE(motion.animating());
        EXPECT_TRUE(QTest::qWaitFor([&] { return !motion.animating(); }));
    }
    Theme::instance()->setReduceMotion(reduced);
}

TEST(DecorMotionScene, DecorativeLoopsStandStillAtRestAndWorkKeepsMoving) {
    const bool reduced = Theme::instance()->reduceMotion();
    Theme::instance()->setReduceMotion(false);
    DecorMotion* motion = DecorMotion::instance();
    {
        RenderedScene scene(QStringLiteral("Motion"), QStringLiteral("light"));
        ASSERT_TRUE(scene.loaded()) << scene.errors().toStdString();
        QQuickItem* statusHalo = scene.item("pulse")->findChild<QQuickItem*>("halo");
        QQuickItem* workHalo = scene.item("workPulse")->findChild<QQuickItem*>("halo");
        ASSERT_NE(statusHalo, nullptr);
        ASSERT_NE(workHalo, nullptr);

        motion->setWindowActive(false);
        scene.grab(false);
        EXPECT_FALSE(statusHalo->isVisible());
        EXPECT_TRUE(workHalo->isVisible());
        const double drift = QQmlProperty::read(scene.item("aura"), QStringLiteral("drift")).toDouble();
        QTest::qWait(100);
        EXPECT_EQ(QQmlProperty::read(scene.item("aura"), QStringLiteral("drift")).toDouble(), drift);

        motion->setWindowActive(true);
        EXPECT_TRUE(motion->animating());
        EXPECT_TRUE(statusHalo->isVisible());
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return QQmlProperty::read(scene.item("aura"), QStringLiteral("drift")).toDouble() != drift; }));
    }
    motion->setWindowActive(false);
    Theme::instance()->setReduceMotion(reduced);
}

} // namespace
} // namespace corvane::ui::testing
