#include "CorvaneCore/Foundation/FindingFigures.hpp"

#include <algorithm>
#include <charconv>
#include <functional>
#include <string_view>
#include <unordered_set>

#include "CorvaneCore/Foundation/SaturatingArithmetic.hpp"

namespace corvane {

bool reportsSwapHealthSignal(const ScanCandidate& candidate) {
    if (candidate.kind == CandidateKind::memoryPressure) return true;
    if (candidate.kind != CandidateKind::ssdSwapWriteRisk) return false;
    return !(candidate.safety == SafetyClassification::safeDefault && candidate.sizeBytes <= 0);
}

bool sizeIsPartial(const ScanCandidate& candidate) {
    static const std::string key(sizeIsPartialMetadataKey);
    return hasMetadataValue(candidate, key, "true");
}

std::int64_t reclaimableBytes(const ScanCandidate& candidate) {
    const std::int64_t size = std::max<std::int64_t>(candidate.sizeBytes, 0);
    const auto recorded = candidate.metadata.find(std::string(reclaimableBytesMetadataKey));
    if (recorded == candidate.metadata.end()) return size;
    std::int64_t value = 0;
    const auto& text = recorded->second;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return size;
    return std::clamp<std::int64_t>(value, 0, size);
}

std::vector<ContentPart> contentParts(const Metadata& metadata) {
    std::vector<ContentPart> parts;
    const auto listed = metadata.find(std::string(contentPartsMetadataKey));
    if (listed == metadata.end()) return parts;
    std::string_view rest = listed->second;
    while (!rest.empty()) {
        const auto end = rest.find(';');
        const std::string_view entry = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        const auto equals = entry.rfind('=');
        if (equals == std::string_view::npos || equals == 0) continue;
        std::int64_t bytes = 0;
        const auto digits = entry.substr(equals + 1);
        const auto [stop, error] = std::from_chars(digits.data(), digits.data() + digits.size(), bytes);
        if (error != std::errc() || stop != digits.data() + digits.size() || bytes < 0) continue;
        parts.push_back({std::string(entry.substr(0, equals)), bytes});
    }
    return parts;
}

bool isDiskMapNode(const ScanCandidate& candidate) { return candidate.kind == CandidateKind::storageNode; }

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

std::int64_t outermostItemBytes(const std::vector<ScanCandidate>& candidates,
                                const std::function<bool(const ScanCandidate&)>& counted) {
    std::vector<const ScanCandidate*> held;
    for (const auto& candidate : candidates) {
        if (counted(candidate)) held.push_back(&candidate);
    }
    return outermostItemBytes(held);
}

namespace {

std::int64_t sizeOf(const ScanCandidate& candidate) { return candidate.sizeBytes; }

} // namespace

std::vector<bool> outermostFindings(const std::vector<const ScanCandidate*>& candidates) {
    // Each listed path once, in an open-addressed table of (hash, position) slots. A finding counts
    // when it is its path's first and no folder on its way (a prefix ending before or at a "/") is
    // itself listed; a prefix is looked up only when some listed path has its length, so a list of
    // files in unlisted folders costs one probe a finding. (Sorting 100,000 paths, or a node-based
    // map of them, cost tens of milliseconds in cache misses.)
    struct Slot {
        std::size_t hash = 0;
        std::size_t heldPosition = 0; // position + 1; 0 is empty
    };
    std::size_t slotCount = 16;
    while (slotCount < candidates.size() * 2) slotCount <<= 1;
    const std::size_t mask = slotCount - 1;
    std::vector<Slot> slotTable(slotCount);
    const auto probe = [&](std::string_view path, std::size_t hash) -> Slot& {
        for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
            Slot& held = slotTable[slot];
            if (held.heldPosition == 0 || (held.hash == hash && *candidates[held.heldPosition - 1]->path == path)) {
                return held;
            }
        }
    };
    std::vector<bool> listedLength;
    std::vector<bool> first(candidates.size(), false);
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        if (!candidates[i]->path) continue;
        const std::string_view path = *candidates[i]->path;
        const std::size_t hash = std::hash<std::string_view>()(path);
        Slot& slot = probe(path, hash);
        if (slot.heldPosition != 0) continue;
        slot = {hash, i + 1};
        first[i] = true;
        if (path.size() >= listedLength.size()) listedLength.resize(path.size() + 1, false);
        listedLength[path.size()] = true;
    }
    const auto listed = [&](std::string_view prefix) {
        return listedLength[prefix.size()] && probe(prefix, std::hash<std::string_view>()(prefix)).heldPosition != 0;
    };
    std::vector<bool> counted(candidates.size(), false);
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const ScanCandidate& candidate = *candidates[i];
        if (!candidate.path) {
            counted[i] = true;
            continue;
        }
        if (!first[i]) continue;
        const std::string_view path = *candidate.path;
        bool held = false;
        for (std::size_t slash = path.find('/'); slash != std::string_view::npos && !held;
             slash = path.find('/', slash + 1)) {
            held = (slash > 0 && listed(path.substr(0, slash))) ||
                   (slash + 1 < path.size() && listed(path.substr(0, slash + 1)));
        }
        counted[i] = !held;
    }
    return counted;
}

namespace {

// The counted findings' bytes: its size, or the parts of it that no counted finding added before.
std::int64_t outermostBytes(const std::vector<const ScanCandidate*>& candidates,
                            std::int64_t (*bytesOf)(const ScanCandidate&)) {
    const auto counted = outermostFindings(candidates);
    std::int64_t total = 0;
    std::unordered_set<std::string> countedParts;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        if (!counted[i]) continue;
        const ScanCandidate& candidate = *candidates[i];
        const auto parts = contentParts(candidate.metadata);
        if (parts.empty()) {
            total = saturatingAdd(total, bytesOf(candidate));
            continue;
        }
        std::int64_t added = 0;
        for (const auto& part : parts) {
            if (countedParts.insert(part.id).second) added = saturatingAdd(added, part.bytes);
        }
        // A part never counts more than the finding itself would.
        total = saturatingAdd(total, std::min(added, std::max<std::int64_t>(bytesOf(candidate), 0)));
    }
    return total;
}

} // namespace

std::int64_t outermostItemBytes(const std::vector<const ScanCandidate*>& candidates) {
    return outermostBytes(candidates, sizeOf);
}

std::int64_t outermostReclaimableBytes(const std::vector<const ScanCandidate*>& candidates) {
    return outermostBytes(candidates, reclaimableBytes);
}

std::int64_t outermostReclaimableBytes(const std::vector<ScanCandidate>& candidates,
                                       const std::function<bool(const ScanCandidate&)>& counted) {
    std::vector<const ScanCandidate*> held;
    for (const auto& candidate : candidates) {
        if (counted(candidate)) held.push_back(&candidate);
    }
    return outermostReclaimableBytes(held);
}

} // namespace corvane
