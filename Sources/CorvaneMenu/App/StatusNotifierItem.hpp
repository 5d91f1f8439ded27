#pragma once

// The agent's icon in a status-notifier tray (the panels' D-Bus tray), served by the agent itself
// rather than through QSystemTrayIcon: Qt 6.4 asks once per process whether such a tray exists
// and keeps a "no" for good, so an agent started before its panel would never show up; and its
// item drops the point a click arrived at, which places the popover.
//
// The item owns "org.kde.StatusNotifierItem-<pid>-1" with its object at /StatusNotifierItem and
// watches the name "org.kde.StatusNotifierWatcher": whenever a watcher appears (a panel starts or
// restarts) the item registers with it, and the watcher's hosts show it. Its icon is a list of
// ARGB32 pixmaps, its tooltip the status title; it has no D-Bus menu, so a host asks for the
// context menu through ContextMenu(x, y).

#include <QtCore/QObject>
#include <QtCore/QPoint>
#include <QtCore/QString>
#include <QtDBus/QDBusConnection>
#include <QtGui/QImage>

#include <vector>

class QDBusServiceWatcher;

namespace corvane::menu {

class StatusNotifierItem final : public QObject {
    Q_OBJECT

public:
    static constexpr const char* watcherService = "org.kde.StatusNotifierWatcher";
    static constexpr const char* objectPath = "/StatusNotifierItem";

    explicit StatusNotifierItem(QDBusConnection bus, QObject* parent = nullptr);
    ~StatusNotifierItem() override;

    // Publishes the item and registers it with a watcher now and with every later one. False when
    // the bus cannot be used (no session bus, the name is taken).
    bool start();
    // A watcher has taken the item (its answer arrived); false again when the watcher goes.
    bool isRegistered() const { return registered_; }
    const QString& serviceName() const { return serviceName_; }
    // A watcher owns its name on the bus now.
    bool watcherPresent() const;

    void setIcon(const std::vector<QImage>& images);
    void setAttentionIcon(const std::vector<QImage>& images);
    void setToolTip(const QString& title, const QString& description = {});
    void setNeedsAttention(bool needsAttention);

    // What the adaptor serves.
    struct Pixmap {
        int width = 0;
        int height = 0;
        QByteArray argb;  // ARGB32, network byte order, row by row
    };
    const std::vector<Pixmap>& pixmaps() const { return pixmaps_; }
    const std::vector<Pixmap>& attentionPixmaps() const { return attentionPixmaps_; }
    const QString& toolTip() const { return toolTip_; }
    const QString& toolTipDescription() const { return toolTipDescription_; }
    QString status() const;

signals:
    // A primary click; `at` is where the host says it happened, (0, 0) when it does not tell.
    void activated(QPoint at);
    void contextMenuRequested(QPoint at);
    void registeredChanged(bool registered);
    // Emitted for the adaptor's change signals.
    void iconChanged();
    void attentionIconChanged();
    void toolTipChanged();
    void statusChanged(const QString& status);

private:
    void registerWithWatcher();

    QDBusConnection bus_;
    QString serviceName_;
    QDBusServiceWatcher* watcher_ = nullptr;
    std::vector<Pixmap> pixmaps_;
    std::vector<Pixmap> attentionPixmaps_;
    QString toolTip_;
    QString toolTipDescription_;
    bool needsAttention_ = false;
    bool published_ = false;
    bool registered_ = false;
    friend class StatusNotifierItemAdaptor;
};

} // namespace corvane::menu
