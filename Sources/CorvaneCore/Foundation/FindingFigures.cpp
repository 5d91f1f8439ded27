/*
 * Works out the byte figures of findings and totals them so that nested or repeated paths and
 * shared content parts count once. Building a FindingNesting indexes the distinct paths, linking
 * each repeat to the first finding of its path and each path to its nearest listed folder. A total
 * then asks which of its chosen findings to leave out and adds up the rest. The index keeps
 * pointers to the caller's findings, so these must stay in place and unchanged while it is used.
 */
#include "CorvaneCore/Foundation/FindingFigures.hpp"

#include <algorithm>
#include <charconv>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string_view>
#include <unordered_set>

#include "CorvaneCore/Foundation/SaturatingArithmetic.hpp"

namespace corvane {

// A swap-write finding is left out only when it is both safeDefault and without bytes; either a
// positive size or another classification makes it a signal.
bool reportsSwapHealthSignal(const ScanCandidate& candidate) {
    if (candidate.kind == CandidateKind::memoryPressure) return true;
    if (candidate.kind != CandidateKind::ssdSwapWriteRisk) return false;
    return !(candidate.safety == SafetyClassification::safeDefault && candidate.sizeBytes <= 0);
}

bool sizeIsPartial(const ScanCandidate& candidate) {
    static const std::string key(sizeIsPartialMetadataKey);
    return hasMetadataValue(candidate, key, "true");
}

namespace {

// Keys made once: a look-up with a view would make a string per finding ("reclaimableBytes" is too
// long to stay in the string itself, so each was an allocation).
const std::string& reclaimableBytesKey() {
    static const std::string key(reclaimableBytesMetadataKey);
    return key;
}

const std::string& contentPartsKey() {
    static const std::string key(contentPartsMetadataKey);
    return key;
}

} // namespace

// The recorded figure can only lower the size. With a size of 100, "40" gives 40, "250" gives 100
// and "-5" gives 0, while a missing or unreadable figure gives the full 100. A negative size
// counts as 0.
std::int64_t reclaimableBytes(const ScanCandidate& candidate) {
    const std::int64_t size = std::max<std::int64_t>(candidate.sizeBytes, 0);
    if (candidate.metadata.empty()) return size;
    const auto recorded = candidate.metadata.find(reclaimableBytesKey());
    if (recorded == candidate.metadata.end()) return size;
    std::int64_t value = 0;
    const auto& text = recorded->second;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops without an error at the first character that is no digit, so "40 KB" is
    // refused only by the test that the whole text was read.
    if (error != std::errc() || end != text.data() + text.size()) return size;
    return std::clamp<std::int64_t>(value, 0, size);
}

// Reads "id=bytes" entries separated by ";", in their order. An entry without "=", with an empty
// id, or with a negative or unreadable number is skipped and the others are still kept. Repeated
// ids are all returned; the totals sort them out.
std::vector<ContentPart> contentParts(const Metadata& metadata) {
    std::vector<ContentPart> parts;
    if (metadata.empty()) return parts;
    const auto listed = metadata.find(contentPartsKey());
    if (listed == metadata.end()) return parts;
    std::string_view rest = listed->second;
    while (!rest.empty()) {
        const auto end = rest.find(';');
        const std::string_view entry = rest.substr(0, end);
        // For the last entry end is npos, and npos + 1 wraps to 0, which would read the same text
        // again without end.
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        // The last "=" separates, so an id may hold one itself: "x=1=5" is the id "x=1" with 5
        // bytes.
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

// Tests only that the key is there, so it can be true where contentParts returns nothing.
bool listsContentParts(const Metadata& metadata) { return metadata.contains(contentPartsKey()); }

bool isDiskMapNode(const ScanCandidate& candidate) { return candidate.kind == CandidateKind::storageNode; }

bool addsToReclaimableTotal(const ScanCandidate& candidate) {
    return candidate.safety != SafetyClassification::blocked && countsTowardsReclaimableBytes(candidate.behavior) &&
           !isDiskMapNode(candidate);
}

// Strictly below, by path text: "/a/b" contains "/a/b/c" but neither "/a/bc" nor itself. The
// length test comes first so that inner[outer.size()] is in range.
bool findingPathContains(std::string_view outer, std::string_view inner) {
    if (outer.empty() || inner.size() <= outer.size() || !inner.starts_with(outer)) return false;
    return outer.ends_with('/') || inner[outer.size()] == '/';
}

namespace {

// The pointers lead into `candidates`, so the result is usable only while that vector stays
// unchanged.
std::vector<const ScanCandidate*> findingsOf(const std::vector<ScanCandidate>& candidates,
                                             const std::function<bool(const ScanCandidate&)>& counted) {
    std::vector<const ScanCandidate*> held;
    for (const auto& candidate : candidates) {
        if (counted(candidate)) held.push_back(&candidate);
    }
    return held;
}

// Place and position are the same for a total over the whole list; with GivenPositions a place is
// an index into the caller's choice. The templates below serve both.
struct EveryPosition {
    std::size_t operator()(std::size_t place) const { return place; }
};

struct GivenPositions {
    const std::vector<std::size_t>& positions;
    std::size_t operator()(std::size_t place) const { return positions[place]; }
};

} // namespace

FindingNesting::FindingNesting(const std::vector<ScanCandidate>& candidates)
    : contiguous_(candidates.data()), size_(candidates.size()) {
    build([&](std::size_t position) -> const ScanCandidate& { return candidates[position]; });
}

// The size is read from the member because the move has emptied the parameter. The pointers are
// dereferenced while building, so none may be null.
FindingNesting::FindingNesting(std::vector<const ScanCandidate*> candidates)
    : candidates_(std::move(candidates)), size_(candidates_.size()) {
    build([&](std::size_t position) -> const ScanCandidate& { return *candidates_[position]; });
}

// The first pass enters each path and records repeats, the second finds each distinct path's
// nearest listed folder. Both go up through the positions, which leaves repeats_ and containers_
// sorted for the binary searches in pathOf and containerOf.
template <class CandidateAt>
void FindingNesting::build(CandidateAt candidateAt) {
    nested_.assign(size_, 0);
    // Each distinct path once, in an open-addressed table of (hash, first position) slots at most
    // half full, made when the first path is met. (Sorting 100,000 paths, or a node-based map of
    // them, cost tens of milliseconds in cache misses.)
    // A slot holds the position + 1 (0: free) and the hash's low half, 8 bytes, so the table of a
    // long list stays small enough for the cache.
    struct Slot {
        std::uint32_t hash = 0;
        std::uint32_t heldPosition = 0;
    };
    // Position + 1 has to fit a slot's 32 bits.
    if (size_ >= std::numeric_limits<std::uint32_t>::max()) throw std::length_error("too many findings to total");
    std::vector<Slot> slotTable;
    std::size_t mask = 0;
    // Returns the slot holding the path, or the free one where it belongs. The search ends because
    // at least half the slots stay free; the stored half hash spares most string comparisons.
    const auto probe = [&](std::string_view path, std::size_t hash) -> Slot& {
        for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
            Slot& held = slotTable[slot];
            if (held.heldPosition == 0 ||
                (held.hash == static_cast<std::uint32_t>(hash) && *candidateAt(held.heldPosition - 1).path == path)) {
                return held;
            }
        }
    };
    std::vector<bool> firstOfPath(size_, false);
    std::vector<bool> listedLength;
    std::size_t shortestListed = none;
    for (std::size_t i = 0; i < size_; ++i) {
        const ScanCandidate& candidate = candidateAt(i);
        if (!candidate.path) continue;
        if (slotTable.empty()) {
            // Findings before i have no path, so only the rest need room. The count stays a power
            // of two for the mask: 100 findings left need 200 slots and get 256.
            std::size_t slotCount = 16;
            while (slotCount < (size_ - i) * 2) slotCount <<= 1;
            slotTable.resize(slotCount);
            mask = slotCount - 1;
        }
        const std::string_view path = *candidate.path;
        const std::size_t hash = std::hash<std::string_view>()(path);
        Slot& slot = probe(path, hash);
        if (slot.heldPosition == 0) {
            slot = {static_cast<std::uint32_t>(hash), static_cast<std::uint32_t>(i + 1)};
            firstOfPath[i] = true;
            if (path.size() >= listedLength.size()) listedLength.resize(path.size() + 1, false);
            listedLength[path.size()] = true;
            shortestListed = std::min(shortestListed, path.size());
        } else {
            // Both sides are marked, since a later total may choose either of them and has to look
            // it up.
            repeats_.emplace_back(i, slot.heldPosition - 1);
            nested_[i] = 1;
            nested_[slot.heldPosition - 1] = 1;
        }
    }
    if (slotTable.empty()) return;

    // A path's nearest listed folder: its longest prefix that ends before or at a "/" and is itself
    // listed. A prefix is looked up only when some listed path has its length, so a list of files in
    // unlisted folders costs no look-up past the table.
    const auto listedPrefix = [&](std::string_view path, std::size_t length) {
        if (length >= listedLength.size() || !listedLength[length]) return none;
        const std::string_view prefix = path.substr(0, length);
        const std::size_t held = probe(prefix, std::hash<std::string_view>()(prefix)).heldPosition;
        return held == 0 ? none : held - 1;
    };
    const std::size_t longestListed = listedLength.size() - 1;
    for (std::size_t i = 0; i < size_; ++i) {
        if (!firstOfPath[i]) continue;
        const std::string_view path = *candidateAt(i).path;
        // A containing folder is shorter than the path, so a path no longer than the shortest
        // listed one has none.
        if (path.size() <= shortestListed) continue;
        std::size_t container = none;
        // Goes from the last useful slash toward the front, so the first hit is the nearest
        // folder. For "/a/b/c" it tries "/a/b/", "/a/b", "/a/", "/a" and "/", skipping lengths no
        // listed path has.
        for (std::size_t slash = path.rfind('/', std::min(path.size() - 1, longestListed));
             slash != std::string_view::npos && slash + 1 >= shortestListed && container == none;
             slash = slash == 0 ? std::string_view::npos : path.rfind('/', slash - 1)) {
            // The length test keeps a path that ends in "/" from being found as its own container.
            if (slash + 1 < path.size()) container = listedPrefix(path, slash + 1);
            if (container == none && slash > 0) container = listedPrefix(path, slash);
        }
        if (container == none) continue;
        containers_.emplace_back(i, container);
        nested_[i] = 1;
        nested_[container] = 1;
    }
}

// Repeats lead to the first finding of their path; any other position is its own answer.
std::size_t FindingNesting::pathOf(std::size_t position) const {
    const auto found = std::lower_bound(repeats_.begin(), repeats_.end(), std::make_pair(position, std::size_t(0)));
    return found != repeats_.end() && found->first == position ? found->second : position;
}

// Takes a position given by pathOf: repeats have no entry here, only the first finding of each
// path.
std::size_t FindingNesting::containerOf(std::size_t path) const {
    const auto found = std::lower_bound(containers_.begin(), containers_.end(), std::make_pair(path, std::size_t(0)));
    return found != containers_.end() && found->first == path ? found->second : none;
}

// Returns places, not positions, in ascending order, which bytesOf relies on. Only the chosen
// findings can hide one another: a listed folder outside the choice leaves what is below it
// counted.
template <class PositionAt>
std::vector<std::size_t> FindingNesting::leftOutOf(std::size_t count, PositionAt positionAt) const {
    // Only nested findings can be left out; the rest count without a look-up.
    std::vector<std::size_t> nestedPlaces;
    std::vector<std::size_t> heldPaths;
    for (std::size_t place = 0; place < count; ++place) {
        const std::size_t position = positionAt(place);
        if (nested_[position] == 0) continue;
        nestedPlaces.push_back(place);
        heldPaths.push_back(pathOf(position));
    }
    std::vector<std::size_t> leftOut;
    if (nestedPlaces.empty()) return leftOut;
    // The nested paths this total holds, sorted, with whether a finding of each has counted yet.
    std::sort(heldPaths.begin(), heldPaths.end());
    heldPaths.erase(std::unique(heldPaths.begin(), heldPaths.end()), heldPaths.end());
    const auto heldAt = [&](std::size_t path) {
        const auto found = std::lower_bound(heldPaths.begin(), heldPaths.end(), path);
        return found != heldPaths.end() && *found == path ? static_cast<std::size_t>(found - heldPaths.begin()) : none;
    };
    std::vector<bool> met(heldPaths.size(), false);
    for (const std::size_t place : nestedPlaces) {
        const std::size_t path = pathOf(positionAt(place));
        const std::size_t held = heldAt(path);
        // Of several findings with one path, the first in the order of the choice stands for them
        // all.
        if (met[held]) {
            leftOut.push_back(place);
            continue;
        }
        met[held] = true;
        // Every listed folder on the way is on the chain of nearest ones.
        for (std::size_t container = containerOf(path); container != none; container = containerOf(container)) {
            // The walk goes on past folders that were not chosen. With "/a", "/a/b" and "/a/b/c"
            // listed but only the first and last chosen, "/a/b" is passed over and "/a" leaves
            // "/a/b/c" out.
            if (heldAt(container) != none) {
                leftOut.push_back(place);
                break;
            }
        }
    }
    return leftOut;
}

template <class PositionAt>
std::vector<bool> FindingNesting::outermostOf(std::size_t count, PositionAt positionAt) const {
    std::vector<bool> counted(count, true);
    for (const std::size_t place : leftOutOf(count, positionAt)) counted[place] = false;
    return counted;
}

std::int64_t FindingNesting::bytesOf(const ScanCandidate& candidate, bool reclaimable) const {
    // The qualifier is needed because the member reclaimableBytes hides the free function. The
    // other figure is the size as it stands, not raised to 0.
    return reclaimable ? corvane::reclaimableBytes(candidate) : candidate.sizeBytes;
}

// The counted findings' bytes: each its own, or the parts of it that no counted finding added before.
template <class PositionAt>
std::int64_t FindingNesting::bytesOf(std::size_t count, PositionAt positionAt, bool reclaimable) const {
    const auto leftOut = leftOutOf(count, positionAt);
    // One cursor is enough to skip the left-out places, as both sequences ascend.
    auto nextLeftOut = leftOut.begin();
    std::int64_t total = 0;
    // Ids already added, shared by all findings of this total. If x=60,y=40 is followed by
    // x=60,z=10, the second finding adds only 10. Where one id comes with different bytes, the
    // first met counts.
    std::unordered_set<std::string> countedParts;
    for (std::size_t place = 0; place < count; ++place) {
        if (nextLeftOut != leftOut.end() && *nextLeftOut == place) {
            ++nextLeftOut;
            continue;
        }
        const ScanCandidate& candidate = at(positionAt(place));
        const std::int64_t bytes = bytesOf(candidate, reclaimable);
        const auto parts = candidate.metadata.empty() ? std::vector<ContentPart>() : contentParts(candidate.metadata);
        if (parts.empty()) {
            total = saturatingAdd(total, bytes);
            continue;
        }
        std::int64_t added = 0;
        for (const auto& part : parts) {
            if (countedParts.insert(part.id).second) added = saturatingAdd(added, part.bytes);
        }
        // A part never counts more than the finding itself would.
        total = saturatingAdd(total, std::min(added, std::max<std::int64_t>(bytes, 0)));
    }
    return total;
}

std::vector<bool> FindingNesting::outermost() const { return outermostOf(size(), EveryPosition{}); }

std::int64_t FindingNesting::itemBytes() const { return bytesOf(size(), EveryPosition{}, false); }

std::int64_t FindingNesting::reclaimableBytes() const {
    return bytesOf(size(), EveryPosition{}, true);
}

std::vector<bool> FindingNesting::outermost(const std::vector<std::size_t>& positions) const {
    return outermostOf(positions.size(), GivenPositions{positions});
}

// Turns places back into positions and sorts them, the order Total::bytes needs for its binary
// search.
std::vector<std::size_t> FindingNesting::leftOut(const std::vector<std::size_t>& positions) const {
    std::vector<std::size_t> left;
    for (const std::size_t place : leftOutOf(positions.size(), GivenPositions{positions})) left.push_back(positions[place]);
    std::sort(left.begin(), left.end());
    return left;
}

std::int64_t FindingNesting::itemBytes(const std::vector<std::size_t>& positions) const {
    return bytesOf(positions.size(), GivenPositions{positions}, false);
}

// Only the kept_ positions go through the nesting; counted_ is added as it is.
std::int64_t FindingNesting::Total::bytes() const {
    return saturatingAdd(counted_, nesting_->bytesOf(kept_.size(), GivenPositions{kept_}, reclaimable_));
}

// `leftOut` must be sorted. Nesting is worked out afresh for what remains, so findings below a
// folder taken out here can count again. Positions that are not in kept_ change nothing.
std::int64_t FindingNesting::Total::bytes(const std::vector<std::size_t>& leftOut) const {
    std::vector<std::size_t> kept;
    for (const std::size_t position : kept_) {
        if (!std::binary_search(leftOut.begin(), leftOut.end(), position)) kept.push_back(position);
    }
    return saturatingAdd(counted_, nesting_->bytesOf(kept.size(), GivenPositions{kept}, reclaimable_));
}

std::int64_t outermostItemBytes(const std::vector<ScanCandidate>& candidates) {
    return FindingNesting(candidates).itemBytes();
}

// The filter runs before the nesting, so a folder that `counted` refuses does not hide the
// accepted findings inside it.
std::int64_t outermostItemBytes(const std::vector<ScanCandidate>& candidates,
                                const std::function<bool(const ScanCandidate&)>& counted) {
    return FindingNesting(findingsOf(candidates, counted)).itemBytes();
}

std::vector<bool> outermostFindings(const std::vector<const ScanCandidate*>& candidates) {
    return FindingNesting(candidates).outermost();
}

std::int64_t outermostItemBytes(const std::vector<const ScanCandidate*>& candidates) {
    return FindingNesting(candidates).itemBytes();
}

// Nesting looks at paths alone: an outer folder whose reclaimable figure is 0 still keeps the
// findings below it out of the total.
std::int64_t outermostReclaimableBytes(const std::vector<const ScanCandidate*>& candidates) {
    return FindingNesting(candidates).reclaimableBytes();
}

std::int64_t outermostReclaimableBytes(const std::vector<ScanCandidate>& candidates,
                                       const std::function<bool(const ScanCandidate&)>& counted) {
    return FindingNesting(findingsOf(candidates, counted)).reclaimableBytes();
}

} // namespace corvane
