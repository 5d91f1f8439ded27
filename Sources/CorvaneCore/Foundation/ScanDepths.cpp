/*
 * Maps the two scan depth enumerations to raw names, screen titles and, for the one-pass scan, a
 * limit on folder levels. The limit is computed from a depth's position in its name table, and a
 * caller's own request is then cut to that limit.
 */
#include "CorvaneCore/Foundation/ScanDepths.hpp"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>

#include "CorvaneCore/Foundation/AsciiText.hpp"

namespace corvane {

std::string_view toString(VellScanDepth depth) { return kVellScanDepthNames.name(depth); }

std::optional<VellScanDepth> parseVellScanDepth(std::string_view rawValue) {
    return kVellScanDepthNames.parse(rawValue);
}

std::optional<VellScanDepth> parseVellScanDepthLeniently(std::string_view text) {
    const std::string lowered = asciiLowercased(text);
    // This alias is not in the name table, so it is tested first, after lower-casing: "STANDARD"
    // gives balanced.
    if (lowered == "standard") return VellScanDepth::balanced;
    return parseVellScanDepth(lowered);
}

const std::array<VellScanDepth, 3>& allVellScanDepths() {
    static constexpr auto cases = kVellScanDepthNames.allCases();
    return cases;
}

std::string_view title(VellScanDepth depth) {
    switch (depth) {
    case VellScanDepth::quick: return "Quick";
    case VellScanDepth::balanced: return "Balanced";
    case VellScanDepth::deep: return "Deep";
    }
    // Reached only by a value outside the named cases, such as one made by a cast.
    return {};
}

std::string_view runButtonTitle(VellScanDepth depth) {
    switch (depth) {
    case VellScanDepth::quick: return "Run Quick Scan";
    case VellScanDepth::balanced: return "Run Balanced Scan";
    case VellScanDepth::deep: return "Run Deep Scan";
    }
    return {};
}

int maximumSharedTraversalDepth(VellScanDepth depth) {
    const auto& cases = allVellScanDepths();
    // The table's order sets the limits, so reordering its rows changes them: deep is at position
    // 2, which gives 4 * (2 + 1) = 12.
    const auto position = std::find(cases.begin(), cases.end(), depth) - cases.begin();
    return 4 * static_cast<int>(position + 1);
}

int boundedTraversalDepth(VellScanDepth depth, long long requested) {
    if (requested < 0) return 0;
    // The smaller value is picked as long long before narrowing, so a huge request cannot wrap:
    // 5000000000 at quick gives 4, while 6 at balanced stays 6.
    return static_cast<int>(std::min<long long>(requested, maximumSharedTraversalDepth(depth)));
}

std::string_view toString(MalwareScanDepth depth) { return kMalwareScanDepthNames.name(depth); }

std::optional<MalwareScanDepth> parseMalwareScanDepth(std::string_view rawValue) {
    return kMalwareScanDepthNames.parse(rawValue);
}

const std::array<MalwareScanDepth, 3>& allMalwareScanDepths() {
    static constexpr auto cases = kMalwareScanDepthNames.allCases();
    return cases;
}

std::string_view title(MalwareScanDepth depth) {
    switch (depth) {
    case MalwareScanDepth::quick: return "Quick";
    case MalwareScanDepth::standard: return "Standard";
    case MalwareScanDepth::deep: return "Deep";
    }
    return {};
}

} // namespace corvane
