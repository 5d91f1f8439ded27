#include "CorvaneCore/Foundation/FindingFigures.hpp"

#include <algorithm>
#include <string_view>
#include <utility>

#include "CorvaneCore/Foundation/SaturatingArithmetic.hpp"

namespace corvane {

bool reportsSwapHealthSignal(const ScanCandidate& candidate) {
    if (candidate.kind == CandidateKind::memoryPressure) return true;
    if (candidate.kind != CandidateKind::ssdSwapWriteRisk) return false;
    return !(candidate.safety == SafetyClassification::safeDefault && candidate.sizeBytes <= 0);
}

namespace {

// Path order in which "/" sorts before every other character, so each path is followed at once
// by everything inside it ("/a", "/a/b", "/a b" rather than "/a", "/a b", "/a/b").
bool findingPathBefore(std::string_view a, std::string_view b) {
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        if (a[i] == b[i]) continue;
        if (a[i] == '/') return true;
        if (b[i] == '/') return false;
        return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]);
    }
    return a.size() < b.size();
}

} // namespace

bool findingPathContains(std::string_view outer, std::string_view inner) {
    if (outer.empty() || inner.size() <= outer.size() || !inner.starts_with(outer)) return false;
    return outer.ends_with('/') || inner[outer.size()] == '/';
}

std::int64_t outermostItemBytes(const std::vector<ScanCandidate>& candidates) {
    std::vector<const ScanCandidate*> held;
    held.reserve(candidates.size());
    for (const auto& candidate : candidates) held.push_back(&candidate);
    return outermostItemBytes(held);
}

std::int64_t outermostItemBytes(const std::vector<const ScanCandidate*>& candidates) {
    std::int64_t total = 0;
    std::vector<std::pair<std::string_view, std::int64_t>> located;
    located.reserve(candidates.size());
    for (const ScanCandidate* candidate : candidates) {
        if (candidate->path) located.emplace_back(*candidate->path, candidate->sizeBytes);
        else total = saturatingAdd(total, candidate->sizeBytes);
    }
    std::stable_sort(located.begin(), located.end(),
                     [](const auto& a, const auto& b) { return findingPathBefore(a.first, b.first); });
    std::string_view container;
    bool haveContainer = false;
    for (const auto& [path, size] : located) {
        if (haveContainer && (path == container || findingPathContains(container, path))) continue;
        container = path;
        haveContainer = true;
        total = saturatingAdd(total, size);
    }
    return total;
}

} // namespace corvane
