// Quitting with Settings edits nobody saved: Ctrl+Q and closing the window ask first; Cancel (and
// Return) stays with the edits kept, Don't Save quits and leaves the file as it was, Save writes the
// edits and then quits. With nothing unsaved both quit at once, as before.

#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "CorvaneCore/Foundation/SettingsStore.hpp"
#include "ScreenStage.hpp"

namespace corvane::app::testing {
namespace {

enum class QuitWay { ctrlQ, closeWindow };
enum class QuitAnswer { stayWithReturn, stay, discard, save };

struct QuitCase {
    const char* name;
    QuitWay way;
    QuitAnswer answer;
    bool quits;
    bool savedAfter;
};

class UnsavedSettingsQuitTest : public ::testing::TestWithParam<QuitCase> {};

void unsavedClick(ScreenStage& stage, const QString& name) {
    QQuickItem* button = stage.item(name);
    ASSERT_NE(button, nullptr) << name.toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return button->isVisible(); })) << name.toStdString();
    const QPointF centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2));
    QTest::mouseClick(stage.window(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    stage.settle();
}

void unsavedAsk(ScreenStage& stage, QuitWay way) {
    if (way == QuitWay::ctrlQ) QTest::keyClick(stage.window(), Qt::Key_Q, Qt::ControlModifier);
    else stage.window()->close();
    stage.settle();
}

TEST_P(UnsavedSettingsQuitTest, AsksToSaveDiscardOrStay) {
    const QuitCase& quitCase = GetParam();
    ScreenStage stage;
    ASSERT_TRUE(stage.loaded());
    QSignalSpy quit(qmlEngine(stage.window()), &QQmlEngine::quit);
    const SettingsStore store(stage.model().paths().defaultSettingsURL());
    const auto before = store.load();

    // Nothing unsaved: Ctrl+Q quits at once.
    EXPECT_FALSE(stage.shell().hasUnsavedSettings());
    QTest::keyClick(stage.window(), Qt::Key_Q, Qt::ControlModifier);
    stage.settle();
    EXPECT_EQ(quit.count(), 1);
    quit.clear();

    // An edit as the Settings screen makes it (the page itself is drawn in a test binary of its own).
    ASSERT_TRUE(stage.model().editSetting(QStringLiteral("notificationsEnabled"), !before.notificationsEnabled));
    ASSERT_TRUE(stage.shell().hasUnsavedSettings());

    unsavedAsk(stage, quitCase.way);
    QObject* title = stage.window()->findChild<QObject*>(QStringLiteral("unsavedSettingsAlert"));
    ASSERT_NE(title, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return title->property("opened").toBool(); })) << "no question";
    EXPECT_EQ(quit.count(), 0);
    EXPECT_TRUE(stage.window()->isVisible());
    switch (quitCase.answer) {
    case QuitAnswer::stayWithReturn:
        QTest::keyClick(stage.window(), Qt::Key_Return);
        stage.settle();
        break;
    case QuitAnswer::stay: unsavedClick(stage, QStringLiteral("alertCancel")); break;
    case QuitAnswer::discard: unsavedClick(stage, QStringLiteral("alertAlternate")); break;
    case QuitAnswer::save: unsavedClick(stage, QStringLiteral("alertConfirm")); break;
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return !title->property("opened").toBool(); }));
    EXPECT_EQ(quit.count(), quitCase.quits ? 1 : 0);
    const auto after = store.load();
    if (quitCase.savedAfter) {
        EXPECT_EQ(after.notificationsEnabled, !before.notificationsEnabled);
        EXPECT_FALSE(stage.shell().hasUnsavedSettings());
    } else {
        EXPECT_EQ(after.notificationsEnabled, before.notificationsEnabled);
    }
    if (!quitCase.quits) {
        EXPECT_TRUE(stage.shell().hasUnsavedSettings()) << "staying keeps the edits";
        EXPECT_TRUE(stage.window()->isVisible() || quitCase.way == QuitWay::ctrlQ);
    }
    stage.window()->show();
    stage.settle();
}

INSTANTIATE_TEST_SUITE_P(
    Answers, UnsavedSettingsQuitTest,
    ::testing::Values(QuitCase{"ctrlQThenReturnStays", QuitWay::ctrlQ, QuitAnswer::stayWithReturn, false, false},
                      QuitCase{"closeThenCancelStays", QuitWay::closeWindow, QuitAnswer::stay, false, false},
                      QuitCase{"ctrlQThenDontSaveQuits", QuitWay::ctrlQ, QuitAnswer::discard, true, false},
                      QuitCase{"closeThenSaveSavesAndQuits", QuitWay::closeWindow, QuitAnswer::save, true, true}),
    [](const ::testing::TestParamInfo<QuitCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace corvane::app::testing
