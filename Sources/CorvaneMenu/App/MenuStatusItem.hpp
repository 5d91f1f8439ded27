#pragma once

// The agent's place in the panel: a tray icon with the brand bolt (black on a light desktop, white
// on a dark one) whose tooltip is the status title, and the context menu built afresh each time
// ("Open Corvane", "Refresh", a separator, "Quit Corvane Menu"). Clicks go to the controller; a
// secondary click, or a primary one with Control held, asks for the context menu.
//
// Without a tray (no StatusNotifierItem host, no XEmbed tray) it says so once on standard error
// and looks again every 30 seconds, so an icon appears once a panel starts.

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtCore/QTimer>

class QSystemTrayIcon;

namespace corvane::ui {
class DesktopPreferences;
}

namespace corvane::menu {

class MenuAgentController;

class MenuStatusItem final : public QObject {
    Q_OBJECT

public:
    static constexpr int trayRecheckMilliseconds = 30'000;
    static constexpr qreal iconHeight = 15;

    explicit MenuStatusItem(MenuAgentController& controller, QObject* parent = nullptr);
    ~MenuStatusItem() override;

    void start();
    // The text shown with the icon (its tooltip here).
    void setTitle(const QString& title);
    // The icon's place on the screen; empty when there is no icon or the desktop does not tell.
    QRect geometry() const;

public slots:
    void showContextMenu();

private:
    bool makeIcon();
    void applyImage();

    MenuAgentController& controller_;
    ui::DesktopPreferences* preferences_ = nullptr;
    QSystemTrayIcon* icon_ = nullptr;
    QTimer recheck_;
    QString title_ = QStringLiteral(" Corvane");
};

} // namespace corvane::menu
