/*
 * Turns a size tree into a flat list of ring slices by dividing angles recursively. slices() emits
 * the centre and passes its sweep to expand(), which splits it among the node's visible children
 * and calls itself for each child with that child's part. All calls append to the same vector,
 * which gives the parent-before-subtree order. The JSON functions at the end carry single slices.
 */
#include "CorvaneCore/StorageMap/SunburstLayout.hpp"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "CorvaneCore/Foundation/JsonSupport.hpp"
#include "CorvaneCore/StorageMap/StorageMapChildAggregation.hpp"

namespace corvane {

// NaN needs its own test because std::clamp would hand it back unchanged. A centre of 0.9 becomes
// 0.8, and 0 rings become 1, which keeps the ring width's divisor above zero.
SunburstLayout::Options::Options(int rings, double centre, double minimumFraction, int maximumSlices)
    : maximumRings(std::max(rings, 1)),
      centerRadiusFraction(std::isnan(centre) ? 0.05 : std::clamp(centre, 0.05, 0.8)),
      minimumSliceFraction(minimumFraction),
      maximumSlicesPerRing(maximumSlices) {}

SunburstLayout::SunburstLayout() : options_(Options{}) {}

std::vector<SunburstSlice> SunburstLayout::slices(const StorageNode& root, double startAngle, double sweepAngle) const {
    std::vector<SunburstSlice> result;
    // Written as a negation so that NaN is turned away along with zero and negative sweeps.
    if (!(sweepAngle > 0)) return result;
    result.push_back(SunburstSlice{root.id, root.path, root.name, root.sizeBytes, root.isDirectory, root.selectable, false, 0,
                                   startAngle, sweepAngle, 0, options_.centerRadiusFraction, 1});
    expand(root, 0, startAngle, sweepAngle, result);
    return result;
}

void SunburstLayout::expand(const StorageNode& node, int depth, double startAngle, double sweepAngle,
                            std::vector<SunburstSlice>& slices) const {
    // The depth is that of the node being opened, so with two rings the nodes at depths 0 and 1
    // are expanded and the outermost slices have depth 2.
    if (depth >= options_.maximumRings || !node.isDirectory || !(sweepAngle > 0)) return;
    const StorageMapVisibleChildren v = StorageMapChildAggregation::visibleChildren(node, options_.minimumSliceFraction,
                                                                                    options_.maximumSlicesPerRing);
    // Holds pointers to nodes reached through v, so v must stay alive and unchanged until the loop
    // ends. The flag marks the aggregate, which goes last.
    std::vector<std::pair<const StorageNode*, bool>> entries;
    for (const auto& child : v.visible) entries.emplace_back(&child, false);
    if (v.other) entries.emplace_back(&*v.other, true);
    if (v.totalBytes <= 0 || entries.empty()) return;

    // Rings share equally what the centre leaves: with a centre of 0.24 and two rings the width is
    // 0.38, so the rings span 0.24 to 0.62 and 0.62 to 1. The cap on outer keeps rounding from
    // passing the edge.
    const double width = (1 - options_.centerRadiusFraction) / options_.maximumRings;
    const double inner = depth * width + options_.centerRadiusFraction;
    const double outer = std::min(inner + width, 1.0);
    const double end = startAngle + sweepAngle;
    const auto total = static_cast<double>(v.totalBytes);
    double cursor = startAngle;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const auto& [entry, isAggregate] = entries[i];
        // The last entry takes whatever is left instead of its own quotient. Sizes 50, 30 and 20
        // in a sweep of 2 give 1, 0.6 and the remaining 0.4.
        const double sweep =
            i + 1 == entries.size() ? end - cursor : static_cast<double>(entry->sizeBytes) * sweepAngle / total;
        // An entry without a positive sweep gets no slice, and the cursor stays put for the next
        // one.
        if (!(sweep > 0)) continue;
        const double share = static_cast<double>(entry->sizeBytes) / total;
        slices.push_back(SunburstSlice{entry->id, entry->path, entry->name, entry->sizeBytes, entry->isDirectory,
                                       !isAggregate && entry->selectable, isAggregate, depth + 1, cursor, sweep, inner, outer,
                                       share >= 0 ? std::min(share, 1.0) : 0.0});
        // The subtree starts at this slice's own angle, so the recursion must come before the
        // cursor moves on.
        if (!isAggregate) expand(*entry, depth + 1, cursor, sweep, slices);
        cursor += sweep;
    }
}

void to_json(nlohmann::json& json, const SunburstSlice& slice) {
    json = nlohmann::json{
        {"nodeID", slice.nodeID},
        {"path", slice.path},
        {"displayName", slice.displayName},
        {"sizeBytes", slice.sizeBytes},
        {"isDirectory", slice.isDirectory},
        {"selectable", slice.selectable},
        {"isAggregate", slice.isAggregate},
        {"depth", slice.depth},
        {"startAngle", slice.startAngle},
        {"sweepAngle", slice.sweepAngle},
        {"innerRadiusFraction", slice.innerRadiusFraction},
        {"outerRadiusFraction", slice.outerRadiusFraction},
        {"fractionOfParent", slice.fractionOfParent},
    };
}

void from_json(const nlohmann::json& json, SunburstSlice& slice) {
    SunburstSlice decoded;
    decoded.nodeID = requireUUID(json, "nodeID");
    decoded.path = requireMember<std::string>(json, "path");
    decoded.displayName = requireMember<std::string>(json, "displayName");
    decoded.sizeBytes = requireMember<std::int64_t>(json, "sizeBytes");
    decoded.isDirectory = requireMember<bool>(json, "isDirectory");
    decoded.selectable = requireMember<bool>(json, "selectable");
    decoded.isAggregate = requireMember<bool>(json, "isAggregate");
    decoded.depth = requireMember<int>(json, "depth");
    decoded.startAngle = requireMember<double>(json, "startAngle");
    decoded.sweepAngle = requireMember<double>(json, "sweepAngle");
    decoded.innerRadiusFraction = requireMember<double>(json, "innerRadiusFraction");
    decoded.outerRadiusFraction = requireMember<double>(json, "outerRadiusFraction");
    decoded.fractionOfParent = requireMember<double>(json, "fractionOfParent");
    slice = std::move(decoded);
}

} // namespace corvane
