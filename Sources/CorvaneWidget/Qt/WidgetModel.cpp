#include "CorvaneWidget/Qt/WidgetModel.hpp"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <limits>
#include <system_error>

#include "CorvaneCore/MenuSupport/WidgetSnapshot/WidgetSnapshotLocation.hpp"
#include "CorvaneWidget/Qt/WidgetPresentationVariant.hpp"

namespace corvane::widget {

WidgetModel::WidgetModel(Options options, QObject* parent) : QObject(parent), options_(std::move(options)) {
    timeline_.entry = options_.provider.placeholder();
    reloadTimer_.setSingleShot(true);
    coalesceTimer_.setSingleShot(true);
    coalesceTimer_.setInterval(options_.coalesceMilliseconds);
    connect(&reloadTimer_, &QTimer::timeout, this, &WidgetModel::reload);
    connect(&coalesceTimer_, &QTimer::timeout, this, &WidgetModel::reload);
    storageTimer_.setInterval(options_.storageRefreshMilliseconds);
    connect(&storageTimer_, &QTimer::timeout, this, &WidgetModel::refreshStorage);
    // A burst of changes (temporary file, rename, the app's lock file) gives one read: the first
    // change starts the wait and later ones fall inside it.
    const auto changed = [this] {
        if (!coalesceTimer_.isActive()) coalesceTimer_.start();
    };
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, changed);
    // A snapshot rewritten in place (truncated and written again) leaves the folder as it was: only
    // the file's own watch sees it.
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, changed);
    present();
}

void WidgetModel::start() { reload(); }

void WidgetModel::reload() {
    coalesceTimer_.stop();
    timeline_ = options_.provider.timeline();
    // Measured from the entry's own date (the provider's clock), which was just now.
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(timeline_.reloadAfter - timeline_.entry.date);
    const auto clamped = std::clamp<long long>(static_cast<long long>(wait.count()), 0,
                                               std::numeric_limits<int>::max());
    reloadTimer_.start(static_cast<int>(clamped));
    storageTimer_.start();
    watchSnapshot();
    present();
}

void WidgetModel::refreshStorage() {
    auto storage = options_.provider.storage();
    if (storage == timeline_.entry.storage) return;
    timeline_.entry.storage = std::move(storage);
    auto presentation = options_.presenter.present(timeline_.entry, options_.family, options_.scheme);
    // A few bytes more or less that round to the same text leave the window as it is.
    if (presentation == presentation_) return;
    present();
}

void WidgetModel::setEntry(CorvaneWidgetEntry entry) {
    timeline_ = {std::move(entry), {}};
    timeline_.reloadAfter = CorvaneWidgetProvider::nextRefreshDate(timeline_.entry.date);
    present();
}

void WidgetModel::setFamily(WidgetFamily family) {
    if (family == options_.family) return;
    options_.family = family;
    present();
}

void WidgetModel::setScheme(ColorScheme scheme) {
    if (scheme == options_.scheme) return;
    options_.scheme = scheme;
    present();
}

void WidgetModel::activateLink(const QString& link) {
    if (!link.isEmpty()) emit linkActivated(link);
}

void WidgetModel::requestContextMenu() { emit contextMenuRequested(); }

void WidgetModel::reportWindowMoved(int x, int y) { emit windowMoved(x, y); }

void WidgetModel::present() {
    presentation_ = options_.presenter.present(timeline_.entry, options_.family, options_.scheme);
    variant_ = widgetPresentationVariant(presentation_, options_.pointFactor);
    emit presentationChanged();
}

void WidgetModel::watchSnapshot() {
    const auto directory = options_.provider.snapshotDirectory();
    const auto folder = CorvaneWidgetProvider::watchedFolder(directory);
    const QString wanted = QString::fromStdString(folder.string());
    const QStringList current = watcher_.directories();
    if (current.size() != 1 || current.front() != wanted) {
        if (!current.isEmpty()) watcher_.removePaths(current);
        if (!wanted.isEmpty()) watcher_.addPath(wanted);
    }
    // The file's watch follows the file: one renamed over it is another file, watched anew here
    // after the read its folder's change brought. A file that is not there yet is not watched.
    const QString file = QString::fromStdString(WidgetSnapshotLocation::snapshotURL(directory).string());
    const QStringList files = watcher_.files();
    for (const QString& watched : files) {
        if (watched != file) watcher_.removePath(watched);
    }
    std::error_code error;
    if (std::filesystem::is_regular_file(WidgetSnapshotLocation::snapshotURL(directory), error)) {
        if (files.contains(file)) watcher_.removePath(file);
        watcher_.addPath(file);
    } else if (files.contains(file)) {
        watcher_.removePath(file);
    }
}

} // namespace corvane::widget
