#pragma once

// The popover's windows, made from MenuPopoverWindow.qml in the program's QML engine: the one
// popover the tray opens (made on first use and then kept, placed under the icon each time) and
// the capture windows of the snapshot run. Each window shows the publisher's presentation; only
// the popover's requests are forwarded.

#include <QtCore/QObject>
#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtCore/QString>

#include <memory>

class QQmlEngine;
class QQuickWindow;

namespace corvane::menu {

class MenuPopoverPublisher;

class MenuPopoverHost final : public QObject {
    Q_OBJECT

public:
    static constexpr qreal captureMinimumHeight = 240;
    static constexpr qreal captureMaximumHeight = 1200;

    MenuPopoverHost(QQmlEngine& engine, MenuPopoverPublisher& publisher, QObject* parent = nullptr);
    ~MenuPopoverHost() override;

    // A new window over the presentation, not shown, owned by the caller; none (and why) when the
    // QML cannot be loaded. A capture window is at least 240 and at most 1200 points tall and
    // does not fade.
    QQuickWindow* createWindow(bool forCapture, QString* error = nullptr);

    // `icon`: the tray icon's geometry, empty when the desktop does not tell it (the pointer
    // stands in). The popover is placed beside the icon on the screen that holds it, never taller
    // than the room it has there (menuPopoverPlacement), and placed again whenever the height its
    // content asks for changes while it is shown, so it stays wholly on that screen.
    void show(const QRect& icon);
    bool isShown() const;
    QQuickWindow* popover() const { return popover_.get(); }

public slots:
    void hide();

private slots:
    void placeShown();

signals:
    void quickAction(const QString& action);
    void scanRequested();
    void cancelRequested();
    void refreshRequested();
    void openMainApp();
    void quit();
    // The popover closed itself (focus lost, Escape).
    void dismissed();

private:
    void place();

    QQmlEngine& engine_;
    MenuPopoverPublisher& publisher_;
    std::unique_ptr<QQuickWindow> popover_;
    QRect icon_;
    QPoint cursor_;
};

} // namespace corvane::menu
