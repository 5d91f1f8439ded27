#pragma once

// How far a scan reaches: the one-pass scan's depth (VellScanDepth, stored as the settings'
// `vellScanDepth`) and the malware walk's depth (MalwareScanDepth, the settings'
// `malwareScanDepth`, the protection state's last depth and the "scanDepth" metadata of malware
// findings). Raw values are the case names; functions follow CorvaneModule.hpp's naming.
// The explanatory texts of the one-pass depths belong to the one-pass scan, not here.

#include <array>
#include <optional>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "CorvaneCore/Foundation/EnumTable.hpp"

namespace corvane {

enum class VellScanDepth { quick, balanced, deep };

inline constexpr EnumTable<VellScanDepth, 3> kVellScanDepthNames{{{
    {VellScanDepth::quick, "quick"},
    {VellScanDepth::balanced, "balanced"},
    {VellScanDepth::deep, "deep"},
}}};

std::string_view toString(VellScanDepth depth);
// Exactly "quick", "balanced" or "deep".
std::optional<VellScanDepth> parseVellScanDepth(std::string_view rawValue);
// Lenient form for people's text: lower-cased (not trimmed); "standard" also means balanced.
std::optional<VellScanDepth> parseVellScanDepthLeniently(std::string_view text);
const std::array<VellScanDepth, 3>& allVellScanDepths();
std::string_view title(VellScanDepth depth);            // "Quick", "Balanced", "Deep"
std::string_view runButtonTitle(VellScanDepth depth);   // "Run Quick Scan", ...
// 4, 8 and 12 folder levels.
int maximumSharedTraversalDepth(VellScanDepth depth);
// 0 for a negative request, otherwise the smaller of the request and the depth's maximum.
int boundedTraversalDepth(VellScanDepth depth, long long requested);

CORVANE_JSON_ENUM(VellScanDepth, kVellScanDepthNames)

enum class MalwareScanDepth { quick, standard, deep };

inline constexpr EnumTable<MalwareScanDepth, 3> kMalwareScanDepthNames{{{
    {MalwareScanDepth::quick, "quick"},
    {MalwareScanDepth::standard, "standard"},
    {MalwareScanDepth::deep, "deep"},
}}};

std::string_view toString(MalwareScanDepth depth);
std::optional<MalwareScanDepth> parseMalwareScanDepth(std::string_view rawValue);
const std::array<MalwareScanDepth, 3>& allMalwareScanDepths();
std::string_view title(MalwareScanDepth depth);  // "Quick", "Standard", "Deep"

CORVANE_JSON_ENUM(MalwareScanDepth, kMalwareScanDepthNames)

} // namespace corvane
