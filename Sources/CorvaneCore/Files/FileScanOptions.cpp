/*
 * Supplies the preset budgets for a scan, the estimate and text derived from them, and the
 * progress value reported while it runs. Presets are built once on first use and shared by
 * reference, so callers copy one to change it.
 */
#include "CorvaneCore/Files/FileScanOptions.hpp"

#include <algorithm>
#include <cmath>

#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"

namespace corvane {
namespace {

const FileSystemUtilities::NameSet& highVolumeNames() { return FileSystemUtilities::highVolumeSkippedDirectoryNames(); }

} // namespace

const FileScanOptions& FileScanOptions::comprehensive() {
    static const FileScanOptions options{};
    return options;
}

const FileScanOptions& FileScanOptions::vellScanQuick() {
    // Values are matched to fields by position, so reordering or inserting a field shifts them
    // silently. The zeros switch similar images off, while nullopt leaves their file size
    // unlimited.
    static const FileScanOptions options{2'500, 7'500, 1'500, 0, std::nullopt, 60, 80, 0, 80, highVolumeNames()};
    return options;
}

const FileScanOptions& FileScanOptions::vellScanBalanced() {
    // 16'777'216 bytes is 16 MiB; the deep preset doubles it.
    static const FileScanOptions options{20'000, 50'000, 8'000, 250, 16'777'216, 120, 200, 120, 200, highVolumeNames()};
    return options;
}

const FileScanOptions& FileScanOptions::vellScanDeep() {
    static const FileScanOptions options{75'000, 75'000, 15'000, 1'000, 33'554'432, 300, 500, 300, 500, highVolumeNames()};
    return options;
}

const FileScanOptions& FileScanOptions::vellScan(VellScanDepth depth) {
    switch (depth) {
    case VellScanDepth::quick: return vellScanQuick();
    case VellScanDepth::balanced: return vellScanBalanced();
    case VellScanDepth::deep: return vellScanDeep();
    }
    // Reached only by a value outside the enumerators.
    return vellScanQuick();
}

std::optional<int> FileScanOptions::estimatedTotalFiles(std::size_t rootCount) const {
    std::optional<long long> perRoot;
    // Widened before multiplying, as the product can exceed int. With the balanced preset, two
    // roots give min(40'000, 50'000) = 40'000 and three give 50'000.
    if (maximumFilesPerRoot) perRoot = static_cast<long long>(*maximumFilesPerRoot) * static_cast<long long>(rootCount);
    if (perRoot && maximumTotalFiles) return static_cast<int>(std::min<long long>(*perRoot, *maximumTotalFiles));
    if (maximumTotalFiles) return *maximumTotalFiles;
    if (perRoot) return static_cast<int>(std::min<long long>(*perRoot, INT32_MAX));
    return std::nullopt;
}

std::string FileScanOptions::fileBudgetDescription() const {
    // The balanced preset reads "20000 per root, 50000 total".
    std::string description;
    if (maximumFilesPerRoot) description = std::to_string(*maximumFilesPerRoot) + " per root";
    if (maximumTotalFiles) {
        if (!description.empty()) description += ", ";
        description += std::to_string(*maximumTotalFiles) + " total";
    }
    return description.empty() ? "uncapped" : description;
}

FileScanProgress::FileScanProgress(Stage stage, int scannedFiles, std::optional<int> estimatedTotalFiles,
                                   std::optional<std::string> currentPath, int candidateCount, double fractionComplete)
    : stage(stage), scannedFiles(scannedFiles), estimatedTotalFiles(estimatedTotalFiles),
      currentPath(std::move(currentPath)), candidateCount(candidateCount) {
    // NaN needs its own test because it compares false with everything and would pass through
    // std::min.
    if (std::isnan(fractionComplete) || fractionComplete < 0) fractionComplete = 0;
    this->fractionComplete = std::min(fractionComplete, 0.98);
}

double FileScanProgress::indexingFraction(int filesIndexed, double elapsedSeconds) {
    // Grows with the logarithm of the count: 999 files after 60 seconds give 0.225 + 0.02 + 0.03 =
    // 0.275. The terms could reach 0.38 together, hence the final cap.
    const double countTerm = std::min(0.075 * std::log10(static_cast<double>(std::max(filesIndexed, 1)) + 1), 0.30);
    const double timeTerm = std::min(0.06 * std::max(elapsedSeconds, 0.0) / 120, 0.06);
    return std::min(countTerm + 0.02 + timeTerm, 0.34);
}

std::string_view toString(FileScanProgress::Stage stage) { return kFileScanStageNames.name(stage); }
std::optional<FileScanProgress::Stage> parseFileScanStage(std::string_view rawValue) {
    return kFileScanStageNames.parse(rawValue);
}

} // namespace corvane
