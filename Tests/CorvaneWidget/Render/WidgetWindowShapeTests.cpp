// The widget's corners without a compositor: the window is shaped to the card's rounded outline
// while nothing blends its transparency (the X server would draw the corners black), and keeps no
// mask once a compositor runs. The test's virtual display has no compositor until the test itself
// takes the compositing manager's selection.

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtGui/QGuiApplication>
#include <QtGui/QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <functional>
#include <utility>

#include "CorvaneWidget/Model/WidgetPresentation.hpp"
#include "CorvaneWidget/Qt/WidgetWindowShape.hpp"

namespace corvane::widget::testing {
namespace {

TEST(WidgetWindowShapeTest, TheOutlineLeavesTheCornersOut) {
    const QRegion outline = widgetRoundedRegion(QSize(170, 170), WidgetPresentation::cornerRadius);
    for (const QPoint inside : {QPoint(85, 85), QPoint(0, 85), QPoint(169, 85), QPoint(85, 0), QPoint(85, 169),
                                QPoint(20, 20), QPoint(150, 150)}) {
        EXPECT_TRUE(outline.contains(inside)) << inside.x() << "," << inside.y();
    }
    for (const QPoint corner : {QPoint(0, 0), QPoint(169, 0), QPoint(0, 169), QPoint(169, 169), QPoint(3, 3)}) {
        EXPECT_FALSE(outline.contains(corner)) << corner.x() << "," << corner.y();
    }
    EXPECT_TRUE(widgetRoundedRegion(QSize(), 20).isEmpty());
}

TEST(WidgetWindowShapeTest, ShapedWhileNoCompositorRunsAndPlainOnceOneDoes) {
    bool compositing = false;
    QWindow window;
    window.resize(170, 170);
    WidgetWindowShape shape(window, WidgetPresentation::cornerRadius, [&] { return compositing; });
    EXPECT_EQ(window.mask(), widgetRoundedRegion(QSize(170, 170), WidgetPresentation::cornerRadius));

    // A new family's size is shaped anew.
    window.resize(364, 170);
    EXPECT_EQ(window.mask(), widgetRoundedRegion(QSize(364, 170), WidgetPresentation::cornerRadius));

    compositing = true;
    window.show();
    EXPECT_TRUE(window.mask().isEmpty());
}

// Takes "_NET_WM_CM_S0" on `connection` with a window of its own, as a compositing manager does:
// that window and the selection, or no window when the selection has no atom.
std::pair<xcb_window_t, xcb_atom_t> widgetTakeCompositorSelection(xcb_connection_t* connection) {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_window_t owner = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, owner, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    auto* atom = xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, 13, "_NET_WM_CM_S0"), nullptr);
    if (!atom) return {XCB_NONE, XCB_ATOM_NONE};
    const xcb_atom_t selection = atom->atom;
    std::free(atom);
    xcb_set_selection_owner(connection, owner, selection, XCB_CURRENT_TIME);
    xcb_flush(connection);
    return {owner, selection};
}

// On X11 the answer is whether anyone owns "_NET_WM_CM_S0": here no one, until the test takes it
// with a window of its own, as a compositing manager does, and no one again once that window goes.
TEST(WidgetWindowShapeTest, ACompositorIsTheOwnerOfItsSelection) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !x11) {
        EXPECT_TRUE(widgetCompositorRunning()) << "off X11 the platform composites";
        GTEST_SKIP() << "not on an X display";
    }
    qputenv("DISPLAY", qgetenv("DISPLAY").split('.').first());
    EXPECT_FALSE(widgetCompositorRunning());

    xcb_connection_t* connection = x11->connection();
    const auto [owner, selection] = widgetTakeCompositorSelection(connection);
    ASSERT_NE(owner, static_cast<xcb_window_t>(XCB_NONE));
    EXPECT_TRUE(widgetCompositorRunning());

    xcb_destroy_window(connection, owner);
    EXPECT_FALSE(widgetCompositorRunning());
}

// Whether `done` comes true while the event loop runs, within a few seconds.
bool widgetShapeSettles(const std::function<bool()>& done) {
    const QDeadlineTimer deadline(5000);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// A compositor that starts or stops while the widget is on screen changes its shape at once,
// without a show or a resize: told by the X server, whichever way the compositor goes.
TEST(WidgetWindowShapeTest, TheShapeFollowsACompositorStartingAndStoppingWhileShown) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "not on an X display";
    qputenv("DISPLAY", qgetenv("DISPLAY").split('.').first());
    ASSERT_FALSE(widgetCompositorRunning());
    QWindow window;
    window.resize(170, 170);
    WidgetWindowShape shape(window, WidgetPresentation::cornerRadius);
    window.show();
    const QRegion outline = widgetRoundedRegion(QSize(170, 170), WidgetPresentation::cornerRadius);
    ASSERT_EQ(window.mask(), outline);

    const struct {
        const char* name;
        void (*stop)(xcb_connection_t*, xcb_window_t, xcb_atom_t);
    } ways[] = {
        {"gives up its selection",
         [](xcb_connection_t* c, xcb_window_t, xcb_atom_t atom) { xcb_set_selection_owner(c, XCB_NONE, atom, XCB_CURRENT_TIME); }},
        {"closes its window", [](xcb_connection_t* c, xcb_window_t owner, xcb_atom_t) { xcb_destroy_window(c, owner); }},
        {"exits", nullptr},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        // The compositor is another client of the display, as a real one is.
        xcb_connection_t* compositor = xcb_connect(qgetenv("DISPLAY").constData(), nullptr);
        ASSERT_EQ(xcb_connection_has_error(compositor), 0);
        const auto [owner, selection] = widgetTakeCompositorSelection(compositor);
        ASSERT_NE(owner, static_cast<xcb_window_t>(XCB_NONE));
        EXPECT_TRUE(widgetShapeSettles([&] { return window.mask().isEmpty(); })) << "a compositor started";

        if (way.stop) way.stop(compositor, owner, selection);
        xcb_flush(compositor);
        if (!way.stop) xcb_disconnect(compositor);
        EXPECT_TRUE(widgetShapeSettles([&] { return window.mask() == outline; })) << "the compositor stopped";
        if (way.stop) xcb_disconnect(compositor);
    }
}

} // namespace
} // namespace corvane::widget::testing
