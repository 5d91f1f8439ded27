#pragma once

// The app's own bindings of the snapshot harness: the view model as the subject it drives, and the
// user-defaults file (with the app's preferences object, so the window follows) as the store of
// "corvane.appearance".

#include <QtCore/QObject>

#include "CorvaneApp/Snapshot/SnapshotHarness.hpp"
#include "CorvaneCore/Foundation/UserDefaultsStore.hpp"

namespace corvane::app {

class AppPreferences;
class CorvaneViewModel;

class ViewModelSnapshotSubject final : public QObject, public SnapshotSubject {
    Q_OBJECT

public:
    explicit ViewModelSnapshotSubject(CorvaneViewModel& model, QObject* parent = nullptr);

    void selectModule(CorvaneModule module) override;
    void loadInstalledApps() override;
    bool isScanningAppInventory() const override;
    bool appInventoryPublished() const override { return inventoryPublished_; }
    std::int64_t installedAppCount() const override;
    bool appEnrichmentInProgress() const override;
    std::int64_t enrichedAppCount() const override;
    void runModuleScan(CorvaneModule module) override;
    bool isScanning() const override;

private:
    CorvaneViewModel& model_;
    bool inventoryPublished_ = false;
};

class UserDefaultsSnapshotAppearanceStore final : public SnapshotAppearanceStore {
public:
    UserDefaultsSnapshotAppearanceStore(UserDefaultsStore store, AppPreferences& preferences)
        : store_(std::move(store)), preferences_(preferences) {}

    std::optional<std::string> storedAppearance() const override;
    void storeAppearance(const std::string& name) override;
    void removeAppearance() override;

private:
    UserDefaultsStore store_;
    AppPreferences& preferences_;
};

} // namespace corvane::app
