#include "CorvaneCore/StorageMap/StorageMapChildAggregation.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <unordered_map>

#include "CorvaneCore/Foundation/SaturatingArithmetic.hpp"
#include "CorvaneCore/Safety/UnicodeComposition.hpp"

namespace corvane {

namespace {

constexpr std::uint64_t kFnvPrime = 0x100000001b3ULL;
constexpr std::uint64_t kFnvOffsetBasis = 0xcbf29ce484222325ULL;
constexpr std::uint64_t kFnvSwappedBasis = 0x84222325cbf29ce4ULL;

std::uint64_t fnv1a(std::string_view bytes, std::uint64_t hash) {
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= kFnvPrime;
    }
    return hash;
}

} // namespace

void sortStorageNodesBySizeThenPath(std::vector<const StorageNode*>& nodes) {
    // Composed once per node, not once per comparison.
    std::unordered_map<const StorageNode*, std::string> keys;
    keys.reserve(nodes.size());
    for (const StorageNode* node : nodes) keys.emplace(node, composedUnicode(node->path));
    std::stable_sort(nodes.begin(), nodes.end(), [&keys](const StorageNode* a, const StorageNode* b) {
        if (a->sizeBytes != b->sizeBytes) return a->sizeBytes > b->sizeBytes;
        return keys.at(a) < keys.at(b);
    });
}

namespace StorageMapChildAggregation {

StorageMapVisibleChildren visibleChildren(const StorageNode& node, double minimumFraction, int maximumTiles) {
    std::vector<const StorageNode*> positive;
    std::int64_t total = 0;
    for (const auto& child : node.children) {
        if (child.sizeBytes <= 0) continue;
        positive.push_back(&child);
        total = saturatingAdd(total, child.sizeBytes);
    }
    // At most `leading` children can get a place of their own (the first always does), so only the
    // children as large as the leading-th largest need the full order; a folder of 100,000 files
    // then sorts a few dozen, and the result is the same as sorting them all.
    const std::size_t leading = static_cast<std::size_t>(std::max(maximumTiles, 1));
    std::vector<const StorageNode*> sorted;
    if (positive.size() > leading) {
        std::vector<std::int64_t> sizes;
        sizes.reserve(positive.size());
        for (const StorageNode* child : positive) sizes.push_back(child->sizeBytes);
        const auto cut = sizes.begin() + static_cast<std::ptrdiff_t>(leading - 1);
        std::nth_element(sizes.begin(), cut, sizes.end(), std::greater<>());
        const std::int64_t threshold = *cut;
        for (const StorageNode* child : positive) {
            if (child->sizeBytes >= threshold) sorted.push_back(child);
        }
    } else {
        sorted = positive;
    }
    sortStorageNodesBySizeThenPath(sorted);

    StorageMapVisibleChildren result;
    if (sorted.empty() || total <= 0) return result;
    // Shares are of the folder's size, which holds its own blocks and every entry the tree did not
    // keep; a folder built by hand may carry less than its children, which then make the whole.
    const std::int64_t whole = std::max(node.sizeBytes, total);
    std::size_t shown = 0;
    std::int64_t shownBytes = 0;
    for (const StorageNode* child : sorted) {
        if (shown > 0) {
            const double share = static_cast<double>(child->sizeBytes) / static_cast<double>(whole);
            // A share that is not a number fails the test too.
            if (static_cast<std::int64_t>(shown) >= maximumTiles || !(share >= minimumFraction)) break;
        }
        result.visible.push_back(*child);
        shownBytes = saturatingAdd(shownBytes, child->sizeBytes);
        ++shown;
    }
    result.totalBytes = whole;
    // "Other" is the folder less what is shown: the hidden children, the entries the tree dropped
    // and the folder's own blocks, so the shown items and "Other" add up to the folder. Below
    // saturation that is at least the hidden children's sum; a saturated size is no measure, so
    // then the hidden children are summed.
    result.hiddenBytes = whole - std::min(shownBytes, whole);
    if (whole == std::numeric_limits<std::int64_t>::max()) {
        std::int64_t hiddenChildren = 0;
        for (std::size_t i = shown; i < sorted.size(); ++i) hiddenChildren = saturatingAdd(hiddenChildren, sorted[i]->sizeBytes);
        for (const StorageNode* child : positive) {
            if (std::find(sorted.begin(), sorted.end(), child) == sorted.end()) {
                hiddenChildren = saturatingAdd(hiddenChildren, child->sizeBytes);
            }
        }
        result.hiddenBytes = std::max(result.hiddenBytes, hiddenChildren);
    }
    if (result.hiddenBytes <= 0) {
        result.hiddenBytes = 0;
        return result;
    }
    const auto entries = std::max(node.entryCount, static_cast<std::int64_t>(positive.size()));
    result.hiddenCount = entries - static_cast<std::int64_t>(shown);
    StorageNode other;
    other.id = deterministicID(node.path + "#corvane-storage-other");
    other.name = "Other";
    other.path = otherNodePath(node.path);
    other.sizeBytes = result.hiddenBytes;
    other.isDirectory = true;
    other.selectable = false;
    result.other = std::move(other);
    return result;
}

std::string deterministicID(std::string_view seed) {
    const std::uint64_t first = fnv1a(seed, kFnvOffsetBasis);
    const std::uint64_t second = fnv1a("|treemap", fnv1a(seed, kFnvSwappedBasis));
    std::array<unsigned char, 16> bytes{};
    for (int i = 0; i < 8; ++i) {
        bytes[static_cast<std::size_t>(i)] = static_cast<unsigned char>(first >> (56 - 8 * i));
        bytes[static_cast<std::size_t>(8 + i)] = static_cast<unsigned char>(second >> (56 - 8 * i));
    }
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(36);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) text.push_back('-');
        text.push_back(hex[bytes[i] >> 4]);
        text.push_back(hex[bytes[i] & 0x0F]);
    }
    return text;
}

std::string otherNodePath(std::string_view folderPath) { return std::string(folderPath) + "/\u2026Other"; }

} // namespace StorageMapChildAggregation
} // namespace corvane
