#include "CorvaneMenu/App/StatusNotifierItem.hpp"

#include <QtCore/QCoreApplication>
#include <QtDBus/QDBusConnectionInterface>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusMetaType>
#include <QtDBus/QDBusPendingCallWatcher>
#include <QtDBus/QDBusServiceWatcher>

#include "CorvaneMenu/App/StatusNotifierItemAdaptor.hpp"

namespace corvane::menu {

void registerStatusNotifierTypes() {
    qDBusRegisterMetaType<StatusNotifierItem::Pixmap>();
    qDBusRegisterMetaType<StatusNotifierPixmaps>();
    qDBusRegisterMetaType<StatusNotifierToolTip>();
}

QDBusArgument& operator<<(QDBusArgument& argument, const StatusNotifierItem::Pixmap& pixmap) {
    argument.beginStructure();
    argument << pixmap.width << pixmap.height << pixmap.argb;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, StatusNotifierItem::Pixmap& pixmap) {
    argument.beginStructure();
    argument >> pixmap.width >> pixmap.height >> pixmap.argb;
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const StatusNotifierToolTip& toolTip) {
    argument.beginStructure();
    argument << toolTip.iconName << toolTip.pixmaps << toolTip.title << toolTip.description;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, StatusNotifierToolTip& toolTip) {
    argument.beginStructure();
    argument >> toolTip.iconName >> toolTip.pixmaps >> toolTip.title >> toolTip.description;
    argument.endStructure();
    return argument;
}

StatusNotifierItemAdaptor::StatusNotifierItemAdaptor(StatusNotifierItem& item) : QDBusAbstractAdaptor(&item), item_(item) {
    setAutoRelaySignals(false);
    connect(&item, &StatusNotifierItem::iconChanged, this, &StatusNotifierItemAdaptor::NewIcon);
    connect(&item, &StatusNotifierItem::attentionIconChanged, this, &StatusNotifierItemAdaptor::NewAttentionIcon);
    connect(&item, &StatusNotifierItem::toolTipChanged, this, &StatusNotifierItemAdaptor::NewToolTip);
    connect(&item, &StatusNotifierItem::statusChanged, this, &StatusNotifierItemAdaptor::NewStatus);
}

StatusNotifierPixmaps StatusNotifierItemAdaptor::iconPixmap() const {
    return StatusNotifierPixmaps(item_.pixmaps().begin(), item_.pixmaps().end());
}

StatusNotifierPixmaps StatusNotifierItemAdaptor::attentionIconPixmap() const {
    return StatusNotifierPixmaps(item_.attentionPixmaps().begin(), item_.attentionPixmaps().end());
}

StatusNotifierToolTip StatusNotifierItemAdaptor::toolTip() const {
    return {QString(), {}, item_.toolTip(), item_.toolTipDescription()};
}

void StatusNotifierItemAdaptor::Activate(int x, int y) { emit item_.activated(QPoint(x, y)); }
void StatusNotifierItemAdaptor::SecondaryActivate(int, int) {}
void StatusNotifierItemAdaptor::ContextMenu(int x, int y) { emit item_.contextMenuRequested(QPoint(x, y)); }
void StatusNotifierItemAdaptor::Scroll(int, const QString&) {}

StatusNotifierItem::StatusNotifierItem(QDBusConnection bus, QObject* parent)
    : QObject(parent), bus_(std::move(bus)),
      serviceName_(QStringLiteral("org.kde.StatusNotifierItem-%1-1").arg(QCoreApplication::applicationPid())) {
    registerStatusNotifierTypes();
    new StatusNotifierItemAdaptor(*this);
}

StatusNotifierItem::~StatusNotifierItem() {
    if (!published_) return;
    bus_.unregisterService(serviceName_);
    bus_.unregisterObject(QString::fromLatin1(objectPath));
}

bool StatusNotifierItem::watcherPresent() const {
    const auto* names = bus_.interface();
    return names && names->isServiceRegistered(QString::fromLatin1(watcherService));
}

bool StatusNotifierItem::start() {
    if (published_) return true;
    if (!bus_.isConnected()) return false;
    if (!bus_.registerObject(QString::fromLatin1(objectPath), this, QDBusConnection::ExportAdaptors)) return false;
    if (!bus_.registerService(serviceName_)) {
        bus_.unregisterObject(QString::fromLatin1(objectPath));
        return false;
    }
    published_ = true;
    // A panel that starts later, or restarts, brings a new watcher: register with each one.
    watcher_ = new QDBusServiceWatcher(QString::fromLatin1(watcherService), bus_,
                                       QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watcher_, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& newOwner) {
                if (!newOwner.isEmpty()) {
                    registerWithWatcher();
                } else if (registered_) {
                    registered_ = false;
                    emit registeredChanged(false);
                }
            });
    if (watcherPresent()) registerWithWatcher();
    return true;
}

void StatusNotifierItem::registerWithWatcher() {
    auto call = QDBusMessage::createMethodCall(QString::fromLatin1(watcherService), QStringLiteral("/StatusNotifierWatcher"),
                                               QString::fromLatin1(watcherService),
                                               QStringLiteral("RegisterStatusNotifierItem"));
    call << serviceName_;
    // Asynchronous: a watcher may read the item's properties before it answers.
    auto* pending = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* answer) {
        answer->deleteLater();
        const bool taken = !answer->isError();
        if (taken == registered_) return;
        registered_ = taken;
        emit registeredChanged(taken);
    });
}

namespace {

std::vector<StatusNotifierItem::Pixmap> statusNotifierPixmaps(const std::vector<QImage>& images) {
    std::vector<StatusNotifierItem::Pixmap> pixmaps;
    for (const QImage& image : images) {
        const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
        StatusNotifierItem::Pixmap pixmap{argb.width(), argb.height(), QByteArray()};
        pixmap.argb.reserve(argb.width() * argb.height() * 4);
        for (int y = 0; y < argb.height(); ++y) {
            for (int x = 0; x < argb.width(); ++x) {
                const QRgb pixel = argb.pixel(x, y);
                for (const int channel : {qAlpha(pixel), qRed(pixel), qGreen(pixel), qBlue(pixel)}) {
                    pixmap.argb.append(static_cast<char>(channel));
                }
            }
        }
        pixmaps.push_back(std::move(pixmap));
    }
    return pixmaps;
}

} // namespace

void StatusNotifierItem::setIcon(const std::vector<QImage>& images) {
    pixmaps_ = statusNotifierPixmaps(images);
    emit iconChanged();
}

void StatusNotifierItem::setAttentionIcon(const std::vector<QImage>& images) {
    attentionPixmaps_ = statusNotifierPixmaps(images);
    emit attentionIconChanged();
}

void StatusNotifierItem::setToolTip(const QString& title, const QString& description) {
    if (title == toolTip_ && description == toolTipDescription_) return;
    toolTip_ = title;
    toolTipDescription_ = description;
    emit toolTipChanged();
}

QString StatusNotifierItem::status() const {
    return needsAttention_ ? QStringLiteral("NeedsAttention") : QStringLiteral("Active");
}

void StatusNotifierItem::setNeedsAttention(bool needsAttention) {
    if (needsAttention == needsAttention_) return;
    needsAttention_ = needsAttention;
    emit statusChanged(status());
}

} // namespace corvane::menu
