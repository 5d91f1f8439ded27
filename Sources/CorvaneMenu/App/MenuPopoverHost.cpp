#include "CorvaneMenu/App/MenuPopoverHost.hpp"

#include <QtCore/QMetaObject>
#include <QtCore/QVariant>
#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickWindow>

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
        // The view settles the height its content asks for once it is laid out and shown, and
        // that changes with the content: each new ask is placed again, so the whole popover stays
        // on the screen.
        connect(popover_.get(), SIGNAL(naturalHeightChanged()), this, SLOT(placeShown()));
    }
    icon_ = icon;
    cursor_ = QCursor::pos();
    QScreen* screen = QGuiApplication::screenAt(icon.isEmpty() ? cursor_ : icon.center());
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (screen) popover_->setScreen(screen);
    place();
    QMetaObject::invokeMethod(popover_.get(), "present");
    // Laid out and shown now: the size it ends with.
    place();
}

void MenuPopoverHost::placeShown() {
    if (popover_ && popover_->isVisible()) place();
}

void MenuPopoverHost::place() {
    const QScreen* screen = popover_->screen();
    const QSize asked(popover_->width(), qRound(popover_->property("naturalHeight").toReal()));
    const MenuPopoverPlacement placement =
        menuPopoverPlacement(icon_, cursor_, screen ? screen->geometry() : QRect(),
                             screen ? screen->availableGeometry() : QRect(), asked);
    // Never taller than the room beside the icon: the live content scrolls instead.
    popover_->setProperty("maximumFit", placement.height);
    // Set even when it equals the window's position (0, 0 at first): a window whose position was
    // never set is one the toolkit centres on the screen when it is first shown.
    popover_->setPosition(placement.position);
}

void MenuPopoverHost::hide() {
    if (popover_) QMetaObject::invokeMethod(popover_.get(), "withdraw");
}

bool MenuPopoverHost::isShown() const { return popover_ && popover_->isVisible(); }

} // namespace corvane::menu
