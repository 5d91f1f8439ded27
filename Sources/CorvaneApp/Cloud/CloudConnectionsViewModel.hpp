#pragma once

// The model behind the cloud connection settings block: one status per provider with a REST
// connector, derived from the saved connection records and the configured client credentials,
// and the three things a user does with a provider: connect (the browser sign-in), disconnect,
// and show or hide the credential setup instructions. It also builds the client that the remote
// review sheet of a connected provider works with, and keeps which provider that sheet shows.
//
// Statuses and the open instructions are written on the main thread only. Sign-in and
// disconnection run on the model's own worker pool, each task holding its client and its own
// store over the shared token store; results come back through a relay, so a model that is gone
// by then writes nothing, while the task still saves or removes the record. A sign-in holds its
// worker up to 180 s while it waits for the browser, so the destructor (the app quitting) first
// cancels every sign-in still under way: its listener closes, no code is exchanged and no token
// is stored. It then waits for the tasks, which end at once.
//
// When saving the record fails after a successful sign-in, the tokens that sign-in stored are
// revoked and deleted before the error shows: no token is left behind without a record that
// names it.

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QThreadPool>
#include <QtCore/QVariantMap>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "CorvaneApp/Cloud/CloudProviderStatus.hpp"
#include "CorvaneApp/Model/WorkerResultRelay.hpp"
#include "CorvaneCore/Cloud/CloudProviderConfiguration.hpp"
#include "CorvaneCore/Foundation/LocaleFormatters.hpp"
#include "CorvaneCore/Foundation/PlatformTerms.hpp"

namespace corvane {
class CloudProviderClient;
class SecureTokenStoring;
} // namespace corvane

namespace corvane::app {

class RemoteReviewModel;

// Where the connection records live and the token store their tokens are kept in (empty: the
// keychain).
struct CloudConnectionStoreLocation {
    std::filesystem::path directory;
    std::shared_ptr<SecureTokenStoring> tokenStore;
};

// What the block's texts depend on beyond the statuses.
struct CloudConnectionsPresentation {
    std::function<Date()> clock; // empty: the system clock; called from workers too
    std::string localeIdentifier = "en_US";
    FormattingEnvironment formatting;
    PlatformTerms terms = PlatformTerms::ofProcess();
};

class CloudConnectionsViewModel final : public QObject {
    Q_OBJECT
    // Every text, tone and control of the block (CloudSettingsPresenter), rebuilt on each change.
    Q_PROPERTY(QVariantMap block READ block NOTIFY changed)
    // The provider (its slug) whose remote review the sheet shows; "" before the first review.
    Q_PROPERTY(QString reviewProvider READ reviewProviderSlug NOTIFY reviewChanged)
    Q_PROPERTY(bool isReviewPresented READ isReviewPresented NOTIFY reviewChanged)
    // The presented review's model (a RemoteReviewModel over a fresh client of its provider), or
    // null; made by openReview, released by closeReview.
    Q_PROPERTY(QObject* review READ reviewObject NOTIFY reviewChanged)

public:
    using ProviderStatus = CloudProviderStatus;
    // Builds a provider client; safe to call from any thread; null when none can be built. The
    // client owns whatever it borrows.
    using ClientFactory =
        std::function<std::shared_ptr<CloudProviderClient>(CloudProvider, const CloudProviderConfiguration&)>;

    using StoreLocation = CloudConnectionStoreLocation;
    using Presentation = CloudConnectionsPresentation;

    // Refreshes before returning, so a new model already shows the saved state.
    CloudConnectionsViewModel(CloudProviderConfiguration configuration, StoreLocation store,
                              ClientFactory clientFactory = standardClientFactory(), Presentation presentation = {},
                              QObject* parent = nullptr);
    ~CloudConnectionsViewModel() override;

    // The production factory: each client gets its own HTTPS transport (30 s per request, 8 MiB
    // responses, no stored cookies or credentials) and the keychain token store, the default
    // deletion guard, a new loopback listener per sign-in and the desktop's browser launcher.
    // Every provider with a REST connector gets a client (one without credentials cannot sign
    // in); iCloud Drive gets none.
    static ClientFactory standardClientFactory();

    const std::map<CloudProvider, ProviderStatus>& statuses() const { return statuses_; }
    const std::set<CloudProvider>& instructionsVisible() const { return instructionsVisible_; }
    const CloudProviderConfiguration& configuration() const { return configuration_; }
    const ClientFactory& clientFactory() const { return clientFactory_; }

    // Recomputes every REST provider's status from the store and the configuration.
    void refresh();
    // The stored status, or disconnected without one (always for iCloud Drive).
    ProviderStatus status(CloudProvider provider) const;
    void toggleInstructions(CloudProvider provider);
    // Sets the first status and returns; the sign-in goes on in the background.
    void connect(CloudProvider provider);
    // Returns at once; with a client, revocation and removal go on in the background.
    void disconnect(CloudProvider provider);
    // A fresh client for the provider, for the remote review; null when none can be built.
    std::shared_ptr<CloudProviderClient> makeClient(CloudProvider provider) const;
    // The locale the block's texts are written in (the last-sync phrase); a change redraws them.
    void setLocaleIdentifier(const std::string& identifier);

    QVariantMap block() const;
    QString reviewProviderSlug() const;
    std::optional<CloudProvider> reviewProvider() const { return reviewProvider_; }
    bool isReviewPresented() const { return isReviewPresented_; }
    QObject* reviewObject() const;

    // The block's controls, by provider slug; an unknown slug does nothing.
    Q_INVOKABLE void refreshConnections() { refresh(); }
    Q_INVOKABLE void connectProvider(const QString& slug);
    Q_INVOKABLE void disconnectProvider(const QString& slug);
    Q_INVOKABLE void toggleProviderInstructions(const QString& slug);
    // "Review files": remembers the provider, then shows the sheet.
    Q_INVOKABLE void openReview(const QString& slug);
    // The review's close action: hides the sheet, keeps the provider, refreshes nothing.
    Q_INVOKABLE void closeReview();

signals:
    void changed();
    void reviewChanged();

private:
    void setStatus(CloudProvider provider, ProviderStatus status);
    Date now() const;

    std::map<CloudProvider, ProviderStatus> statuses_;
    std::set<CloudProvider> instructionsVisible_;
    CloudProviderConfiguration configuration_;
    StoreLocation store_;
    ClientFactory clientFactory_;
    Presentation presentation_;
    std::optional<CloudProvider> reviewProvider_;
    bool isReviewPresented_ = false;
    QPointer<RemoteReviewModel> review_;
    // The clients of the sign-ins started, for cancelling those still under way (main thread).
    std::vector<std::weak_ptr<CloudProviderClient>> signIns_;
    QThreadPool workers_;
    WorkerResultRelay relay_{this};
};

} // namespace corvane::app
