#pragma once

// What the local AI scanner reports while it runs: the stage, which catalogue row it is at, how
// many files of that row it has listed, what it has found so far and a sentence for the progress
// line. Reports go to the handler synchronously on the scanning thread.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "CorvaneCore/Foundation/EnumTable.hpp"

namespace corvane {

enum class LocalAIScanStage { inventory, measuring, finishing };

inline constexpr EnumTable<LocalAIScanStage, 3> kLocalAIScanStageNames{{{
    {LocalAIScanStage::inventory, "inventory"},
    {LocalAIScanStage::measuring, "measuring"},
    {LocalAIScanStage::finishing, "finishing"},
}}};

std::string_view toString(LocalAIScanStage stage);
std::optional<LocalAIScanStage> parseLocalAIScanStage(std::string_view rawValue);

struct LocalAIScanProgress {
    LocalAIScanStage stage = LocalAIScanStage::inventory;
    std::int64_t scannedArtifacts = 0;       // rows finished, or the index of the row being measured
    std::int64_t totalArtifacts = 1;         // rows in the catalogue, at least 1
    std::int64_t scannedFilesInArtifact = 0; // files listed so far in the current row
    std::optional<std::string> currentArtifactName; // provider and family
    std::optional<std::string> currentPath;         // the row's absolute path, or the file just listed
    std::int64_t candidateCount = 0;
    std::int64_t mappedBytes = 0;
    double fractionComplete = 0;             // always within 0...0.98 (see clampedFraction)
    std::string currentWorkDescription;

    bool operator==(const LocalAIScanProgress&) const = default;

    // 0 for a negative value (or NaN), 0.98 for anything above it: a running scan never shows done.
    static double clampedFraction(double fraction);
};

using LocalAIScanProgressHandler = std::function<void(const LocalAIScanProgress&)>;

} // namespace corvane
