#pragma once

// The remote file review of one connected account, as QML drives it: it holds the review's state,
// runs the client's listing and deletion calls on a thread pool of its own (each blocks for its
// network requests) and applies their outcomes on the main thread, then republishes the
// presentation. A call still running when the review goes away finishes in the background without
// effect; closing never waits for it.
//
// Deletion needs a confirmation: beginConfirmation() asks the deletion guard for one bound to the
// selection (the guard signs with the process's key, the one the client validates with), and
// performDeletion() is the only caller of the client's deleteFiles, and only with that pending
// confirmation.

#include <QtCore/QAbstractItemModel>
#include <QtCore/QObject>
#include <QtCore/QVariantMap>

#include <functional>
#include <memory>

#include "CorvaneApp/Cloud/RemoteReviewPresenter.hpp"
#include "CorvaneApp/Model/WorkerResultRelay.hpp"
#include "CorvaneCore/Cloud/CloudProviderClientCore.hpp"

class QThreadPool;

namespace corvane::app {

class RemoteReviewRows;

class RemoteReviewModel final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantMap presentation READ presentation NOTIFY changed)
    Q_PROPERTY(QAbstractItemModel* rows READ rows CONSTANT)

public:
    struct Options {
        LocaleFormatters formatters{systemFormattingLocaleIdentifier()};
        // The moment a confirmation is issued at; default: the system clock.
        std::function<Date()> now;
        // The close button.
        std::function<void()> onClose;
    };

    RemoteReviewModel(CloudProvider provider, std::shared_ptr<CloudProviderClient> client, Options options,
                      QObject* parent = nullptr);
    ~RemoteReviewModel() override;

    CloudProvider provider() const { return provider_; }
    const RemoteReviewState& state() const { return state_; }
    const RemoteReviewPresentation& current() const { return current_; }
    QVariantMap presentation() const { return presentationVariant_; }
    QAbstractItemModel* rows() const;

    // The view's appearance and the footer's Reload.
    Q_INVOKABLE void loadFirstPage();
    // "Load more files": the page after the current cursor; nothing without one or while one loads.
    Q_INVOKABLE void loadMore();
    // A row of the list.
    Q_INVOKABLE void toggleSelection(int row);
    // The footer's delete button.
    Q_INVOKABLE void beginConfirmation();
    // The sheet's Cancel and Escape; nothing while deleting.
    Q_INVOKABLE void cancelConfirmation();
    // The sheet's confirm button and Return.
    Q_INVOKABLE void performDeletion();
    Q_INVOKABLE void close();

signals:
    void changed();

private:
    void publish();
    template <typename Work>
    void runInBackground(Work&& work);

    WorkerResultRelay relay_;
    CloudProvider provider_;
    std::shared_ptr<CloudProviderClient> client_;
    Options options_;
    CloudDeletionGuard deletionGuard_;
    RemoteReviewState state_;
    RemoteReviewPresentation current_;
    QVariantMap presentationVariant_;
    RemoteReviewRows* rows_ = nullptr;
    std::shared_ptr<QThreadPool> pool_;
};

} // namespace corvane::app
