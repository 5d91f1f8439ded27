#pragma once

// The tools page: stats, search, recently launched tools, module shortcuts, the Screen Cleaning
// card's place and the tool library, from the catalogue, the edition, the search text, the usage
// records, the last report and whether a scan runs. Findings are counted per module in one pass
// over the report; a tool card shows its parent module's count.
//
// A usage record is kept only when its id is one of the catalogue's tool ids, the catalogue holds
// that tool and the edition exposes it. The library's count text and empty state read the query
// trimmed of white space; the search bar's clear button shows for any non-empty query.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "CorvaneCore/Foundation/DistributionPolicy.hpp"
#include "CorvaneCore/Foundation/ScanRecords.hpp"
#include "CorvaneCore/Maintenance/ToolCatalog.hpp"

namespace corvane::app {

struct ToolsInput {
    CorvaneDistributionPolicy policy;
    std::string query;
    const std::vector<ToolUsageRecord>* frequentTools = nullptr;
    const ScanReport* report = nullptr;
    bool isScanning = false;
    // Whose tool catalogue is listed (the freedesktop one names this desktop's tools).
    HomeLayoutKind layout = HomeLayoutKind::macOS;
};

struct ToolsStat {
    std::string label;
    std::string value;
    std::string detail;
    std::string symbol;
    std::string accent;  // palette token
    bool operator==(const ToolsStat&) const = default;
};

struct ToolsToolCard {
    std::string toolID;  // raw value
    std::string displayName;
    std::string module;  // raw value of the parent module
    std::int64_t findingCount = 0;
    std::string accessibilityLabel;
    std::string accessibilityValue;
    std::string accessibilityHint;
    bool operator==(const ToolsToolCard&) const = default;
};

struct ToolsShortcut {
    std::string module;
    std::string title;
    std::int64_t toolCount = 0;
    std::int64_t findingCount = 0;
    std::string accessibilityLabel;
    std::string accessibilityValue;
    std::string accessibilityHint;
    bool operator==(const ToolsShortcut&) const = default;
};

struct ToolsGroup {
    std::string module;
    std::string title;
    std::string countText;
    std::vector<ToolsToolCard> tools;
    bool operator==(const ToolsGroup&) const = default;
};

struct ToolsPresentation {
    std::string summary;
    bool runEnabled = true;
    std::vector<ToolsStat> stats;
    std::string query;
    bool showsClearButton = false;
    std::vector<ToolsToolCard> frequent;
    std::vector<ToolsShortcut> shortcuts;
    bool showsScreenCleaning = true;
    std::string libraryCountText;
    std::vector<ToolsGroup> groups;
    bool showsEmptyState = false;
    std::string emptyTitle;
    bool showsClearSearch = false;
};

class ToolsPresenter {
public:
    static const std::vector<std::pair<std::string, std::string>>& fixedTexts();
    static ToolsPresentation present(const ToolsInput& input);
};

} // namespace corvane::app
