#pragma once

// The module scanners wired into the one-pass scan so far, each behind the common interface:
//  - clean: CleanScanner::scan(context, settings), no live progress;
//  - tune:  TuneScanner::scan(context), no live progress;
//  - apps:  AppScanner::scan(context): the quick inventory's leftovers, installer files and update
//    checks, no live progress;
//  - files: FileScanner::scan over the scope and budgets of the settings' one-pass depth (quick
//    and balanced: their table folders; deep: the whole home folder as one root named "Home"),
//    with its progress turned into live values whose work text names the stage.
//  - localAI: LocalAIScanner::scan(context), its progress turned into live values whose work
//    text is localAIProgressDescription.
//  - guard: GuardScanner::scan(context, settings) with the scanner's own stage texts and fractions.
//  - siliconHealth: AppleSiliconHealthScanner::scan(context), no live progress.
//  - storageMap: StorageMapScanner::scan(context): the size tree of the home folder and its
//    largest items as review-only findings, no live progress.
//  - cloud: CloudScanner::scan(context): large and provider-only files per sync root and local
//    copies of cloud files, no live progress.
// makeVellScanEngine() builds an engine with all nine.

#include <filesystem>
#include <memory>
#include <string_view>

#include "CorvaneCore/Apps/AppScanner.hpp"
#include "CorvaneCore/Cleanup/CleanScanner.hpp"
#include "CorvaneCore/Cleanup/TuneScanner.hpp"
#include "CorvaneCore/Cloud/CloudScanner.hpp"
#include "CorvaneCore/Files/FileScanner.hpp"
#include "CorvaneCore/LocalAI/LocalAIScanner.hpp"
#include "CorvaneCore/Monitoring/AppleSiliconHealthScanner.hpp"
#include "CorvaneCore/Protection/GuardScanner.hpp"
#include "CorvaneCore/Scan/VellScanEngine.hpp"
#include "CorvaneCore/Scan/VellScanModuleScanning.hpp"
#include "CorvaneCore/StorageMap/StorageMapScanner.hpp"

namespace corvane {

class CorvanePaths;

class CleanModuleScanner final : public VellScanModuleScanning {
public:
    explicit CleanModuleScanner(CleanScanner scanner = {}) : scanner_(std::move(scanner)) {}
    VellScanModuleResult scan(const ScanContext& context, const CorvaneSettings& settings,
                              const VellScanLiveProgressHandler& liveProgress) const override;

private:
    CleanScanner scanner_;
};

class TuneModuleScanner final : public VellScanModuleScanning {
public:
    explicit TuneModuleScanner(TuneScanner scanner = {}) : scanner_(std::move(scanner)) {}
    VellScanModuleResult scan(const ScanContext& context, const CorvaneSettings& settings,
                              const VellScanLiveProgressHandler& liveProgress) const override;

private:
    TuneScanner scanner_;
};

class AppsModuleScanner final : public VellScanModuleScanning {
public:
    explicit AppsModuleScanner(AppScanner scanner = {}) : scanner_(std::move(scanner)) {}
    VellScanModuleResult scan(const ScanContext& context, const CorvaneSettings& settings,
                              const VellScanLiveProgressHandler& liveProgress) const override;

private:
    AppScanner scanner_;
};

class FilesModuleScanner final : public VellScanModuleScanning {
public:
    explicit FilesModuleScanner(FileScanner scanner = {}) : scanner_(std::move(scanner)) {}
    VellScanModuleResult scan(const ScanContext& context, const CorvaneSettings& settings,
                              const VellScanLiveProgressHandler& liveProgress) const override;

    // The Files scanner's progress as a live value of the one-pass scan.
    static VellScanLiveProgress liveProgress(const FileScanProgress& progress);

private:
    FileScanner scanner_;
};

class LocalAIModuleScanner final : public VellScanModuleScanning {
public:
    explicit LocalAIModuleScanner(LocalAIScanner scanner = {}) : scanner_(std::move(scanner)) {}
    VellScanModuleResult scan(const ScanContext& context, const CorvaneSettings& settings,
                              const VellScanLiveProgressHandler& liveProgress) const override;
    // Every catalogue place with something in it that Local AI classes above safe: model stores,
    // datasets, prompt histories, vector stores and tool caches to clear with their tools closed.
    std::vector<SafetyFloor> safetyFloors(const ScanContext& context) const override;

    // The local AI scanner's progress as a live value: rows for items, its fraction as reported.
    static VellScanLiveProgress liveProgress(const LocalAIScanProgress& progress);

private:
    LocalAIScanner scanner_;
};

class GuardModuleScanner final : public VellScanModuleScanning {
public:
    explicit GuardModuleScanner(GuardScanner scanner) : scanner_(std::move(scanner)) {}
    VellScanModuleResult scan(const ScanContext& context, const CorvaneSettings& settings,
                              const VellScanLiveProgressHandler& liveProgress) const override;

    // The protection scanner's progress as a live value: files for items, its own text and fraction.
    static VellScanLiveProgress liveProgress(const GuardScanProgress& progress);

private:
    GuardScanner scanner_;
};

class StorageMapModuleScanner final : public VellScanModuleScanning {
public:
    explicit StorageMapModuleScanner(StorageMapScanner scanner = StorageMapScanner()) : scanner_(scanner) {}
    VellScanModuleResult scan(const ScanContext& context, const CorvaneSettings& settings,
                              const VellScanLiveProgressHandler& liveProgress) const override;

private:
    StorageMapScanner scanner_;
};

class CloudModuleScanner final : public VellScanModuleScanning {
public:
    explicit CloudModuleScanner(CloudScanner scanner = CloudScanner()) : scanner_(scanner) {}
    VellScanModuleResult scan(const ScanContext& context, const CorvaneSettings& settings,
                              const VellScanLiveProgressHandler& liveProgress) const override;

private:
    CloudScanner scanner_;
};

class SiliconHealthModuleScanner final : public VellScanModuleScanning {
public:
    explicit SiliconHealthModuleScanner(AppleSiliconHealthScanner scanner = {}) : scanner_(std::move(scanner)) {}
    VellScanModuleResult scan(const ScanContext& context, const CorvaneSettings& settings,
                              const VellScanLiveProgressHandler& liveProgress) const override;

private:
    AppleSiliconHealthScanner scanner_;
};

// "Indexing files", "Checking large and old files", "Hashing duplicate candidates",
// "Comparing similar images", "Reviewing downloads", "Finalizing Files results".
std::string_view fileScanStageDescription(FileScanProgress::Stage stage);

// An engine with the clean, tune, files, local AI and guard scanners built on their defaults (live process list,
// the platform's Trash and code-signature layers, the real file system; the guard scanner over the
// verified database file, else the built-in one, and off in the edition without a malware scanner).
// The first form reads the current user's database and gives the archive scanner its default folder;
// the app passes its own paths and a private folder of its own.
VellScanEngine makeVellScanEngine();
VellScanEngine makeVellScanEngine(const CorvanePaths& paths, const std::filesystem::path& archiveFolder);

} // namespace corvane
