#pragma once

// The radial view of a size tree: the folder shown is a disc in the centre, its children the
// first ring around it, their children the second, up to `maximumRings`. Each child gets a share
// of its parent's sweep proportional to its size; which children show, and the "Other" node for
// the rest, come from StorageMapChildAggregation, per folder. The last slice of each folder ends
// exactly where its parent's sweep ends, so rounding never leaves a gap. A pure computation.
//
// SunburstSlice JSON: the field names below, in order, all required.

#include <cstdint>
#include <numbers>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "CorvaneCore/StorageMap/StorageNode.hpp"

namespace corvane {

struct SunburstSlice {
    std::string nodeID;
    std::string path;
    std::string displayName;
    std::int64_t sizeBytes = 0;
    bool isDirectory = false;
    bool selectable = false; // never for an "Other" slice
    bool isAggregate = false;
    int depth = 0;            // 0 for the centre, k for the k-th ring
    double startAngle = 0;    // radians
    double sweepAngle = 0;    // radians, positive
    double innerRadiusFraction = 0;
    double outerRadiusFraction = 0;
    double fractionOfParent = 0; // in [0, 1]; 1 for the centre

    bool operator==(const SunburstSlice&) const = default;
};

void to_json(nlohmann::json& json, const SunburstSlice& slice);
void from_json(const nlohmann::json& json, SunburstSlice& slice);

class SunburstLayout {
public:
    static constexpr std::string_view layoutKind = "corvane-sunburst";
    static constexpr double defaultStartAngle = -std::numbers::pi / 2; // a quarter turn before 0
    static constexpr double fullTurn = 2 * std::numbers::pi;

    struct Options {
        int maximumRings = 2;              // below 1 becomes 1
        double centerRadiusFraction = 0.24; // clamped to [0.05, 0.8]; not a number becomes 0.05
        double minimumSliceFraction = 0.012;
        int maximumSlicesPerRing = 48;

        Options() = default;
        Options(int maximumRings, double centerRadiusFraction, double minimumSliceFraction, int maximumSlicesPerRing);

        bool operator==(const Options&) const = default;
    };

    SunburstLayout(); // the storage map's own options (the defaults above)
    explicit SunburstLayout(Options options) : options_(options) {}
    const Options& options() const { return options_; }

    // The centre, then each ring slice followed at once by its own subtree's slices; empty when
    // the sweep is not positive.
    std::vector<SunburstSlice> slices(const StorageNode& root, double startAngle = defaultStartAngle,
                                      double sweepAngle = fullTurn) const;

private:
    void expand(const StorageNode& node, int depth, double startAngle, double sweepAngle,
                std::vector<SunburstSlice>& slices) const;

    Options options_;
};

} // namespace corvane
