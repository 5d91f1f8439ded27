#include "CorvaneWidget/Qt/WidgetWindowShape.hpp"

#include <QtCore/QByteArray>
#include <QtCore/QEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainterPath>
#include <QtGui/QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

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

} // namespace

bool widgetCompositorRunning() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return true;
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection) return true;
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(x11ScreenNumber());
    // Only if it exists: an atom nobody made has no owner either.
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, static_cast<std::uint16_t>(name.size()), name.constData()),
                              nullptr),
        &std::free);
    if (!atom || atom->atom == XCB_ATOM_NONE) return false;
    const std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom), nullptr), &std::free);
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
    apply();
}

void WidgetWindowShape::apply() {
    const QRegion mask = compositing_() ? QRegion() : widgetRoundedRegion(window_.size(), radius_);
    if (window_.mask() != mask) window_.setMask(mask);
}

bool WidgetWindowShape::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &window_ && event->type() == QEvent::Show) apply();
    return QObject::eventFilter(watched, event);
}

} // namespace corvane::widget
