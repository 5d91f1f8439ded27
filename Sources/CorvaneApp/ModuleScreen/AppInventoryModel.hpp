#pragma once

// The applications section's own state and what it shows: the search text and the selected
// application (both transient, gone with the section), and the presentation built from them and
// the view model's inventory. The search and sort keys are made again only when the published
// list changes, the order only when the list, the query or the measuring flag changes, and the
// presentation once per burst of changes (announced by one queued `changed`), never per draw.
//
// Operations go through the view model only: reading the inventory, measuring one application at
// once, and preparing an uninstall. While the section is `active` (on screen), it keeps a default
// selection: when it becomes active and whenever the list of the inventory's paths changes, a
// selection that no longer names an application is replaced by the first listed one, which is
// then measured ahead of the background queue.

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <optional>
#include <string>
#include <vector>

#include "CorvaneApp/Model/CoalescedNotifier.hpp"
#include "CorvaneApp/ModuleScreen/AppInventoryPresenter.hpp"

namespace corvane::app {

class CorvaneViewModel;

class AppInventoryModel final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString query READ queryText WRITE setQuery NOTIFY changed)
    Q_PROPERTY(QString selectedAppPath READ selectedAppPathText NOTIFY changed)
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
    Q_PROPERTY(QVariantMap presentation READ presentationValue NOTIFY changed)

public:
    explicit AppInventoryModel(CorvaneViewModel& viewModel, QObject* parent = nullptr);

    QString queryText() const { return QString::fromStdString(query_); }
    void setQuery(const QString& query);
    const std::optional<std::string>& selectedAppPath() const { return selectedAppPath_; }
    QString selectedAppPathText() const { return QString::fromStdString(selectedAppPath_.value_or("")); }
    bool active() const { return active_; }
    void setActive(bool active);

    // A tile's press: selects the application and measures it at once.
    Q_INVOKABLE void select(const QString& path);
    Q_INVOKABLE void clearQuery() { setQuery({}); }
    // The Refresh button and the empty state's "Load applications".
    Q_INVOKABLE void loadInstalledApps();
    // "Review uninstall": prepares the selected application's uninstall plan.
    Q_INVOKABLE void requestUninstall();
    Q_INVOKABLE void selectDefaultIfNeeded();

    // The listed applications, in their shown order.
    std::vector<AppRecord> filteredInstalledApps() const;
    const AppInventoryPresentation& presentation() const;
    QVariantMap presentationValue() const;

signals:
    void changed();
    void activeChanged();

private:
    void followViewModel();
    void markStale();
    void refreshOrder() const;

    QPointer<CorvaneViewModel> viewModel_;
    std::string query_;
    std::optional<std::string> selectedAppPath_;
    bool active_ = false;
    std::string collationLocale_;

    // The list the index was made from, and the order of its last query and measuring flag.
    mutable std::vector<AppRecord> indexedApps_;
    mutable AppInventoryIndex index_;
    mutable bool indexBuilt_ = false;
    mutable std::vector<std::size_t> order_;
    mutable std::optional<std::pair<std::string, bool>> orderedFor_;
    std::vector<std::string> knownPaths_;

    mutable bool stale_ = true;
    CoalescedNotifier notifier_;
    // Size texts by byte count, for the locale they were made in.
    mutable std::string sizeTextLocale_;
    mutable std::map<std::int64_t, std::string> sizeTexts_;
    mutable AppInventoryPresentation presentation_;
    mutable QVariantMap value_;
};

} // namespace corvane::app
