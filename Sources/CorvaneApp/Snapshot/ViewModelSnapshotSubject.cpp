#include "CorvaneApp/Snapshot/ViewModelSnapshotSubject.hpp"

#include <cstdio>

#include "CorvaneApp/Model/AppPreferences.hpp"
#include "CorvaneApp/Model/CorvaneViewModel.hpp"

namespace corvane::app {

ViewModelSnapshotSubject::ViewModelSnapshotSubject(CorvaneViewModel& model, QObject* parent)
    : QObject(parent), model_(model) {
    // A load is published once the view model stops reading the inventory, whatever it found.
    connect(&model_, &CorvaneViewModel::appsChanged, this, [this] {
        if (!model_.isScanningAppInventory()) inventoryPublished_ = true;
    });
}

void ViewModelSnapshotSubject::selectModule(CorvaneModule module) { model_.setSelectedModule(module); }

void ViewModelSnapshotSubject::loadInstalledApps() {
    inventoryPublished_ = false;
    model_.loadInstalledApps();
    // A load that finished (or never started) within the call has published already.
    if (!model_.isScanningAppInventory()) inventoryPublished_ = true;
}

bool ViewModelSnapshotSubject::isScanningAppInventory() const { return model_.isScanningAppInventory(); }
std::int64_t ViewModelSnapshotSubject::installedAppCount() const {
    return static_cast<std::int64_t>(model_.installedApps().size());
}
bool ViewModelSnapshotSubject::appEnrichmentInProgress() const { return model_.appEnrichmentInProgress(); }
std::int64_t ViewModelSnapshotSubject::enrichedAppCount() const {
    return static_cast<std::int64_t>(model_.enrichedAppPaths().size());
}
void ViewModelSnapshotSubject::runModuleScan(CorvaneModule module) { model_.runModuleScan(module); }
bool ViewModelSnapshotSubject::isScanning() const { return model_.isScanning(); }

std::optional<std::string> UserDefaultsSnapshotAppearanceStore::storedAppearance() const {
    return store_.string(UserDefaultsStore::appearanceKey);
}

void UserDefaultsSnapshotAppearanceStore::storeAppearance(const std::string& name) {
    // Any name is stored as given; a known one also reaches the window through the preferences.
    preferences_.setAppearance(QString::fromStdString(name));
    try {
        store_.setString(UserDefaultsStore::appearanceKey, name);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "Storing the appearance failed: %s\n", error.what());
    }
}

void UserDefaultsSnapshotAppearanceStore::removeAppearance() {
    try {
        store_.remove(UserDefaultsStore::appearanceKey);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "Removing the appearance failed: %s\n", error.what());
    }
}

} // namespace corvane::app
