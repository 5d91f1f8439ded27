#pragma once

// The agent's place in the panel: a tray icon with the brand bolt (black on a light desktop, white
// on a dark one; square, at the sizes trays use; with a dot while an alert stands, when the item
// also asks for attention) whose tooltip is the product's name and a sentence of what stands
// ("Low storage on /home", "All clear"), and the context menu built afresh each time
// ("Open Corvane", "Refresh", a separator, "Quit Corvane Menu"). Clicks go to the controller; a
// secondary click, or a primary one with Control held, asks for the context menu.
//
// In a status-notifier tray the agent serves its item itself (StatusNotifierItem): it registers
// with the panel's watcher as soon as one appears on the session bus, and again after the panel
// restarts; a click there tells where it happened, which places the popover. Without such a
// watcher it takes an XEmbed tray through QSystemTrayIcon. Without either it says so once on
// standard error and looks for an XEmbed tray again every 30 seconds, while the watcher's name is
// watched all along, so an icon appears once a panel starts.

#include <QtCore/QObject>
#include <QtCore/QPoint>
#include <QtCore/QPointer>
#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtCore/QTimer>

#include <optional>

class QSystemTrayIcon;

namespace corvane::ui {
class DesktopPreferences;
}

namespace corvane::menu {

class MenuAgentController;
class StatusNotifierItem;

class MenuStatusItem final : public QObject {
    Q_OBJECT

public:
    static constexpr int trayRecheckMilliseconds = 30'000;

    explicit MenuStatusItem(MenuAgentController& controller, QObject* parent = nullptr);
    ~MenuStatusItem() override;

    void start();
    // What stands (the tooltip's sentence) and whether an alert does.
    void setStatus(const QString& sentence, bool alertStands);
    // The icon's place on the screen; empty when there is no icon or the desktop does not tell.
    // In a status-notifier tray: the point of the last click (1 x 1), as the panel gave it.
    QRect geometry() const;

public slots:
    void showContextMenu();

private:
    bool makeEmbeddedIcon();
    void applyImage();
    QString embeddedToolTip() const;

    MenuAgentController& controller_;
    ui::DesktopPreferences* preferences_ = nullptr;
    StatusNotifierItem* notifier_ = nullptr;
    // Where the panel last said the item was clicked; (0, 0) is a place like any other (an icon in
    // the screen's corner), so "not told" is its own state.
    std::optional<QPoint> clickedAt_;
    std::optional<QPoint> menuAt_;
    QSystemTrayIcon* icon_ = nullptr;
    QTimer recheck_;
    QString sentence_;
    bool alertStands_ = false;
};

} // namespace corvane::menu
