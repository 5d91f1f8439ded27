/*
 * Keeps one connection status per REST provider and turns the set, through the presenter, into the
 * nested map the interface reads. The slug-taking entry points look up the provider and pass it to
 * connect, disconnect or toggleInstructions, and the client work of the first two goes to the
 * pool. A task works on captured copies and leaves the members alone; it posts a closure to the
 * relay, which ends in setStatus or refresh. Both emit changed, so block() is read again. The
 * review sheet has its own state and its own signal, reviewChanged.
 */
#include "CorvaneApp/Cloud/CloudConnectionsViewModel.hpp"

#include <QtCore/QVariantList>

#include <chrono>
#include <exception>
#include <utility>

#include "CorvaneApp/Cloud/CloudSettingsPresenter.hpp"
#include "CorvaneApp/Cloud/RemoteReviewModel.hpp"
#include "CorvaneCore/Cloud/CloudClientFactory.hpp"
#include "CorvaneCore/Cloud/CloudConnectionStore.hpp"
#include "CorvaneCore/Cloud/CloudOAuthSession.hpp"
#include "CorvaneCore/Cloud/DropboxClient.hpp"
#include "CorvaneCore/Cloud/GoogleDriveClient.hpp"
#include "CorvaneCore/Cloud/OneDriveClient.hpp"
#include "CorvaneCore/Platform/KeychainTokenStore.hpp"

namespace corvane::app {

namespace {

// A client together with the transport and token store it borrows, released with it.
struct CloudOwnedClient {
    URLSessionCloudHTTPTransport transport;
    KeychainTokenStore tokenStore;
    // Declared last because members are destroyed in reverse order: the client has to go before
    // the transport and token store it borrows.
    std::unique_ptr<CloudProviderClient> client;
};

// The result is a reference, so the empty list is static to outlive the call. iCloud Drive breaks
// out of the switch and gets that list.
const std::vector<std::string>& cloudClientScopes(CloudProvider provider) {
    static const std::vector<std::string> none;
    switch (provider) {
    case CloudProvider::dropbox: return DropboxClient::scopes();
    case CloudProvider::googleDrive: return GoogleDriveClient::scopes();
    case CloudProvider::oneDrive: return OneDriveClient::scopes();
    case CloudProvider::iCloudDrive: break;
    }
    return none;
}

// Searches the REST providers only, so the slug of any other provider counts as unknown and the
// invokable methods ignore it.
std::optional<CloudProvider> cloudProviderWithSlug(const QString& text) {
    const std::string wanted = text.toStdString();
    for (const CloudProvider provider : remoteAPIProviders()) {
        if (slug(provider) == wanted) return provider;
    }
    return std::nullopt;
}

QString cloudText(const std::string& text) { return QString::fromStdString(text); }

// The compiler does not check these keys, so code that reads the map has to change together with
// them.
QVariantMap cloudButtonVariant(const CloudSettingsButton& button) {
    return {{QStringLiteral("action"), cloudText(button.action)},
            {QStringLiteral("style"), cloudText(button.style)},
            {QStringLiteral("tone"), cloudText(button.tone)},
            {QStringLiteral("text"), cloudText(button.text)},
            {QStringLiteral("accessibilityLabel"), cloudText(button.accessibilityLabel)},
            {QStringLiteral("accessibilityHint"), cloudText(button.accessibilityHint)}};
}

// Flattens the presentation into Qt values. A row's provider enum is not copied: its id is the
// slug, the same text that connectProvider and the other invokable methods accept.
QVariantMap cloudPresentationVariant(const CloudSettingsPresentation& p) {
    QVariantList rows;
    for (const auto& row : p.rows) {
        QVariantList buttons;
        for (const auto& button : row.buttons) buttons.append(cloudButtonVariant(button));
        QStringList instructions;
        for (const auto& line : row.instructions) instructions.append(cloudText(line));
        rows.append(QVariantMap{{QStringLiteral("id"), cloudText(row.id)},
                                {QStringLiteral("title"), cloudText(row.title)},
                                {QStringLiteral("symbol"), cloudText(row.symbol)},
                                {QStringLiteral("accent"), cloudText(row.accent)},
                                {QStringLiteral("pillText"), cloudText(row.pillText)},
                                {QStringLiteral("pillTone"), cloudText(row.pillTone)},
                                {QStringLiteral("detail"), cloudText(row.detail)},
                                {QStringLiteral("accessibilityLabel"), cloudText(row.accessibilityLabel)},
                                {QStringLiteral("buttons"), buttons},
                                {QStringLiteral("showsProgress"), row.showsProgress},
                                {QStringLiteral("progressLabel"), cloudText(row.progressLabel)},
                                {QStringLiteral("showsInstructions"), row.showsInstructions},
                                {QStringLiteral("instructions"), instructions},
                                {QStringLiteral("instructionsLabel"), cloudText(row.instructionsLabel)}});
    }
    return {{QStringLiteral("eyebrow"), cloudText(p.eyebrow)},
            {QStringLiteral("title"), cloudText(p.title)},
            {QStringLiteral("refresh"), cloudButtonVariant(p.refresh)},
            {QStringLiteral("rows"), rows},
            {QStringLiteral("statementTitle"), cloudText(p.statementTitle)},
            {QStringLiteral("statementBody"), cloudText(p.statementBody)},
            {QStringLiteral("statementFootnote"), cloudText(p.statementFootnote)},
            {QStringLiteral("statementLabel"), cloudText(p.statementLabel)}};
}

} // namespace

// Both fallbacks are filled in before refresh(), which dereferences the token store. Later code,
// tasks included, relies on neither the token store nor the clock being empty.
CloudConnectionsViewModel::CloudConnectionsViewModel(CloudProviderConfiguration configuration, StoreLocation store,
                                                     ClientFactory clientFactory, Presentation presentation,
                                                     QObject* parent)
    : QObject(parent), configuration_(std::move(configuration)), store_(std::move(store)),
      clientFactory_(std::move(clientFactory)), presentation_(std::move(presentation)) {
    if (!store_.tokenStore) store_.tokenStore = std::make_shared<KeychainTokenStore>();
    if (!presentation_.clock) presentation_.clock = [] { return Date(std::chrono::system_clock::now()); };
    refresh();
}

// The order matters. Detaching first keeps late results from reaching a model that is being
// destroyed; cancelling next frees workers blocked in authorize(); waiting before cancelling could
// last as long as the browser sign-in. The wait comes before any member is destroyed.
CloudConnectionsViewModel::~CloudConnectionsViewModel() {
    relay_.detach();
    for (const auto& signIn : signIns_) {
        // A failed lock means the sign-in's task has already released its client, so nothing is
        // left to cancel.
        if (const auto client = signIn.lock()) client->cancelSignIn();
    }
    workers_.waitForDone();
}

CloudConnectionsViewModel::ClientFactory CloudConnectionsViewModel::standardClientFactory() {
    return [](CloudProvider provider,
              const CloudProviderConfiguration& configuration) -> std::shared_ptr<CloudProviderClient> {
        try {
            auto owned = std::make_shared<CloudOwnedClient>();
            owned->client = CloudProviderClientFactory::makeClient(provider, configuration, owned->transport,
                                                                   owned->tokenStore);
            // Read before the move below, which leaves owned empty.
            CloudProviderClient* client = owned->client.get();
            // The aliasing constructor points at the client but shares ownership of the whole
            // bundle, so the transport and token store live until the last copy of this pointer is
            // gone.
            return std::shared_ptr<CloudProviderClient>(std::move(owned), client);
        } catch (const std::exception&) {
            // Turns a failed construction into null, the one failure signal that connect and
            // disconnect test for.
            return nullptr;
        }
    };
}

Date CloudConnectionsViewModel::now() const { return presentation_.clock(); }

// Replaces the status of each REST provider, so an earlier error text disappears here too. The
// saved record is checked before the credentials: a provider with a record shows as connected even
// when its credentials are no longer configured, and notConfigured needs both to be absent.
void CloudConnectionsViewModel::refresh() {
    const CloudConnectionStore store(store_.directory, *store_.tokenStore);
    for (const CloudProvider provider : remoteAPIProviders()) {
        if (auto record = store.connection(provider)) {
            statuses_[provider] = ProviderStatus::connected(std::move(*record));
        } else if (configuration_.credentialsFor(provider)) {
            statuses_[provider] = ProviderStatus::disconnected();
        } else {
            statuses_[provider] = ProviderStatus::notConfigured();
        }
    }
    emit changed();
}

CloudConnectionsViewModel::ProviderStatus CloudConnectionsViewModel::status(CloudProvider provider) const {
    const auto found = statuses_.find(provider);
    return found == statuses_.end() ? ProviderStatus::disconnected() : found->second;
}

// Emits even when the new status equals the old one. Worker results arrive here through the relay,
// not by a direct call from the task.
void CloudConnectionsViewModel::setStatus(CloudProvider provider, ProviderStatus status) {
    statuses_[provider] = std::move(status);
    emit changed();
}

void CloudConnectionsViewModel::toggleInstructions(CloudProvider provider) {
    // erase returns the number of elements removed. The first toggle of a provider gets 0 and
    // inserts it; the second gets 1, and the provider stays out.
    if (!instructionsVisible_.erase(provider)) instructionsVisible_.insert(provider);
    emit changed();
}

std::shared_ptr<CloudProviderClient> CloudConnectionsViewModel::makeClient(CloudProvider provider) const {
    // Calling an empty std::function would throw, so a missing factory is reported as null, like a
    // client that could not be built.
    return clientFactory_ ? clientFactory_(provider, configuration_) : nullptr;
}

void CloudConnectionsViewModel::setLocaleIdentifier(const std::string& identifier) {
    // The app calls this on every settings change, so this check spares the block a rebuild when
    // the locale stayed the same.
    if (identifier == presentation_.localeIdentifier) return;
    presentation_.localeIdentifier = identifier;
    emit changed();
}

// Runs the sign-in as a task that ends in exactly one posted status, connected or error. This name
// hides QObject::connect inside the class, so signal connections made in member functions must be
// qualified.
void CloudConnectionsViewModel::connect(CloudProvider provider) {
    auto client = makeClient(provider);
    if (!client) {
        setStatus(provider, ProviderStatus::error("No client could be created. Check the credential configuration."));
        return;
    }
    // Set before the task starts, so the outcome cannot be overwritten by it. The presenter gives
    // a connecting row no buttons, so the block offers no second sign-in meanwhile.
    setStatus(provider, ProviderStatus::connecting());
    // Drops the entries of finished sign-ins, so the list does not grow with each attempt.
    std::erase_if(signIns_, [](const auto& signIn) { return signIn.expired(); });
    // Has to come before the lambda below moves the client away. The list holds weak pointers, so
    // it does not keep a client alive.
    signIns_.push_back(client);
    // Store and clock are captured by value, so the task shares ownership of the token store and
    // does not read members from the worker thread. The captured self is used only inside the
    // posted closure.
    workers_.start([self = this, client = std::move(client), provider, store = store_, clock = presentation_.clock,
                    relay = relay_] {
        ProviderStatus outcome;
        try {
            const CloudAccountInfo info = client->authorize();
            CloudConnectionState record;
            record.provider = provider;
            record.accountEmail = info.email;
            record.accountDisplayName = info.displayName;
            record.scopes = cloudClientScopes(provider);
            record.connectedAt = clock();
            // Counting the sign-in as a sync gives the connected row its "Synced" part straight
            // away.
            record.lastSyncAt = clock();
            record.tokenReference = CloudOAuthSession::tokenReference;
            record.quotaUsedBytes = info.usedBytes;
            record.quotaTotalBytes = info.quotaBytes;
            // The inner try separates a failed save from a failed sign-in. Only the former
            // revokes, since only then has authorize() succeeded.
            try {
                CloudConnectionStore(store.directory, *store.tokenStore).save(record);
                outcome = ProviderStatus::connected(std::move(record));
            } catch (const std::exception& error) {
                // No record names the tokens this sign-in stored: revoke and delete them first.
                try {
                    client->revoke();
                } catch (const std::exception&) {
                    // The write error is what the user needs to see.
                }
                outcome = ProviderStatus::error(error.what());
            }
        } catch (const std::exception& error) {
            outcome = ProviderStatus::error(error.what());
        }
        // Runs only while the model exists (the relay drops it otherwise).
        relay.post([self, provider, outcome = std::move(outcome)] { self->setStatus(provider, outcome); });
    });
}

// Sets no interim status, so the row stays as it was until the closing refresh. Without a client
// there is nothing to revoke with, and the record is removed directly on the calling thread.
void CloudConnectionsViewModel::disconnect(CloudProvider provider) {
    auto client = makeClient(provider);
    if (!client) {
        try {
            CloudConnectionStore(store_.directory, *store_.tokenStore).remove(provider);
        } catch (const std::exception&) {
            // The refresh shows the record that is still there.
        }
        refresh();
        return;
    }
    workers_.start([self = this, client = std::move(client), provider, store = store_, relay = relay_] {
        try {
            client->revoke();
        } catch (const std::exception&) {
            // A refused or unreachable revocation still lets the record and tokens go.
        }
        try {
            CloudConnectionStore(store.directory, *store.tokenStore).remove(provider);
        } catch (const std::exception&) {
            // The refresh shows the record that is still there.
        }
        // Reads the store again instead of assuming success: the row may become disconnected,
        // become notConfigured when credentials are missing, or stay connected when the removal
        // failed.
        relay.post([self] { self->refresh(); });
    });
}

// Built from scratch on each read, formatters included, so a changed locale or the passing of time
// shows in the relative sync phrase.
QVariantMap CloudConnectionsViewModel::block() const {
    CloudSettingsInput input;
    input.statuses = statuses_;
    input.instructionsVisible = instructionsVisible_;
    input.formatters = LocaleFormatters(presentation_.localeIdentifier, presentation_.formatting);
    input.now = now();
    input.terms = presentation_.terms;
    return cloudPresentationVariant(CloudSettingsPresenter::present(input));
}

QString CloudConnectionsViewModel::reviewProviderSlug() const {
    return reviewProvider_ ? QString::fromStdString(std::string(slug(*reviewProvider_))) : QString();
}

void CloudConnectionsViewModel::connectProvider(const QString& slugText) {
    if (const auto provider = cloudProviderWithSlug(slugText)) connect(*provider);
}

void CloudConnectionsViewModel::disconnectProvider(const QString& slugText) {
    if (const auto provider = cloudProviderWithSlug(slugText)) disconnect(*provider);
}

void CloudConnectionsViewModel::toggleProviderInstructions(const QString& slugText) {
    if (const auto provider = cloudProviderWithSlug(slugText)) toggleInstructions(*provider);
}

// Replaces a review that is still open. The provider, flag and model are all set before the single
// signal, so its receivers see a consistent state.
void CloudConnectionsViewModel::openReview(const QString& slugText) {
    const auto provider = cloudProviderWithSlug(slugText);
    if (!provider) return;
    if (review_) review_->deleteLater();
    reviewProvider_ = provider;
    isReviewPresented_ = true;
    // A fresh client per review: the sheet lists and deletes through it, and its deletion guard
    // checks the confirmation the sheet issued.
    RemoteReviewModel::Options options;
    // The review is a child of this object, which therefore deletes it at the latest in its own
    // destruction.
    options.onClose = [this] { closeReview(); };
    review_ = new RemoteReviewModel(*provider, makeClient(*provider), std::move(options), this);
    emit reviewChanged();
}

void CloudConnectionsViewModel::closeReview() {
    // A second close finds the flag already false and emits nothing.
    if (!isReviewPresented_) return;
    isReviewPresented_ = false;
    // Released once the sheet has let go of it; its running requests no longer report back.
    if (review_) review_->deleteLater();
    // deleteLater only schedules the deletion, so the pointer would still return the old review to
    // receivers of the signal below if it were not cleared here.
    review_ = nullptr;
    emit reviewChanged();
}

QObject* CloudConnectionsViewModel::reviewObject() const { return review_.data(); }

} // namespace corvane::app
