#include "CorvaneApp/ModuleScreen/Panels/ModulePanelPublisher.hpp"

namespace corvane::app {

ModulePanelPublisher::ModulePanelPublisher(Build build, Operation operation, QObject* parent)
    : QObject(parent), build_(std::move(build)), operation_(std::move(operation)) {
    presentation_ = build_();
}

void ModulePanelPublisher::act(const QString& candidateID) {
    if (operation_) operation_(candidateID.toStdString());
}

void ModulePanelPublisher::markStale() {
    notifier_.post(this, [this] { rebuild(); });
}

void ModulePanelPublisher::rebuild() {
    QVariantMap next = build_();
    if (next == presentation_) return;
    presentation_ = std::move(next);
    emit changed();
}

} // namespace corvane::app
