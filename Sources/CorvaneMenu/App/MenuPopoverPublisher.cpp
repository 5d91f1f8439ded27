#include "CorvaneMenu/App/MenuPopoverPublisher.hpp"

#include <QtCore/QTimer>

#include "CorvaneMenu/Model/MenuPopoverPresenter.hpp"
#include "CorvaneMenu/Qml/MenuPopoverPresentationVariant.hpp"
#include "CorvaneMenu/Qt/MenuPopoverModel.hpp"

namespace corvane::menu {

MenuPopoverPublisher::MenuPopoverPublisher(MenuPopoverModel& model, QObject* parent) : QObject(parent), model_(model) {
    for (const auto signal : {&MenuPopoverModel::dashboardChanged, &MenuPopoverModel::isScanningChanged,
                              &MenuPopoverModel::hasRefreshedChanged, &MenuPopoverModel::monitorDisabledChanged,
                              &MenuPopoverModel::monitorSamplesChanged, &MenuPopoverModel::scheduleSummaryChanged,
                              &MenuPopoverModel::stateChanged}) {
        connect(&model_, signal, this, &MenuPopoverPublisher::scheduleRebuild);
    }
    rebuild();
}

void MenuPopoverPublisher::rebuild() {
    rebuildPending_ = false;
    presentation_ = menuPopoverPresentationVariant(MenuPopoverPresenter::present(model_.popoverInput()));
    emit presentationChanged();
}

void MenuPopoverPublisher::scheduleRebuild() {
    // A refresh publishes its values one after another within one turn of the event loop.
    if (rebuildPending_) return;
    rebuildPending_ = true;
    QTimer::singleShot(0, this, [this] {
        if (rebuildPending_) rebuild();
    });
}

} // namespace corvane::menu
