#include "CorvaneApp/DashboardScreen/DashboardReportFigures.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "CorvaneCore/Foundation/FindingFigures.hpp"
#include "CorvaneCore/Foundation/SaturatingArithmetic.hpp"
#include "CorvaneCore/Scan/VellScanSelectionPlanner.hpp"

namespace corvane::app {

std::optional<std::int64_t> parseSignedDecimalInteger(std::string_view text) {
    std::string_view digits = text;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    // from_chars takes a leading "-" but not a "+".
    const std::string_view number = text.front() == '+' ? digits : text;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (error != std::errc() || end != number.data() + number.size()) return std::nullopt;
    return value;
}

namespace {

// A finding's stable key written into a reused buffer, joined exactly as ScanCandidate::stableKey
// joins it (module|kind|path-or-name|duplicateHash|signatureID), so a large report is matched
// against the review keys without allocating a key per finding. The tests that count reviewable
// findings fail if the two ever differ.
void dashboardWriteKey(const ScanCandidate& candidate, std::string& buffer) {
    static const std::string duplicateHashKey = "duplicateHash";
    static const std::string signatureKey = "signatureID";
    buffer.clear();
    buffer.append(toString(candidate.module)).append("|");
    buffer.append(toString(candidate.kind)).append("|");
    buffer.append(candidate.path ? *candidate.path : candidate.displayName).append("|");
    if (const std::string* duplicateHash = metadataValue(candidate, duplicateHashKey)) buffer.append(*duplicateHash);
    buffer.append("|");
    if (const std::string* signature = metadataValue(candidate, signatureKey)) buffer.append(*signature);
}

std::uint64_t dashboardHash(std::string_view text) { return std::hash<std::string_view>{}(text); }

// The review keys of a plan in an open-addressing table of hashes (0 marks a free slot, so a zero
// hash is stored as 1) beside the key each slot stands for; a matching hash is confirmed on the key
// itself. Eight bytes a slot keep the table small enough to stay in cache for a large plan.
class DashboardReviewKeyTable {
public:
    explicit DashboardReviewKeyTable(const std::vector<std::string>& keys) : keys_(keys) {
        std::size_t capacity = 16;
        while (capacity < keys.size() * 2) capacity *= 2;
        hashes_.assign(capacity, 0);
        indices_.assign(capacity, 0);
        mask_ = capacity - 1;
        for (std::size_t index = 0; index < keys.size(); ++index) insert(slotHash(dashboardHash(keys[index])), index);
    }

    bool empty() const { return keys_.empty(); }

    bool contains(const ScanCandidate& candidate) const {
        dashboardWriteKey(candidate, buffer_);
        const std::uint64_t hash = slotHash(dashboardHash(buffer_));
        for (std::size_t slot = hash & mask_; hashes_[slot] != 0; slot = (slot + 1) & mask_) {
            if (hashes_[slot] == hash && keys_[indices_[slot]] == buffer_) return true;
        }
        return false;
    }

private:
    static std::uint64_t slotHash(std::uint64_t hash) { return hash == 0 ? 1 : hash; }

    void insert(std::uint64_t hash, std::size_t index) {
        std::size_t slot = hash & mask_;
        for (; hashes_[slot] != 0; slot = (slot + 1) & mask_) {
            // A key listed again (findings sharing it) is kept once.
            if (hashes_[slot] == hash && keys_[indices_[slot]] == keys_[index]) return;
        }
        hashes_[slot] = hash;
        indices_[slot] = static_cast<std::uint32_t>(index);
    }

    const std::vector<std::string>& keys_;
    std::vector<std::uint64_t> hashes_;
    std::vector<std::uint32_t> indices_;
    std::size_t mask_ = 0;
    mutable std::string buffer_;
};

} // namespace

DashboardReportFigures DashboardReportFigures::build(const ScanReport& report, const VellScanSelectionPlan& plan) {
    DashboardReportFigures figures;
    figures.completedAt = report.completedAt;
    figures.candidateCount = static_cast<std::int64_t>(report.candidates.size());
    figures.issueCount = static_cast<std::int64_t>(report.issues.size());
    figures.totalReclaimableBytes = report.totalReclaimableBytes();
    // What "Clean safe items" would act on at once, as Clean's own "Safe" reads it: the plan's
    // selection, not every safe-classed finding (the Trash is a workflow of its own).
    figures.safeDefaultBytes = plan.selectedBytes;

    const DashboardReviewKeyTable reviewKeys(plan.reviewCandidateKeys);

    // Per-module sums in a table indexed by the module, turned into maps at the end.
    constexpr std::size_t moduleCount = std::tuple_size_v<std::decay_t<decltype(allCorvaneModules())>>;
    std::array<std::int64_t, moduleCount> counts{};
    // A module's bytes count a finding inside another of its findings (a storage map's folder and
    // its own children) once, through the container.
    std::array<std::vector<const ScanCandidate*>, moduleCount> held{};
    OutermostBytes reviewable;
    bool swapSeen = false;
    static const std::string swapUsedKey = "swapUsedBytes";
    for (const auto& candidate : report.candidates) {
        const auto index = static_cast<std::size_t>(candidate.module);
        ++counts[index];
        if (!isDiskMapNode(candidate)) held[index].push_back(&candidate);
        if (candidate.kind == CandidateKind::malwareThreat) ++figures.malwareThreatCount;
        if (candidate.module == CorvaneModule::siliconHealth) {
            ++figures.siliconCandidateCount;
            if (!swapSeen && candidate.kind == CandidateKind::ssdSwapWriteRisk) {
                swapSeen = true;
                const std::string* value = metadataValue(candidate, swapUsedKey);
                const auto parsed = parseSignedDecimalInteger(value ? std::string_view(*value) : std::string_view());
                if (parsed && *parsed > 0) figures.swapUsedBytes = *parsed;
            }
        }
        if (!reviewKeys.empty() && reviewKeys.contains(candidate)) {
            ++figures.reviewableCount;
            reviewable.add(candidate);
        }
    }
    figures.reviewableBytes = reviewable.total();
    for (const auto module : allCorvaneModules()) {
        const auto index = static_cast<std::size_t>(module);
        if (counts[index] == 0) continue;
        figures.moduleCandidateCounts[module] = counts[index];
        figures.moduleBytes[module] = outermostItemBytes(held[index]);
    }
    return figures;
}

} // namespace corvane::app
