#include "CorvaneCore/Scan/WiredModuleScanners.hpp"

#include "CorvaneCore/Foundation/CorvanePaths.hpp"
#include "CorvaneCore/Foundation/CorvaneSettings.hpp"
#include "CorvaneCore/Foundation/DistributionPolicy.hpp"

namespace corvane {

VellScanModuleResult CleanModuleScanner::scan(const ScanContext& context, const CorvaneSettings& settings,
                                              const VellScanLiveProgressHandler&) const {
    auto result = scanner_.scan(context, settings);
    return {std::move(result.candidates), std::move(result.issues)};
}

VellScanModuleResult TuneModuleScanner::scan(const ScanContext& context, const CorvaneSettings&,
                                             const VellScanLiveProgressHandler&) const {
    auto result = scanner_.scan(context);
    return {std::move(result.candidates), std::move(result.issues)};
}

VellScanModuleResult AppsModuleScanner::scan(const ScanContext& context, const CorvaneSettings&,
                                             const VellScanLiveProgressHandler&) const {
    auto result = scanner_.scan(context);
    return {std::move(result.candidates), std::move(result.issues)};
}

VellScanModuleResult FilesModuleScanner::scan(const ScanContext& context, const CorvaneSettings& settings,
                                              const VellScanLiveProgressHandler& liveProgress) const {
    FileScanProgressHandler forward;
    if (liveProgress) {
        forward = [&](const FileScanProgress& progress) { liveProgress(FilesModuleScanner::liveProgress(progress)); };
    }
    const auto depth = settings.vellScanDepth;
    auto result = scanner_.scan(context, FileScanScope::vellScan(context, depth), settings,
                                FileScanOptions::vellScan(depth), forward);
    return {std::move(result.candidates), std::move(result.issues)};
}

VellScanLiveProgress FilesModuleScanner::liveProgress(const FileScanProgress& progress) {
    VellScanLiveProgress live;
    live.currentPath = progress.currentPath;
    live.scannedItemCount = progress.scannedFiles;
    if (progress.estimatedTotalFiles) live.estimatedItemCount = *progress.estimatedTotalFiles;
    live.currentWorkDescription = std::string(fileScanStageDescription(progress.stage));
    live.candidateCount = progress.candidateCount;
    live.fractionComplete = progress.fractionComplete;
    return live;
}

VellScanModuleResult LocalAIModuleScanner::scan(const ScanContext& context, const CorvaneSettings&,
                                                const VellScanLiveProgressHandler& liveProgress) const {
    LocalAIScanProgressHandler forward;
    if (liveProgress) {
        forward = [&](const LocalAIScanProgress& progress) { liveProgress(LocalAIModuleScanner::liveProgress(progress)); };
    }
    auto result = scanner_.scan(context, forward);
    return {std::move(result.candidates), std::move(result.issues)};
}

std::vector<SafetyFloor> LocalAIModuleScanner::safetyFloors(const ScanContext& context) const {
    std::vector<SafetyFloor> floors;
    for (const auto& item : scanner_.inventory(context)) {
        // Everything Local AI would class above safe: model stores, datasets, histories, vector
        // stores and the tool caches it asks to clear only with their tools closed. A floor binds
        // whether or not Local AI runs, so a module scan classes such a place as the full scan does.
        if (item.safety == SafetyClassification::safeDefault) continue;
        std::error_code error;
        if (!std::filesystem::exists(std::filesystem::symlink_status(item.url, error))) continue;
        floors.push_back({item.url, item.safety});
    }
    return floors;
}

VellScanLiveProgress LocalAIModuleScanner::liveProgress(const LocalAIScanProgress& progress) {
    VellScanLiveProgress live;
    live.currentPath = progress.currentPath;
    live.scannedItemCount = progress.scannedArtifacts;
    live.estimatedItemCount = progress.totalArtifacts;
    live.currentWorkDescription =
        localAIProgressDescription(toString(progress.stage), progress.scannedFilesInArtifact,
                                   progress.currentWorkDescription, progress.currentArtifactName);
    live.candidateCount = progress.candidateCount;
    live.fractionComplete = progress.fractionComplete;
    return live;
}

std::string_view fileScanStageDescription(FileScanProgress::Stage stage) {
    switch (stage) {
    case FileScanProgress::Stage::indexing: return "Indexing files";
    case FileScanProgress::Stage::largeFiles: return "Checking large and old files";
    case FileScanProgress::Stage::duplicates: return "Hashing duplicate candidates";
    case FileScanProgress::Stage::similarImages: return "Comparing similar images";
    case FileScanProgress::Stage::downloads: return "Reviewing downloads";
    case FileScanProgress::Stage::finishing: return "Finalizing Files results";
    }
    return {};
}

std::string localAIProgressDescription(std::string_view stage, std::int64_t scannedFilesInArtifact,
                                       const std::optional<std::string>& currentWorkDescription,
                                       const std::optional<std::string>& currentArtifactName) {
    if (stage == "inventory") return "Inventorying Local AI locations";
    if (stage == "finishing") return "Finalizing Local AI map";
    if (scannedFilesInArtifact > 0 && currentWorkDescription) return *currentWorkDescription;
    if (currentArtifactName) return "Mapping " + *currentArtifactName;
    return "Mapping Local AI artifacts";
}

VellScanModuleResult GuardModuleScanner::scan(const ScanContext& context, const CorvaneSettings& settings,
                                              const VellScanLiveProgressHandler& liveProgress) const {
    GuardScanProgressHandler forward;
    if (liveProgress) {
        forward = [&](const GuardScanProgress& progress) { liveProgress(GuardModuleScanner::liveProgress(progress)); };
    }
    auto result = scanner_.scan(context, settings, forward);
    return {std::move(result.candidates), std::move(result.issues)};
}

VellScanLiveProgress GuardModuleScanner::liveProgress(const GuardScanProgress& progress) {
    VellScanLiveProgress live;
    live.currentPath = progress.currentPath;
    live.scannedItemCount = progress.scannedFiles;
    live.estimatedItemCount = progress.estimatedTotalFiles;
    live.currentWorkDescription = progress.currentWorkDescription;
    live.candidateCount = progress.candidateCount;
    live.fractionComplete = progress.fractionComplete;
    return live;
}

VellScanModuleResult SiliconHealthModuleScanner::scan(const ScanContext& context, const CorvaneSettings&,
                                                      const VellScanLiveProgressHandler&) const {
    auto result = scanner_.scan(context);
    return {std::move(result.candidates), std::move(result.issues)};
}

VellScanModuleResult StorageMapModuleScanner::scan(const ScanContext& context, const CorvaneSettings&,
                                                   const VellScanLiveProgressHandler&) const {
    auto result = scanner_.scan(context);
    return {std::move(result.candidates), std::move(result.issues)};
}

VellScanModuleResult CloudModuleScanner::scan(const ScanContext& context, const CorvaneSettings&,
                                              const VellScanLiveProgressHandler&) const {
    auto result = scanner_.scan(context);
    return {std::move(result.candidates), std::move(result.issues)};
}

VellScanEngine makeVellScanEngine() {
    return makeVellScanEngine(CorvanePaths::currentUser(), ArchiveMalwareScanner::defaultTemporaryDirectory());
}

VellScanEngine makeVellScanEngine(const CorvanePaths& paths, const std::filesystem::path& archiveFolder) {
    VellScanEngine engine;
    engine.cleanScanner = std::make_shared<CleanModuleScanner>();
    engine.tuneScanner = std::make_shared<TuneModuleScanner>();
    engine.appScanner = std::make_shared<AppsModuleScanner>();
    engine.fileScanner = std::make_shared<FilesModuleScanner>();
    engine.localAIScanner = std::make_shared<LocalAIModuleScanner>();
    engine.guardScanner = std::make_shared<GuardModuleScanner>(
        GuardScanner(MalwareDatabaseStore::atDefaultLocation(paths).load(), ArchiveMalwareScanner(archiveFolder),
                     CorvaneDistributionPolicy::current().enablesMalwareScanner()));
    engine.appleSiliconHealthScanner =
        std::make_shared<SiliconHealthModuleScanner>(AppleSiliconHealthScanner().withStoresIn(paths));
    engine.storageMapScanner = std::make_shared<StorageMapModuleScanner>();
    engine.cloudScanner = std::make_shared<CloudModuleScanner>();
    return engine;
}

} // namespace corvane
