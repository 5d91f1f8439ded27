#pragma once

// The cloud connections block's model as the app builds it: over the view model's support folder
// and token store and the process's cloud credentials, its texts in the settings' locale as it
// changes.

#include <QtCore/QObject>

namespace corvane::app {

class CloudConnectionsViewModel;
class CorvaneViewModel;

// Follows `model`'s settings; must not outlive it.
CloudConnectionsViewModel* makeCloudConnectionsModel(CorvaneViewModel& model, QObject* parent);

} // namespace corvane::app
