// The Applications module's inventory: a quick list without sizes first, then each application's
// details in the background, at most four at once, the one the user selects at once.
//
// Every load has a number (the generation). A new load cancels the detail jobs of the previous
// one that have not started and makes the results of running ones void: only results of the
// current number reach the published state, compared on the main thread.

#include "CorvaneApp/Model/CorvaneViewModel.hpp"

#include <algorithm>

#include "CorvaneCore/Foundation/HomeLayout.hpp"
#include "CorvaneCore/Foundation/LocaleCatalog.hpp"

namespace corvane::app {

namespace {

// Lexically normal and without a trailing separator, so "/A/B.app/" and "/A/./B.app" are "/A/B.app".
std::string applicationsStandardized(const std::filesystem::path& path) {
    auto normal = path.lexically_normal();
    if (!normal.has_filename() && normal.has_relative_path()) normal = normal.parent_path();
    return normal.string();
}

// This app itself, system applications and applications on mounted volumes are never offered.
bool applicationIsOffered(const AppRecord& record, const std::string& ownBundle,
                          const std::optional<std::string>& ownIdentifier) {
    const std::string path = applicationsStandardized(record.path);
    if (!ownBundle.empty() && path == ownBundle) return false;
    if (record.installSource == "System") return false;
    if (path.starts_with("/System/") || path.starts_with("/Volumes/")) return false;
    if (ownIdentifier && record.bundleIdentifier && *ownIdentifier == *record.bundleIdentifier) return false;
    return true;
}

} // namespace

ScanContext CorvaneViewModel::applicationScanContext() const {
    ScanContext context;
    context.homeDirectory = paths_.homeDirectory();
    context.systemRoot = "/";
    context.includeSystemPaths = false;
    context.homeLayout = HomeLayout::fromEnvironment(paths_.homeDirectory(), environment_);
    context.maximumTraversalDepth = 12;
    context.largeFileThresholdBytes = 52'428'800;
    context.now = now();
    return context;
}

void CorvaneViewModel::loadInstalledApps() {
    if (isScanningAppInventory_) return;
    isScanningAppInventory_ = true;
    appInventoryMessage_ = "Reading installed applications\u2026";
    const ScanContext context = applicationScanContext();
    const std::uint64_t generation = ++appEnrichmentGeneration_;
    if (appEnrichmentCancelled_) appEnrichmentCancelled_->store(true);
    appEnrichmentWorkers_.clear();
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    appEnrichmentCancelled_ = cancelled;
    emit appsChanged();

    auto reader = services_.installedApplications;
    const std::string ownBundle = applicationBundle_.empty() ? std::string() : applicationsStandardized(applicationBundle_);
    const auto ownIdentifier = applicationBundleIdentifier_;
    const auto locale = CorvaneLocaleCatalog::resolvedIdentifier(settings_.preferredLocaleIdentifier);
    // The worker cannot outlive the view model: the destructor waits for both pools.
    actionWorkers_.start([this, reader, context, generation, cancelled, ownBundle, ownIdentifier, locale]() {
        std::vector<AppRecord> kept;
        for (auto& record : reader->inventory(context, locale)) {
            if (applicationIsOffered(record, ownBundle, ownIdentifier)) kept.push_back(std::move(record));
        }
        // The list is published before any of its details can arrive: both are queued to the
        // main thread, the list first.
        QMetaObject::invokeMethod(
            this,
            [this, generation, kept]() mutable {
                if (generation != appEnrichmentGeneration_) return;
                const auto count = kept.size();
                installedApps_ = std::move(kept);
                enrichedAppPaths_.clear();
                isScanningAppInventory_ = false;
                appEnrichmentInProgress_ = count > 0;
                appInventoryMessage_ =
                    count > 0 ? std::to_string(count) + " applications available for review. Measuring sizes in the background\u2026"
                              : "No removable applications were found in the standard application folders.";
                emit appsChanged();
            },
            Qt::QueuedConnection);
        for (const auto& record : kept) {
            if (cancelled->load()) break;
            appEnrichmentWorkers_.start([this, reader, record, context, generation, cancelled]() {
                if (cancelled->load()) return;
                auto enriched = reader->enriched(record, context);
                QMetaObject::invokeMethod(
                    this,
                    [this, enriched = std::move(enriched), generation]() mutable {
                        applyEnrichedApp(std::move(enriched), generation);
                    },
                    Qt::QueuedConnection);
            });
        }
    });
}

void CorvaneViewModel::applyEnrichedApp(AppRecord record, std::uint64_t generation) {
    if (generation != appEnrichmentGeneration_) return;
    if (enrichedAppPaths_.contains(record.path)) return;
    const std::string path = record.path;
    for (auto& app : installedApps_) {
        if (app.path == path) {
            app = std::move(record);
            break;
        }
    }
    enrichedAppPaths_.insert(path);
    if (enrichedAppPaths_.size() >= installedApps_.size()) {
        appEnrichmentInProgress_ = false;
        appInventoryMessage_ = std::to_string(installedApps_.size()) + " applications available for review.";
    }
    emit appsChanged();
}

void CorvaneViewModel::enrichAppNow(const QString& pathText) {
    const std::string path = pathText.toStdString();
    if (enrichedAppPaths_.contains(path)) return;
    const auto found = std::find_if(installedApps_.begin(), installedApps_.end(),
                                    [&](const AppRecord& app) { return app.path == path; });
    if (found == installedApps_.end()) return;
    const std::uint64_t generation = appEnrichmentGeneration_;
    const ScanContext context = applicationScanContext();
    auto reader = services_.installedApplications;
    actionWorkers_.start([this, reader, record = *found, context, generation]() {
        auto enriched = reader->enriched(record, context);
        QMetaObject::invokeMethod(
            this,
            [this, enriched = std::move(enriched), generation]() mutable { applyEnrichedApp(std::move(enriched), generation); },
            Qt::QueuedConnection);
    });
}

// ---- The update install sheet's request

void CorvaneViewModel::setPendingAppUpdateInstall(std::optional<AppUpdateInstallRequest> request) {
    if (request && !updateInstaller_) {
        // No sheet can be built without an installer: the request is refused and the reason shown.
        appUpdateInstallMessage_ = "Updates cannot be installed: no trusted update key is configured.";
        emit appsChanged();
        return;
    }
    pendingAppUpdateInstall_ = std::move(request);
    emit appsChanged();
}

QVariantMap CorvaneViewModel::pendingAppUpdateInstallValue() const {
    if (!pendingAppUpdateInstall_) return {};
    const auto& request = *pendingAppUpdateInstall_;
    return {{QStringLiteral("id"), QString::fromStdString(request.id())},
            {QStringLiteral("appName"), QString::fromStdString(request.appName)},
            {QStringLiteral("currentVersion"), QString::fromStdString(request.currentVersion)},
            {QStringLiteral("newVersion"), QString::fromStdString(request.newVersion())}};
}

void CorvaneViewModel::setAppUpdateInstallMessage(const QString& message) {
    const std::string text = message.toStdString();
    if (text == appUpdateInstallMessage_) return;
    appUpdateInstallMessage_ = text;
    emit appsChanged();
}

} // namespace corvane::app
