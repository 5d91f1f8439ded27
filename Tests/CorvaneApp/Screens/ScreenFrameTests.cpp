// The page frame and header every screen uses: the summary's two-line cut, the gap before the
// trailing controls, a header without summary, a backdrop that stays while the page scrolls, and a
// page that scrolls the keyboard focus into view.

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickView>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <functional>

#include "Support/TempDir.hpp"

namespace corvane::app::testing {
namespace {

// Loads two small QML scenes from temporary files into a QQuickView and measures the items they
// produce. Items are found by object name, by walking the visual tree from a chosen root. The
// first test scrolls by setting a property, while the second sends mouse and key events and so
// needs an active window. The numeric checks rest on the sizes written in the scenes, so a change
// to a scene has to be matched in its test.
constexpr const char* kScreenFrameScene = R"(
import QtQuick
import QtQuick.Layouts
import Corvane.UI

Item {
    width: 900
    height: 600
    ScreenFrame {
        objectName: "summarised"
        width: 900
        height: 300
        eyebrow: "Care"
        title: "Files"
        summary: "A summary long enough to need more than two lines in the header. ".repeat(12)
        trailing: Component {
            Rectangle { objectName: "trailingControl"; implicitWidth: 120; implicitHeight: 28; color: "grey" }
        }
        Rectangle { Layout.fillWidth: true; implicitHeight: 1200; color: "transparent" }
    }
    ScreenFrame {
        objectName: "plain"
        y: 300
        width: 900
        height: 300
        eyebrow: "Workspace"
        title: "Tools"
    }
}
)";

// The first spacer is sized to push the edge button across the lower border of the 400-point page.
// The two of 1200 are taller than the page, so each further Tab has to scroll. Plain items take no
// focus, which leaves four stops for Tab: pointer, edge, below and farBelow.
constexpr const char* kFocusFrameScene = R"(
import QtQuick
import QtQuick.Layouts
import Corvane.UI

ScreenFrame {
    width: 900
    height: 400
    eyebrow: "Care"
    title: "Tiles"
    QuietButton { objectName: "pointerButton"; text: "Pointer" }
    Item { Layout.fillWidth: true; implicitHeight: 240 }
    QuietButton { objectName: "edgeButton"; text: "At the edge" }
    Item { Layout.fillWidth: true; implicitHeight: 1200 }
    ButtonArea { objectName: "below"; Layout.fillWidth: true; implicitHeight: 60 }
    Item { Layout.fillWidth: true; implicitHeight: 1200 }
    ButtonArea { objectName: "farBelow"; Layout.fillWidth: true; implicitHeight: 60 }
}
)";

// Searches depth first and tests the item itself before its children, so the outermost match on a
// branch wins. It follows visual children, not QObject ownership, and the starting item must not
// be null.
QQuickItem* frameFind(QQuickItem* item, const std::function<bool(QQuickItem*)>& accepts) {
    if (accepts(item)) return item;
    for (QQuickItem* child : item->childItems()) {
        if (QQuickItem* found = frameFind(child, accepts)) return found;
    }
    return nullptr;
}

// Both frames of the first scene contain items with the same names, so the root passed in decides
// whose header is measured. The result is null when nothing matches.
QQuickItem* frameNamed(QQuickItem* root, const QString& name) {
    return frameFind(root, [&](QQuickItem* item) { return item->objectName() == name; });
}

TEST(ScreenFrame, HeaderCutsTheSummaryKeepsTheGapAndTheBackdropStaysWhileScrolling) {
    const corvane::testing::TempDir folder;
    // The folder is declared before the view, so it is destroyed after it and the scene file
    // exists for as long as the view does.
    const QString scene = QString::fromStdString((folder.path() / "Frames.qml").string());
    QFile file(scene);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(kScreenFrameScene);
    // Closing flushes the text, so the engine reads a complete scene from the path.
    file.close();

    QQuickView view;
    // Has to come before the source is set, because the scene's import of Corvane.UI is resolved
    // while it loads.
    view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    view.setSource(QUrl::fromLocalFile(scene));
    ASSERT_EQ(view.status(), QQuickView::Ready);
    view.resize(900, 600);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QCoreApplication::processEvents();

    QQuickItem* summarised = frameNamed(view.rootObject(), QStringLiteral("summarised"));
    QQuickItem* plain = frameNamed(view.rootObject(), QStringLiteral("plain"));
    ASSERT_TRUE(summarised && plain);

    QQuickItem* summary = frameNamed(summarised, QStringLiteral("screenSummary"));
    ASSERT_NE(summary, nullptr);
    EXPECT_TRUE(summary->isVisible());
    EXPECT_EQ(summary->property("lineCount").toInt(), 2);
    // Two lines alone would also fit a summary that just fills them. Being truncated as well shows
    // that the text, 780 characters long, really was cut.
    EXPECT_TRUE(summary->property("truncated").toBool());
    EXPECT_FALSE(frameNamed(plain, QStringLiteral("screenSummary"))->isVisible());

    // At least 16 points between the title block and the trailing controls; none without them.
    QQuickItem* titles = frameNamed(summarised, QStringLiteral("screenHeaderTitles"));
    QQuickItem* trailing = frameNamed(summarised, QStringLiteral("trailingControl"));
    ASSERT_TRUE(titles && trailing);
    // Both edges are taken in scene coordinates, since the title block and the trailing control
    // have different parents.
    const qreal titlesRight = titles->mapToScene(QPointF(titles->width(), 0)).x();
    EXPECT_GE(trailing->mapToScene(QPointF(0, 0)).x() - titlesRight, 16);
    EXPECT_EQ(frameNamed(plain, QStringLiteral("trailingControl")), nullptr);
    QQuickItem* plainTitles = frameNamed(plain, QStringLiteral("screenHeaderTitles"));
    // Without a trailing control the titles must still end by 864, measured from the left of the
    // 900-point frame.
    EXPECT_LE(plainTitles->mapToScene(QPointF(plainTitles->width(), 0)).x(), 900 - 20 - 16);

    // The page scrolls; the backdrop does not.
    QQuickItem* scroller = frameNamed(summarised, QStringLiteral("screenScroller"));
    ASSERT_NE(scroller, nullptr);
    // Makes sure there is something to scroll: the 1200-point block cannot fit in a frame 300
    // high.
    EXPECT_GT(scroller->property("contentHeight").toReal(), scroller->height());
    // The backdrop is picked by position, as the frame's first visual child, so this depends on
    // the order of the children inside ScreenFrame.
    QQuickItem* backdrop = summarised->childItems().value(0);
    const qreal backdropY = backdrop->mapToScene(QPointF(0, 0)).y();
    scroller->setProperty("contentY", 400);
    QCoreApplication::processEvents();
    EXPECT_EQ(backdrop->mapToScene(QPointF(0, 0)).y(), backdropY);
    // The frame starts at the top of the scene, so a negative position means the titles moved out
    // above it. Without this, an unmoved backdrop could just mean that nothing scrolled.
    EXPECT_LT(titles->mapToScene(QPointF(0, 0)).y(), 0);
}

// Tab onto an item below the fold scrolls the page just enough to show it with its ring, and
// Shift+Tab back up scrolls up (to the page's top for an item of its first screen); a button
// focused by a click scrolls nothing.
TEST(ScreenFrame, TheKeyboardFocusIsScrolledIntoView) {
    const corvane::testing::TempDir folder;
    const QString scene = QString::fromStdString((folder.path() / "Focus.qml").string());
    QFile file(scene);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(kFocusFrameScene);
    file.close();

    QQuickView view;
    view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    view.setSource(QUrl::fromLocalFile(scene));
    ASSERT_EQ(view.status(), QQuickView::Ready);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // Key events and active focus depend on the window being active, so being exposed is not
    // enough here.
    view.requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    QCoreApplication::processEvents();

    QQuickItem* root = view.rootObject();
    QQuickItem* scroller = frameNamed(root, QStringLiteral("screenScroller"));
    QQuickItem* edge = frameNamed(root, QStringLiteral("edgeButton"));
    ASSERT_TRUE(scroller && edge);
    // Visible within the page, ring margin included.
    const auto shown = [&](const QString& name) {
        QQuickItem* item = frameNamed(root, name);
        const qreal top = item->mapToItem(scroller, QPointF(0, 0)).y();
        return top >= 4 && top + item->height() <= scroller->height() - 4;
    };

    // The edge button sits partly below the page; a click focuses it where it is.
    ASSERT_GT(edge->mapToItem(scroller, QPointF(0, edge->height())).y(), scroller->height());
    // Aims 2 points below the button's top edge, because its lower part lies outside the page and
    // its centre may too.
    QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier,
                      edge->mapToScene(QPointF(edge->width() / 2, 2)).toPoint());
    EXPECT_TRUE(edge->hasActiveFocus());
    EXPECT_EQ(scroller->property("contentY").toReal(), 0);

    QTest::keyClick(&view, Qt::Key_Tab);
    ASSERT_TRUE(frameNamed(root, QStringLiteral("below"))->hasActiveFocus());
    EXPECT_TRUE(shown(QStringLiteral("below")));
    const qreal belowY = scroller->property("contentY").toReal();
    // The 1200-point spacer lies between the edge button and this one, so showing it takes a
    // scroll of more than 1000.
    EXPECT_GT(belowY, 1000);
    QTest::keyClick(&view, Qt::Key_Tab);
    ASSERT_TRUE(frameNamed(root, QStringLiteral("farBelow"))->hasActiveFocus());
    EXPECT_TRUE(shown(QStringLiteral("farBelow")));
    // Kept for comparison, since the step back must move the page up and not merely find the item
    // still in view.
    const qreal farY = scroller->property("contentY").toReal();
    QTest::keyClick(&view, Qt::Key_Backtab);
    EXPECT_TRUE(shown(QStringLiteral("below")));
    EXPECT_LT(scroller->property("contentY").toReal(), farY);
    QTest::keyClick(&view, Qt::Key_Backtab);
    EXPECT_TRUE(edge->hasActiveFocus());
    EXPECT_TRUE(shown(QStringLiteral("edgeButton")));
    QTest::keyClick(&view, Qt::Key_Backtab);
    EXPECT_TRUE(frameNamed(root, QStringLiteral("pointerButton"))->hasActiveFocus());
    // Expects exactly zero. Scrolling just far enough to show the button could stop short of the
    // top.
    EXPECT_EQ(scroller->property("contentY").toReal(), 0) << "the page's top shows the header too";
}

} // namespace
} // namespace corvane::app::testing
