#include "CorvaneApp/ModuleScreen/Panels/SiliconHealthPresenter.hpp"

#include <algorithm>

#include "CorvaneCore/Files/FileReviewModels.hpp"
#include "CorvaneCore/Foundation/PlatformTerms.hpp"

namespace corvane::app::SiliconHealthPresenter {
namespace {

constexpr std::size_t siliconShownRows = 4;
// From 5 GiB and from 20 GiB written per hour.
constexpr std::int64_t siliconEnergyRate = 5'368'709'120;
constexpr std::int64_t siliconDangerRate = 21'474'836'480;

std::string siliconMetadata(const ScanCandidate& candidate, const std::string& key) {
    const auto found = candidate.metadata.find(key);
    return found == candidate.metadata.end() ? std::string() : found->second;
}

const ScanCandidate* siliconSwapCandidate(const std::vector<ScanCandidate>& candidates) {
    const auto found = std::find_if(candidates.begin(), candidates.end(),
                                    [](const ScanCandidate& c) { return c.kind == CandidateKind::ssdSwapWriteRisk; });
    return found == candidates.end() ? nullptr : &*found;
}

std::int64_t siliconSampleCount(const ScanCandidate& swap) { return int64Metadata(swap, "trendSampleCount"); }

SiliconHealthProcessRow siliconProcessRow(const ScanCandidate& candidate, bool isExecutingActions,
                                          const LocaleFormatters& formatters) {
    SiliconHealthProcessRow row;
    row.candidateID = candidate.id;
    row.name = candidate.displayName;
    const auto control = candidate.metadata.find("recommendedControl");
    row.control = control == candidate.metadata.end() ? candidate.reason : control->second;
    row.localAIWorkload = siliconMetadata(candidate, "localAIWorkload") == "true";
    row.sizeText = formatters.fileSize(candidate.sizeBytes);
    const std::string percent = std::to_string(int64Metadata(candidate, "physicalMemoryPercent"));
    row.percentText = percent + "% RAM";
    row.hasQuitButton = candidate.behavior == RemovalBehavior::terminateProcess;
    if (row.hasQuitButton) {
        const auto title = candidate.metadata.find("reductionActionTitle");
        row.quitTitle = title == candidate.metadata.end() ? "Quit" : title->second;
        row.quitEnabled = !isExecutingActions;
        row.quitAccessibilityLabel = row.quitTitle + " " + row.name;
    }
    row.accessibilityLabel = row.name + " memory contributor";
    row.accessibilityValue = row.sizeText + ", " + percent + " percent RAM";
    return row;
}

} // namespace

std::int64_t int64Metadata(const ScanCandidate& candidate, const std::string& key) {
    return metadataInteger(candidate.metadata, key).value_or(0);
}

std::string signalText(const ScanCandidate& swap) {
    const std::string signal = siliconMetadata(swap, "writeCycleSignal");
    if (signal == "high") return "High pressure";
    if (signal == "elevated") return "Elevated";
    if (signal == "normal") return "Normal";
    return "Moderate";
}

std::string signalTone(const ScanCandidate& swap) {
    const std::string signal = siliconMetadata(swap, "writeCycleSignal");
    if (signal == "high") return "danger";
    if (signal == "elevated") return "energy";
    return "brand";
}

std::int64_t hourlyRate(const ScanCandidate& swap) {
    const std::int64_t trend = int64Metadata(swap, "trendSwapWriteBytesPerHour");
    if (trend >= 1) return trend;
    return std::max<std::int64_t>(int64Metadata(swap, "swapWriteBytesPerHour"), 0);
}

std::string hourlyText(const ScanCandidate& swap, const LocaleFormatters& formatters) {
    const std::int64_t rate = hourlyRate(swap);
    return rate < 1 ? "Baseline" : formatters.fileSize(rate) + "/hr";
}

std::string rateTone(const ScanCandidate& swap) {
    const std::int64_t rate = hourlyRate(swap);
    if (rate >= siliconDangerRate) return "danger";
    if (rate >= siliconEnergyRate) return "energy";
    return "neutral";
}

std::string monitoringWindowText(const ScanCandidate& swap) {
    std::int64_t window = int64Metadata(swap, "trendWindowSeconds");
    if (window < 1) window = int64Metadata(swap, "monitoringWindowSeconds");
    if (window < 1) return "Needs two scans";
    std::string text;
    if (const std::int64_t samples = siliconSampleCount(swap); samples >= 2) text = std::to_string(samples) + " samples, ";
    if (window > 89) return text + std::to_string(window / 60) + "m window";
    return text + std::to_string(window) + "s window";
}

std::string projectionText(const ScanCandidate& swap, const LocaleFormatters& formatters) {
    if (const std::int64_t daily = int64Metadata(swap, "projectedDailySwapWriteBytes"); daily >= 1) {
        return formatters.fileSize(daily) + "/day";
    }
    const std::string signal = siliconMetadata(swap, "trendSignal");
    if (signal == "normal") return "Normal";
    if (signal == "elevated") return "Elevated";
    if (signal == "high") return "High";
    return "Learning";
}

std::string trendDetailText(const ScanCandidate& swap) {
    if (siliconMetadata(swap, "sustainedSwapPressure") == "true") return "sustained";
    const std::int64_t samples = siliconSampleCount(swap);
    return samples < 2 ? "needs samples" : std::to_string(samples) + " samples";
}

std::string trendTone(const ScanCandidate& swap) {
    const std::string signal = siliconMetadata(swap, "trendSignal");
    if (signal == "high") return "danger";
    if (signal == "elevated") return "energy";
    if (signal == "normal") return "brand";
    return "neutral";
}

std::vector<ScanCandidate> memoryCandidates(const std::vector<ScanCandidate>& candidates) {
    std::vector<ScanCandidate> memory;
    std::copy_if(candidates.begin(), candidates.end(), std::back_inserter(memory),
                 [](const ScanCandidate& c) { return c.kind == CandidateKind::memoryPressure; });
    std::stable_sort(memory.begin(), memory.end(),
                     [](const ScanCandidate& a, const ScanCandidate& b) { return a.sizeBytes > b.sizeBytes; });
    return memory;
}

SiliconHealthPresentation present(const SiliconHealthPanelInput& input) {
    const LocaleFormatters formatters(input.preferredLocaleIdentifier, input.formatting);
    SiliconHealthPresentation p;
    p.eyebrow = "Hardware health";
    p.title = "Swap write monitor";

    const ScanCandidate* swap = siliconSwapCandidate(input.candidates);
    p.hasSwapCandidate = swap != nullptr;
    p.planTitle = "Reduction plan";
    p.planSymbol = "leaf";
    p.planAccessibilityLabel = "Silicon Health reduction plan";
    p.planBody = "Keep local model servers closed when idle and lower model context or batch size when memory "
                 "pressure rises.";
    if (swap) {
        p.stats = {
            {"Swap used", formatters.fileSize(int64Metadata(*swap, "swapUsedBytes")), signalText(*swap), signalTone(*swap)},
            {"Writes since boot", formatters.fileSize(int64Metadata(*swap, "estimatedSwapWriteBytes")),
             std::string(PlatformTerms(input.layout)[PlatformTerm::vmStat]) + " estimate", "neutral"},
            {"Recent rate", hourlyText(*swap, formatters), monitoringWindowText(*swap), rateTone(*swap)},
            {"24h projection", projectionText(*swap, formatters), trendDetailText(*swap), trendTone(*swap)},
        };
        if (const auto plan = swap->metadata.find("reductionPlan"); plan != swap->metadata.end()) p.planBody = plan->second;
        p.showsTrendLine = true;
        const auto summary = swap->metadata.find("trendSummary");
        p.trendLine = summary == swap->metadata.end() ? "Corvane is collecting swap-write history across scans."
                                                      : summary->second;
    }
    p.planLines = {"Unload idle local LLM or image-generation models.",
                   "Reduce context length, batch size, and parallel workers.",
                   "Stop unused VMs, " + std::string(PlatformTerms(input.layout)[PlatformTerm::simulators]) +
                       ", and browser-heavy sessions during inference.",
                   input.layout == HomeLayoutKind::freedesktop
                       ? "Move inactive model libraries to another disk after review."
                       : "Move inactive model libraries off the internal SSD after review."};

    const auto memory = memoryCandidates(input.candidates);
    p.contributorsTitle = "Memory contributors";
    p.contributorsAccessibilityLabel = "Memory contributors";
    p.contributorsCount = memory.empty() ? "None" : std::to_string(memory.size());
    p.contributorsAccessibilityValue =
        memory.empty() ? "None" : std::to_string(memory.size()) + " high-memory process candidates";
    p.contributorsEmptyText = "No high-memory process exceeded the Silicon Health threshold during the last scan.";
    p.localAIPill = "Local AI";
    p.quitSymbol = "power";
    p.quitAccessibilityHint = "Opens a confirmation before quitting this process.";
    const std::size_t shown = std::min(memory.size(), siliconShownRows);
    for (std::size_t i = 0; i < shown; ++i) {
        auto row = siliconProcessRow(memory[i], input.isExecutingActions, formatters);
        row.showsHairline = i + 1 < shown;
        p.rows.push_back(std::move(row));
    }
    return p;
}

std::optional<ScanCandidate> quitTarget(const SiliconHealthPanelInput& input, std::string_view candidateID) {
    if (input.isExecutingActions) return std::nullopt;
    const auto memory = memoryCandidates(input.candidates);
    const std::size_t shown = std::min(memory.size(), siliconShownRows);
    for (std::size_t i = 0; i < shown; ++i) {
        if (memory[i].id == candidateID && memory[i].behavior == RemovalBehavior::terminateProcess) return memory[i];
    }
    return std::nullopt;
}

} // namespace corvane::app::SiliconHealthPresenter
