#pragma once

// The widget window's model: holds the current timeline entry and its presentation for the
// window's family and colour scheme, and keeps the entry current. A new entry is read 30 minutes
// after the last one, or 250 ms after the snapshot changes: the folder is watched for a finished
// snapshot renamed into place (until the folder exists, its nearest existing parent), and the file
// itself for one rewritten where it stands. Between entries the free space is read again every
// minute (one statvfs), so the widget keeps the figure the Monitor shows; the window redraws only
// when what it shows changed. Changing the family or the scheme redraws the same entry without
// reading again.
//
// Links, the context menu and window moves are only reported (signals); the program acts on them.

#include <QtCore/QFileSystemWatcher>
#include <QtCore/QObject>
#include <QtCore/QTimer>
#include <QtCore/QVariantMap>

#include "CorvaneWidget/Model/CorvaneWidgetTimeline.hpp"
#include "CorvaneWidget/Model/WidgetPresenter.hpp"

namespace corvane::widget {

class WidgetModel final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantMap presentation READ presentation NOTIFY presentationChanged)

public:
    struct Options {
        CorvaneWidgetProvider provider;
        WidgetPresenter presenter;
        WidgetFamily family = WidgetFamily::small;
        ColorScheme scheme = ColorScheme::light;
        double pointFactor = 0.75;  // 72 / 96
        int coalesceMilliseconds = 250;
        int storageRefreshMilliseconds = 60'000;
    };

    explicit WidgetModel(Options options, QObject* parent = nullptr);

    // Reads the first entry and starts the timer and the watch.
    void start();
    // A new entry now; the next is due 30 minutes from it.
    void reload();
    // Reads the free space again and redraws when it changed what is shown.
    void refreshStorage();
    // Shows the given entry as it is (snapshot mode, tests); no timer or watch is started.
    void setEntry(CorvaneWidgetEntry entry);

    WidgetFamily family() const { return options_.family; }
    void setFamily(WidgetFamily family);
    ColorScheme scheme() const { return options_.scheme; }
    void setScheme(ColorScheme scheme);

    const CorvaneWidgetEntry& entry() const { return timeline_.entry; }
    Date nextReloadAt() const { return timeline_.reloadAfter; }
    const WidgetPresentation& currentPresentation() const { return presentation_; }
    QVariantMap presentation() const { return variant_; }
    QStringList watchedFolders() const { return watcher_.directories(); }
    QStringList watchedFiles() const { return watcher_.files(); }
    // Milliseconds the reload timer was last set to.
    int reloadTimerInterval() const { return reloadTimer_.interval(); }

    Q_INVOKABLE void activateLink(const QString& link);
    Q_INVOKABLE void requestContextMenu();
    Q_INVOKABLE void reportWindowMoved(int x, int y);

signals:
    void presentationChanged();
    void linkActivated(const QString& link);
    void contextMenuRequested();
    void windowMoved(int x, int y);

private:
    void present();
    void watchSnapshot();

    Options options_;
    CorvaneWidgetTimeline timeline_;
    WidgetPresentation presentation_;
    QVariantMap variant_;
    QFileSystemWatcher watcher_;
    QTimer reloadTimer_;
    QTimer coalesceTimer_;
    QTimer storageTimer_;
};

} // namespace corvane::widget
