#include "CorvaneApp/ModuleScreen/AppInventoryModel.hpp"

#include "CorvaneApp/Model/CorvaneViewModel.hpp"
#include "CorvaneApp/ModuleScreen/AppInventoryPresentationVariant.hpp"

namespace corvane::app {

namespace {

std::vector<std::string> inventoryPaths(const std::vector<AppRecord>& apps) {
    std::vector<std::string> paths;
    paths.reserve(apps.size());
    for (const auto& app : apps) paths.push_back(app.path);
    return paths;
}

} // namespace

AppInventoryModel::AppInventoryModel(CorvaneViewModel& viewModel, QObject* parent)
    : QObject(parent), viewModel_(&viewModel), collationLocale_(systemFormattingLocaleIdentifier()) {
    knownPaths_ = inventoryPaths(viewModel.installedApps());
    for (const auto signal : {&CorvaneViewModel::appsChanged, &CorvaneViewModel::scanStateChanged,
                              &CorvaneViewModel::actionStateChanged, &CorvaneViewModel::settingsChanged}) {
        connect(&viewModel, signal, this, &AppInventoryModel::followViewModel);
    }
}

void AppInventoryModel::followViewModel() {
    if (!viewModel_) return;
    auto paths = inventoryPaths(viewModel_->installedApps());
    if (paths != knownPaths_) {
        knownPaths_ = std::move(paths);
        if (active_) selectDefaultIfNeeded();
    }
    markStale();
}

void AppInventoryModel::markStale() {
    stale_ = true;
    notifier_.post(this, [this] { emit changed(); });
}

void AppInventoryModel::setQuery(const QString& query) {
    const std::string text = query.toStdString();
    if (text == query_) return;
    query_ = text;
    markStale();
}

void AppInventoryModel::setActive(bool active) {
    if (active == active_) return;
    active_ = active;
    emit activeChanged();
    if (active_) selectDefaultIfNeeded();
}

void AppInventoryModel::select(const QString& path) {
    selectedAppPath_ = path.toStdString();
    markStale();
    if (viewModel_) viewModel_->enrichAppNow(path);
}

void AppInventoryModel::loadInstalledApps() {
    if (viewModel_) viewModel_->loadInstalledApps();
}

void AppInventoryModel::requestUninstall() {
    if (!viewModel_) return;
    const auto& vm = *viewModel_;
    if (vm.isPreparingAppUninstall() || vm.isScanning() || vm.isExecutingActions()) return;
    if (const AppRecord* app = AppInventoryPresenter::selectedApp(vm.installedApps(), selectedAppPath_)) {
        viewModel_->requestAppUninstall(*app);
    }
}

void AppInventoryModel::selectDefaultIfNeeded() {
    if (!viewModel_) return;
    const auto& apps = viewModel_->installedApps();
    if (AppInventoryPresenter::selectedApp(apps, selectedAppPath_)) return;
    refreshOrder();
    auto next = AppInventoryPresenter::defaultSelection(apps, order_, selectedAppPath_);
    if (next != selectedAppPath_) {
        selectedAppPath_ = next;
        markStale();
    }
    if (selectedAppPath_) viewModel_->enrichAppNow(QString::fromStdString(*selectedAppPath_));
}

void AppInventoryModel::refreshOrder() const {
    if (!viewModel_) return;
    const auto& apps = viewModel_->installedApps();
    if (!indexBuilt_ || apps != indexedApps_) {
        indexedApps_ = apps;
        index_ = AppInventoryIndex(apps, collationLocale_);
        indexBuilt_ = true;
        orderedFor_.reset();
    }
    const std::pair<std::string, bool> key{query_, viewModel_->appEnrichmentInProgress()};
    if (orderedFor_ != key) {
        order_ = index_.filteredOrder(query_, key.second);
        orderedFor_ = key;
    }
}

std::vector<AppRecord> AppInventoryModel::filteredInstalledApps() const {
    refreshOrder();
    std::vector<AppRecord> listed;
    listed.reserve(order_.size());
    for (const auto position : order_) listed.push_back(indexedApps_[position]);
    return listed;
}

const AppInventoryPresentation& AppInventoryModel::presentation() const {
    if (!stale_ || !viewModel_) return presentation_;
    refreshOrder();
    const auto& vm = *viewModel_;
    AppInventoryInput in;
    in.apps = &indexedApps_;
    in.enrichedPaths = &vm.enrichedAppPaths();
    in.order = order_;
    in.isScanningAppInventory = vm.isScanningAppInventory();
    in.appEnrichmentInProgress = vm.appEnrichmentInProgress();
    in.isPreparingAppUninstall = vm.isPreparingAppUninstall();
    in.isScanning = vm.isScanning();
    in.isExecutingActions = vm.isExecutingActions();
    in.appInventoryMessage = vm.appInventoryMessage();
    in.appUninstallMessage = vm.appUninstallMessage();
    in.query = query_;
    in.selectedAppPath = selectedAppPath_;
    in.preferredLocaleIdentifier = vm.settings().preferredLocaleIdentifier;
    // Texts of sizes no longer shown go once they outnumber the shown ones.
    if (sizeTextLocale_ != in.preferredLocaleIdentifier || sizeTexts_.size() > 2 * indexedApps_.size() + 64) {
        sizeTexts_.clear();
        sizeTextLocale_ = in.preferredLocaleIdentifier;
    }
    in.sizeTextCache = &sizeTexts_;
    in.dateLocaleIdentifier = systemFormattingLocaleIdentifier();
    in.layout = HomeLayout::processKind();
    presentation_ = AppInventoryPresenter::present(in);
    value_ = appInventoryVariant(presentation_);
    stale_ = false;
    return presentation_;
}

QVariantMap AppInventoryModel::presentationValue() const {
    presentation();
    return value_;
}

} // namespace corvane::app
