// The view model's part of the applications section: the model each showing of the section reads.

#include "CorvaneApp/Model/CorvaneViewModel.hpp"
#include "CorvaneApp/ModuleScreen/AppInventoryModel.hpp"

namespace corvane::app {

QObject* CorvaneViewModel::makeAppInventoryModel() {
    // Without a parent, an object a QML call receives belongs to the JavaScript engine.
    return new AppInventoryModel(*this);
}

} // namespace corvane::app
