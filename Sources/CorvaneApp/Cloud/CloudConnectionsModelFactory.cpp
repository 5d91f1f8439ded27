/*
 * Wires the cloud connections model to the app's main view model. Clock, folder and token store
 * are handed over once, while the locale is resolved again on each settings change.
 */
#include "CorvaneApp/Cloud/CloudConnectionsModelFactory.hpp"

#include "CorvaneApp/Cloud/CloudConnectionsViewModel.hpp"
#include "CorvaneApp/Model/CorvaneViewModel.hpp"
#include "CorvaneCore/Foundation/LocaleCatalog.hpp"

namespace corvane::app {

CloudConnectionsViewModel* makeCloudConnectionsModel(CorvaneViewModel& model, QObject* parent) {
    // Shared by the first value and later updates, so both resolve the preferred identifier the
    // same way.
    const auto locale = [&model] {
        return CorvaneLocaleCatalog::resolvedIdentifier(model.settings().preferredLocaleIdentifier);
    };
    CloudConnectionsViewModel::Presentation presentation;
    presentation.clock = model.clock();
    presentation.localeIdentifier = locale();
    auto* cloud = new CloudConnectionsViewModel(CloudProviderConfiguration::load(model.environment()),
                                                {model.paths().applicationSupportDirectory(), model.secureTokenStore()},
                                                CloudConnectionsViewModel::standardClientFactory(),
                                                std::move(presentation), parent);
    // With the cloud model as context object, Qt drops this connection when that model is
    // destroyed, so the captured pointer is not used afterwards.
    QObject::connect(&model, &CorvaneViewModel::settingsChanged, cloud,
                     [cloud, locale] { cloud->setLocaleIdentifier(locale()); });
    return cloud;
}

} // namespace corvane::app
