#include "CorvaneMenu/App/MenuStatusItem.hpp"

#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>
#include <QtGui/QIcon>
#include <QtGui/QPixmap>
#include <QtWidgets/QMenu>
#include <QtWidgets/QSystemTrayIcon>

#include <cstdio>
#include <vector>

#include "CorvaneMenu/App/MenuTrayImages.hpp"
#include "CorvaneMenu/App/StatusNotifierItem.hpp"
#include "CorvaneMenu/Qt/MenuAgentController.hpp"
#include "CorvaneUI/Qt/DesktopPreferences.hpp"

namespace corvane::menu {

MenuStatusItem::MenuStatusItem(MenuAgentController& controller, QObject* parent)
    : QObject(parent), controller_(controller), preferences_(new ui::DesktopPreferences(this)) {
    connect(preferences_, &ui::DesktopPreferences::changed, this, &MenuStatusItem::applyImage);
    recheck_.setInterval(trayRecheckMilliseconds);
    connect(&recheck_, &QTimer::timeout, this, [this] {
        if (makeEmbeddedIcon()) recheck_.stop();
    });
}

MenuStatusItem::~MenuStatusItem() { delete icon_; }

void MenuStatusItem::start() {
    notifier_ = new StatusNotifierItem(QDBusConnection::sessionBus(), this);
    connect(notifier_, &StatusNotifierItem::activated, this, [this](QPoint at) {
        clickedAt_ = at;
        controller_.statusItemClicked(QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier));
    });
    connect(notifier_, &StatusNotifierItem::contextMenuRequested, this, [this](QPoint at) {
        clickedAt_ = at;
        menuAt_ = at;
        controller_.statusItemClicked(true);
    });
    connect(notifier_, &StatusNotifierItem::registeredChanged, this, [this](bool registered) {
        if (!registered) {
            // The panel went: until the next one, an XEmbed tray would do.
            if (!icon_) recheck_.start();
            return;
        }
        // The panel shows the item: an embedded icon as well would show the agent twice.
        recheck_.stop();
        delete icon_;
        icon_ = nullptr;
    });
    applyImage();
    notifier_->setToolTip(QStringLiteral("Corvane"), sentence_);
    notifier_->setNeedsAttention(alertStands_);
    // With a watcher on the bus the item's registration is on its way.
    if (notifier_->start() && notifier_->watcherPresent()) return;
    if (makeEmbeddedIcon()) return;
    std::fprintf(stderr, "No system tray is available; Corvane Menu will show its icon once a panel offers one.\n");
    std::fflush(stderr);
    recheck_.start();
}

bool MenuStatusItem::makeEmbeddedIcon() {
    if (icon_) return true;
    if (notifier_ && notifier_->isRegistered()) return true;
    // Asked only while no status-notifier watcher is there, so Qt's answer is about XEmbed alone.
    if (notifier_ && notifier_->watcherPresent()) return false;
    if (!QSystemTrayIcon::isSystemTrayAvailable()) return false;
    icon_ = new QSystemTrayIcon();
    applyImage();
    icon_->setToolTip(embeddedToolTip());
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
    const bool dark = preferences_->colorScheme() == ui::ColorScheme::dark;
    const QColor ink = dark ? Qt::white : Qt::black;
    const auto images = menuTrayImages(ink, alertStands_);
    if (notifier_) {
        notifier_->setIcon(images);
        notifier_->setAttentionIcon(alertStands_ ? images : menuTrayImages(ink, true));
    }
    if (!icon_) return;
    QIcon image;
    for (const QImage& each : images) image.addPixmap(QPixmap::fromImage(each));
    icon_->setIcon(image);
}

QString MenuStatusItem::embeddedToolTip() const {
    return sentence_.isEmpty() ? QStringLiteral("Corvane") : QStringLiteral("Corvane\n") + sentence_;
}

void MenuStatusItem::setStatus(const QString& sentence, bool alertStands) {
    const bool iconChanges = alertStands != alertStands_;
    sentence_ = sentence;
    alertStands_ = alertStands;
    if (iconChanges) applyImage();
    if (notifier_) {
        notifier_->setToolTip(QStringLiteral("Corvane"), sentence_);
        notifier_->setNeedsAttention(alertStands_);
    }
    if (icon_) icon_->setToolTip(embeddedToolTip());
}

QRect MenuStatusItem::geometry() const {
    if (icon_) return icon_->geometry();
    if (notifier_ && notifier_->isRegistered() && clickedAt_) return QRect(*clickedAt_, QSize(1, 1));
    return QRect();
}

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
    menu->popup(menuAt_.value_or(QCursor::pos()));
    menuAt_.reset();
}

} // namespace corvane::menu
