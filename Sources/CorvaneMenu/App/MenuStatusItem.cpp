#include "CorvaneMenu/App/MenuStatusItem.hpp"

#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>
#include <QtGui/QIcon>
#include <QtGui/QPixmap>
#include <QtWidgets/QMenu>
#include <QtWidgets/QSystemTrayIcon>

#include <cstdio>

#include "CorvaneMenu/Qt/MenuAgentController.hpp"
#include "CorvaneUI/Qt/BrandStatusImage.hpp"
#include "CorvaneUI/Qt/DesktopPreferences.hpp"

namespace corvane::menu {

MenuStatusItem::MenuStatusItem(MenuAgentController& controller, QObject* parent)
    : QObject(parent), controller_(controller), preferences_(new ui::DesktopPreferences(this)) {
    connect(preferences_, &ui::DesktopPreferences::changed, this, &MenuStatusItem::applyImage);
    recheck_.setInterval(trayRecheckMilliseconds);
    connect(&recheck_, &QTimer::timeout, this, [this] {
        if (makeIcon()) recheck_.stop();
    });
}

MenuStatusItem::~MenuStatusItem() { delete icon_; }

void MenuStatusItem::start() {
    if (makeIcon()) return;
    std::fprintf(stderr, "No system tray is available; Corvane Menu will show its icon once a panel offers one.\n");
    std::fflush(stderr);
    recheck_.start();
}

bool MenuStatusItem::makeIcon() {
    if (icon_) return true;
    if (!QSystemTrayIcon::isSystemTrayAvailable()) return false;
    icon_ = new QSystemTrayIcon();
    applyImage();
    icon_->setToolTip(title_);
    connect(icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        switch (reason) {
        case QSystemTrayIcon::Context: controller_.statusItemClicked(true); break;
        case QSystemTrayIcon::Trigger:
            controller_.statusItemClicked(QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier));
            break;
        case QSystemTrayIcon::DoubleClick:
        case QSystemTrayIcon::MiddleClick:
        case QSystemTrayIcon::Unknown: break;
        }
    });
    icon_->show();
    return true;
}

void MenuStatusItem::applyImage() {
    if (!icon_) return;
    const bool dark = preferences_->colorScheme() == ui::ColorScheme::dark;
    const QColor ink = dark ? Qt::white : Qt::black;
    QIcon image;
    for (const qreal ratio : {1.0, 2.0}) image.addPixmap(QPixmap::fromImage(ui::brandStatusItemImage(iconHeight, ratio, ink)));
    icon_->setIcon(image);
}

void MenuStatusItem::setTitle(const QString& title) {
    title_ = title;
    if (icon_) icon_->setToolTip(title_);
}

QRect MenuStatusItem::geometry() const { return icon_ ? icon_->geometry() : QRect(); }

void MenuStatusItem::showContextMenu() {
    auto* menu = new QMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    connect(menu->addAction(QStringLiteral("Open Corvane")), &QAction::triggered, &controller_,
            &MenuAgentController::openMainApp);
    connect(menu->addAction(QStringLiteral("Refresh")), &QAction::triggered, &controller_,
            &MenuAgentController::refreshNow);
    menu->addSeparator();
    connect(menu->addAction(QStringLiteral("Quit Corvane Menu")), &QAction::triggered, &controller_,
            &MenuAgentController::quitRequested);
    menu->popup(QCursor::pos());
}

} // namespace corvane::menu
