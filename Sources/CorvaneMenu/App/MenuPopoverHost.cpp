#include "CorvaneMenu/App/MenuPopoverHost.hpp"

#include <QtCore/QMetaObject>
#include <QtCore/QVariant>
#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickWindow>

#include <algorithm>
#include <cstdio>

#include "CorvaneMenu/App/MenuPopoverPublisher.hpp"
#include "CorvaneMenu/Qt/MenuPopoverPlacement.hpp"

namespace corvane::menu {

MenuPopoverHost::MenuPopoverHost(QQmlEngine& engine, MenuPopoverPublisher& publisher, QObject* parent)
    : QObject(parent), engine_(engine), publisher_(publisher) {}

MenuPopoverHost::~MenuPopoverHost() = default;

QQuickWindow* MenuPopoverHost::createWindow(bool forCapture, QString* error) {
    QQmlComponent component(&engine_, QUrl(QStringLiteral("qrc:/qt/qml/Corvane/Menu/MenuPopoverWindow.qml")));
    // Qt 6.4 crashes creating from a component that failed to load.
    if (component.isError()) {
        if (error) *error = component.errorString();
        return nullptr;
    }
    QVariantMap initial{{QStringLiteral("presentation"), publisher_.presentation()}};
    if (forCapture) {
        initial.insert(QStringLiteral("minimumFit"), captureMinimumHeight);
        initial.insert(QStringLiteral("maximumFit"), captureMaximumHeight);
        initial.insert(QStringLiteral("fades"), false);
    }
    QObject* object = component.createWithInitialProperties(initial);
    auto* window = qobject_cast<QQuickWindow*>(object);
    if (!window) {
        delete object;
        if (error) *error = component.errorString();
        return nullptr;
    }
    connect(&publisher_, &MenuPopoverPublisher::presentationChanged, window, [this, window] {
        window->setProperty("presentation", publisher_.presentation());
    });
    return window;
}

void MenuPopoverHost::show(const QRect& icon) {
    if (!popover_) {
        QString error;
        popover_.reset(createWindow(false, &error));
        if (!popover_) {
            std::fprintf(stderr, "Could not build the popover: %s\n", qPrintable(error));
            return;
        }
        connect(popover_.get(), SIGNAL(quickAction(QString)), this, SIGNAL(quickAction(QString)));
        connect(popover_.get(), SIGNAL(scanRequested()), this, SIGNAL(scanRequested()));
        connect(popover_.get(), SIGNAL(cancelRequested()), this, SIGNAL(cancelRequested()));
        connect(popover_.get(), SIGNAL(refreshRequested()), this, SIGNAL(refreshRequested()));
        connect(popover_.get(), SIGNAL(openMainApp()), this, SIGNAL(openMainApp()));
        connect(popover_.get(), SIGNAL(quit()), this, SIGNAL(quit()));
        connect(popover_.get(), SIGNAL(dismissed()), this, SLOT(hide()));
        connect(popover_.get(), SIGNAL(dismissed()), this, SIGNAL(dismissed()));
        // The view settles its height once it is laid out and shown, and grows or shrinks with
        // its content: each new size is placed again, so the whole popover stays on the screen.
        connect(popover_.get(), &QWindow::heightChanged, this, [this] {
            if (popover_->isVisible()) place();
        });
        connect(popover_.get(), &QWindow::widthChanged, this, [this] {
            if (popover_->isVisible()) place();
        });
    }
    icon_ = icon;
    cursor_ = QCursor::pos();
    QScreen* screen = QGuiApplication::screenAt(icon.isEmpty() ? cursor_ : icon.center());
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (screen) {
        popover_->setScreen(screen);
        // Never taller than the screen: the live content scrolls instead.
        popover_->setProperty("maximumFit", std::min<qreal>(captureMaximumHeight, screen->availableGeometry().height()));
    }
    place();
    QMetaObject::invokeMethod(popover_.get(), "present");
    // Laid out and shown now: the size it ends with.
    place();
}

void MenuPopoverHost::place() {
    const QScreen* screen = popover_->screen();
    const QRect available = screen ? screen->availableGeometry() : QRect();
    const QPoint position = menuPopoverPosition(icon_, cursor_, available, popover_->size());
    if (popover_->position() != position) popover_->setPosition(position);
}

void MenuPopoverHost::hide() {
    if (popover_) QMetaObject::invokeMethod(popover_.get(), "withdraw");
}

bool MenuPopoverHost::isShown() const { return popover_ && popover_->isVisible(); }

} // namespace corvane::menu
