// The cloud connections block's model, made once per view model; its texts follow the settings'
// locale as it changes.

#include "CorvaneApp/Model/CorvaneViewModel.hpp"

#include "CorvaneApp/Cloud/CloudConnectionsViewModel.hpp"
#include "CorvaneCore/Foundation/LocaleCatalog.hpp"
#include "CorvaneCore/Platform/KeychainTokenStore.hpp"

namespace corvane::app {

QObject* CorvaneViewModel::cloudConnectionsModel() {
    if (!cloudConnections_) {
        if (!tokenStore_) tokenStore_ = std::make_shared<KeychainTokenStore>();
        CloudConnectionsViewModel::Presentation presentation;
        presentation.clock = clock_;
        presentation.localeIdentifier = CorvaneLocaleCatalog::resolvedIdentifier(settings_.preferredLocaleIdentifier);
        cloudConnections_ = new CloudConnectionsViewModel(CloudProviderConfiguration::load(environment_),
                                                          {paths_.applicationSupportDirectory(), tokenStore_},
                                                          CloudConnectionsViewModel::standardClientFactory(),
                                                          std::move(presentation), this);
        connect(this, &CorvaneViewModel::settingsChanged, cloudConnections_, [this] {
            cloudConnections_->setLocaleIdentifier(
                CorvaneLocaleCatalog::resolvedIdentifier(settings_.preferredLocaleIdentifier));
        });
    }
    return cloudConnections_;
}

} // namespace corvane::app
