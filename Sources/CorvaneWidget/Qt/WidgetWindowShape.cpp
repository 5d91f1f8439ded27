#include "CorvaneWidget/Qt/WidgetWindowShape.hpp"

#include <QtCore/QAbstractNativeEventFilter>
#include <QtCore/QByteArray>
#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QMetaObject>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainterPath>
#include <QtGui/QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <cstdlib>
#include <memory>

namespace corvane::widget {
namespace {

// The screen number of the display name (":0.1" is screen 1); 0 when it names none.
int x11ScreenNumber() {
    const QByteArray display = qgetenv("DISPLAY");
    const auto dot = display.lastIndexOf('.');
    const auto colon = display.lastIndexOf(':');
    if (dot < 0 || dot < colon) return 0;
    bool ok = false;
    const int screen = display.mid(dot + 1).toInt(&ok);
    return ok && screen >= 0 ? screen : 0;
}

// This application's X connection; none off X11.
xcb_connection_t* widgetShapeConnection() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// The compositing manager's selection of this display's screen; with `onlyIfExists`, none when no
// one ever named it.
xcb_atom_t widgetCompositorSelection(xcb_connection_t* connection, bool onlyIfExists) {
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(x11ScreenNumber());
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(connection,
                              xcb_intern_atom(connection, onlyIfExists ? 1 : 0, static_cast<std::uint16_t>(name.size()),
                                              name.constData()),
                              nullptr),
        &std::free);
    return atom ? atom->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

} // namespace

// Asks the X server to report every change of the selection's owner (taken, given up, or gone with
// its window or its client) and calls `changed` for each, from the event loop.
class WidgetCompositorWatch final : public QAbstractNativeEventFilter {
public:
    static std::unique_ptr<WidgetCompositorWatch> start(std::function<void()> changed) {
        xcb_connection_t* connection = widgetShapeConnection();
        if (!connection || !QCoreApplication::instance()) return nullptr;
        const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(connection, &xcb_xfixes_id);
        if (!xfixes || !xfixes->present) return nullptr;
        // The server answers a client's XFixes requests only once it has said which version it speaks.
        std::free(xcb_xfixes_query_version_reply(
            connection, xcb_xfixes_query_version(connection, XCB_XFIXES_MAJOR_VERSION, XCB_XFIXES_MINOR_VERSION), nullptr));
        const xcb_atom_t selection = widgetCompositorSelection(connection, false);
        if (selection == XCB_ATOM_NONE) return nullptr;
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        if (!screen) return nullptr;
        xcb_xfixes_select_selection_input(connection, screen->root, selection,
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                              XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                              XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
        xcb_flush(connection);
        auto watch = std::unique_ptr<WidgetCompositorWatch>(
            new WidgetCompositorWatch(static_cast<std::uint8_t>(xfixes->first_event + XCB_XFIXES_SELECTION_NOTIFY),
                                      selection, std::move(changed)));
        QCoreApplication::instance()->installNativeEventFilter(watch.get());
        return watch;
    }

    ~WidgetCompositorWatch() override {
        if (QCoreApplication::instance()) QCoreApplication::instance()->removeNativeEventFilter(this);
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        if (eventType != "xcb_generic_event_t" || !message) return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != notifyType_) return false;
        if (reinterpret_cast<const xcb_xfixes_selection_notify_event_t*>(event)->selection == selection_) changed_();
        return false; // others (Qt's clipboard) may watch their own selections
    }

private:
    WidgetCompositorWatch(std::uint8_t notifyType, xcb_atom_t selection, std::function<void()> changed)
        : notifyType_(notifyType), selection_(selection), changed_(std::move(changed)) {}

    std::uint8_t notifyType_;
    xcb_atom_t selection_;
    std::function<void()> changed_;
};

bool widgetCompositorRunning() {
    xcb_connection_t* connection = widgetShapeConnection();
    if (!connection) return true;
    // Only if it exists: an atom nobody made has no owner either.
    const xcb_atom_t selection = widgetCompositorSelection(connection, true);
    if (selection == XCB_ATOM_NONE) return false;
    const std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr), &std::free);
    return owner && owner->owner != XCB_NONE;
}

QRegion widgetRoundedRegion(const QSize& size, qreal radius) {
    if (size.isEmpty()) return {};
    QPainterPath outline;
    outline.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), radius, radius);
    return QRegion(outline.toFillPolygon().toPolygon());
}

WidgetWindowShape::WidgetWindowShape(QWindow& window, qreal radius, std::function<bool()> compositing)
    : QObject(&window), window_(window), radius_(radius), compositing_(std::move(compositing)) {
    connect(&window_, &QWindow::widthChanged, this, &WidgetWindowShape::apply);
    connect(&window_, &QWindow::heightChanged, this, &WidgetWindowShape::apply);
    window_.installEventFilter(this);
    // Applied once the event that told of the change is handled, not inside Qt's event dispatch.
    watch_ = WidgetCompositorWatch::start([this] { QMetaObject::invokeMethod(this, &WidgetWindowShape::apply, Qt::QueuedConnection); });
    apply();
}

WidgetWindowShape::~WidgetWindowShape() = default;

void WidgetWindowShape::apply() {
    const QRegion mask = compositing_() ? QRegion() : widgetRoundedRegion(window_.size(), radius_);
    if (window_.mask() != mask) window_.setMask(mask);
}

bool WidgetWindowShape::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &window_ && event->type() == QEvent::Show) apply();
    return QObject::eventFilter(watched, event);
}

} // namespace corvane::widget
