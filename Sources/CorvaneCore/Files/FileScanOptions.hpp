#pragma once

// The budgets of one Files scan (how many files it indexes, hands to the costly analyses and
// surfaces per kind, and which folder names it never enters) and the progress it reports.

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "CorvaneCore/Foundation/ScanDepths.hpp"
#include "CorvaneCore/Foundation/EnumTable.hpp"
#include "CorvaneCore/Files/FileScanScope.hpp"
#include "CorvaneCore/Foundation/FileMetadata.hpp"
#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"

namespace corvane {

// Every limit is optional: absent means no limit; 0 means nothing is analysed or surfaced.
struct FileScanOptions {
    std::optional<int> maximumFilesPerRoot;
    std::optional<int> maximumTotalFiles;
    std::optional<int> maximumDuplicateAnalysisFiles; // largest files first
    std::optional<int> maximumSimilarImageAnalysisFiles;
    std::optional<std::int64_t> maximumSimilarImageFileBytes;
    std::optional<int> maximumLargeFileCandidates;
    std::optional<int> maximumDuplicateCandidates;
    std::optional<int> maximumSimilarImageCandidates;
    std::optional<int> maximumDownloadCandidates;
    // Pruned while indexing, on top of the base names every walk skips.
    FileSystemUtilities::NameSet skippedDirectoryNames;

    bool operator==(const FileScanOptions&) const = default;

    // No limit at all and no extra skipped names.
    static const FileScanOptions& comprehensive();
    static const FileScanOptions& vellScanQuick();
    static const FileScanOptions& vellScanBalanced();
    static const FileScanOptions& vellScanDeep();
    // The default one-pass set, the quick one.
    static const FileScanOptions& vellScan() { return vellScanQuick(); }
    static const FileScanOptions& vellScan(VellScanDepth depth);

    // Expected number of indexed files for a scope of `rootCount` roots; none when unbounded.
    std::optional<int> estimatedTotalFiles(std::size_t rootCount) const;
    // "<n> per root", "<n> total", both joined by ", ", or "uncapped".
    std::string fileBudgetDescription() const;
};

struct FileScanProgress {
    enum class Stage { indexing, largeFiles, duplicates, similarImages, downloads, finishing };

    Stage stage = Stage::indexing;
    int scannedFiles = 0;
    std::optional<int> estimatedTotalFiles;
    std::optional<std::string> currentPath;
    int candidateCount = 0;
    double fractionComplete = 0; // 0...0.98

    FileScanProgress() = default;
    // Clamps the fraction into 0...0.98; a value that is not a number becomes 0.
    FileScanProgress(Stage stage, int scannedFiles, std::optional<int> estimatedTotalFiles,
                     std::optional<std::string> currentPath, int candidateCount, double fractionComplete);

    bool operator==(const FileScanProgress&) const = default;

    // The indexing stage's fraction from the files indexed so far and the seconds since the scan began.
    static double indexingFraction(int filesIndexed, double elapsedSeconds);
};

inline constexpr EnumTable<FileScanProgress::Stage, 6> kFileScanStageNames{{{
    {FileScanProgress::Stage::indexing, "indexing"},
    {FileScanProgress::Stage::largeFiles, "largeFiles"},
    {FileScanProgress::Stage::duplicates, "duplicates"},
    {FileScanProgress::Stage::similarImages, "similarImages"},
    {FileScanProgress::Stage::downloads, "downloads"},
    {FileScanProgress::Stage::finishing, "finishing"},
}}};

std::string_view toString(FileScanProgress::Stage stage);
std::optional<FileScanProgress::Stage> parseFileScanStage(std::string_view rawValue);

} // namespace corvane
