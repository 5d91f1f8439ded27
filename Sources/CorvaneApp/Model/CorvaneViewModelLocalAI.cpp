// The view model's part of the local AI management panel: the publisher its views read through.

#include "CorvaneApp/Model/CorvaneViewModel.hpp"
#include "CorvaneApp/ModuleScreen/Panels/LocalAIPanelPublisher.hpp"

namespace corvane::app {

QObject* CorvaneViewModel::makeLocalAIPanelModel() {
    // Without a parent, an object a QML call receives belongs to the JavaScript engine.
    return new LocalAIPanelPublisher(*this);
}

} // namespace corvane::app
