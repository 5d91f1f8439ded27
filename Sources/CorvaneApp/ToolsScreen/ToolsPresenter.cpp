/*
 * Computes the whole tools page as plain values from one ToolsInput. present tallies the findings
 * per module, then takes two lists from the catalogue: the tools the edition exposes, and those
 * among the search results. The first feeds the shortcut and stat counts, which therefore stay put
 * while the user types; the second feeds the library groups, the count text and the empty state.
 */
#include "CorvaneApp/ToolsScreen/ToolsPresenter.hpp"

#include <array>

#include "CorvaneApp/ReviewViews/ReviewPresentation.hpp"
#include "CorvaneCore/Foundation/TextTrimming.hpp"

namespace corvane::app {

namespace {

// How much of the query the empty state repeats.
constexpr std::size_t toolsQueryShownCharacters = 40;

// Findings per module, in one pass over the report.
using ToolsFindingCounts = std::array<std::int64_t, 64>;

// The module's enum value is the array index. A value of 64 or more reads as 0 instead of running
// past the array, matching the guard in present's counting loop.
std::int64_t toolsCount(const ToolsFindingCounts& counts, CorvaneModule module) {
    const auto index = static_cast<std::size_t>(module);
    return index < counts.size() ? counts[index] : 0;
}

// toolID must stay the raw value that parseCorvaneToolID reads, because
// ToolsScreenModel::launchTool gets it back as a string and parses it.
ToolsToolCard toolsCard(const CorvaneTool& tool, const ToolsFindingCounts& counts, const CorvaneDistributionPolicy& policy) {
    ToolsToolCard card;
    card.toolID = std::string(toString(tool.id));
    card.displayName = tool.displayName;
    card.module = std::string(toString(tool.parentModule));
    card.findingCount = toolsCount(counts, tool.parentModule);
    card.accessibilityLabel = "Open " + tool.displayName;
    card.accessibilityValue = std::string(title(tool.parentModule, policy));
    card.accessibilityHint = tool.purpose;
    return card;
}

} // namespace

// The table is built on the first call and lives until the program ends, so callers may hold on to
// the reference.
const std::vector<std::pair<std::string, std::string>>& ToolsPresenter::fixedTexts() {
    static const std::vector<std::pair<std::string, std::string>> texts{
        {"eyebrow", "Workspace"},
        {"title", "Tools"},
        {"settings", "Settings"},
        {"settingsAccessibilityLabel", "Open Settings"},
        {"settingsHint", "Opens Corvane settings and preferences."},
        {"run", "Run VellScan"},
        {"runAccessibilityLabel", "Run VellScan"},
        {"runHint", "Starts the configured VellScan from the Tools screen."},
        {"searchPlaceholder", "Search tools, modules, risks, or file types"},
        {"searchAccessibilityLabel", "Search tools"},
        {"searchHint", "Filters tools by name, module, risk, or file type."},
        {"clearSearchAccessibilityLabel", "Clear tool search"},
        {"clearSearchHint", "Clears the current Tools search filter."},
        {"frequentEyebrow", "Frequent"},
        {"frequentTitle", "Recently launched"},
        {"shortcutsEyebrow", "Shortcuts"},
        {"shortcutsTitle", "By module"},
        {"libraryEyebrow", "Library"},
        {"libraryTitle", "All tools"},
        {"emptyDetail", "Try another module or clear the search."},
        {"clearSearch", "Clear search"},
    };
    return texts;
}

ToolsPresentation ToolsPresenter::present(const ToolsInput& input) {
    const auto& catalog = ToolCatalog::shared(input.layout);
    const auto& policy = input.policy;
    // The braces zero all 64 counters; without them the increments would start from indeterminate
    // values.
    ToolsFindingCounts counts{};
    std::int64_t results = 0;
    if (input.report) {
        for (const auto& candidate : input.report->candidates) {
            const auto index = static_cast<std::size_t>(candidate.module);
            if (index < counts.size()) ++counts[index];
            // Counted outside the bounds check, so a finding whose module has no counter still
            // adds to the Results stat. That total can exceed the sum of the shortcuts' counts,
            // which cover exposed modules alone.
            ++results;
        }
    }

    std::vector<CorvaneTool> visible;
    for (const auto& tool : catalog.tools()) {
        if (exposesTool(policy, tool.id)) visible.push_back(tool);
    }
    std::vector<CorvaneTool> matching;
    // Search results pass the same edition check as the visible list, so the library cannot offer
    // a tool that the Tools stat leaves out.
    for (auto& tool : catalog.search(input.query, policy)) {
        if (exposesTool(policy, tool.id)) matching.push_back(std::move(tool));
    }

    ToolsPresentation p;
    p.summary = policy.isAppStoreFreeEdition() ? "Read-only health workflows available in this edition."
                                               : "Direct-launch workflows for every care surface.";
    p.runEnabled = !input.isScanning;
    p.query = input.query;
    p.showsClearButton = !input.query.empty();

    // Null means no usage records, giving an empty list. Cards keep the order of the records, and
    // nothing here merges duplicates: two records of one tool give two cards.
    if (input.frequentTools) {
        for (const auto& record : *input.frequentTools) {
            const auto id = parseCorvaneToolID(record.toolID);
            if (!id) continue;
            const auto tool = catalog.tool(*id);
            if (!tool || !exposesTool(policy, *id)) continue;
            p.frequent.push_back(toolsCard(*tool, counts, policy));
        }
    }

    const auto modules = policy.exposedCareModules();
    // One pass builds both the shortcut and the library group of a module, so both lists follow
    // the policy's module order. A matching tool whose parent module is not in this list lands in
    // no group.
    for (const auto module : modules) {
        ToolsShortcut shortcut;
        shortcut.module = std::string(toString(module));
        shortcut.title = std::string(title(module, policy));
        for (const auto& tool : visible) {
            if (tool.parentModule == module) ++shortcut.toolCount;
        }
        shortcut.findingCount = toolsCount(counts, module);
        shortcut.accessibilityLabel = "Open " + shortcut.title + " tools";
        shortcut.accessibilityValue =
            std::to_string(shortcut.toolCount) + " tools, " + std::to_string(shortcut.findingCount) + " results";
        shortcut.accessibilityHint = "Opens the " + shortcut.title + " care surface and clears the tool search.";
        p.shortcuts.push_back(std::move(shortcut));

        ToolsGroup group;
        // The shortcut was moved into the list above, so its strings are read from there and no
        // longer from the local variable.
        group.module = p.shortcuts.back().module;
        group.title = p.shortcuts.back().title;
        for (const auto& tool : matching) {
            if (tool.parentModule == module) group.tools.push_back(toolsCard(tool, counts, policy));
        }
        // Runs after the shortcut was added: a module without matches keeps its shortcut and loses
        // just its library group.
        if (group.tools.empty()) continue;
        group.countText = std::to_string(group.tools.size());
        p.groups.push_back(std::move(group));
    }
    p.showsScreenCleaning = !policy.isAppStoreFreeEdition();

    // A query of three spaces trims to nothing, so the library reads as unsearched ("12 tools" for
    // 12 results) and offers no "Clear search", while the search bar's clear button, set from the
    // raw query, still shows.
    const std::string trimmed = trimmedWhitespaceAndNewlines(input.query);
    const auto shown = static_cast<std::int64_t>(matching.size());
    p.libraryCountText = trimmed.empty() ? std::to_string(shown) + " tools" : reviewCountNoun(shown, "match", "matches");
    p.showsEmptyState = matching.empty();
    // The sentence repeats the query shortened: a long paste would make it hundreds of lines tall.
    p.emptyTitle = trimmed.empty() ? "No matching tools"
                                   : "No tools match \u201c" + shortenedOneLine(trimmed, toolsQueryShownCharacters) + "\u201d";
    // With a blank query an empty library has no search to clear, so the button stays hidden.
    p.showsClearSearch = matching.empty() && !trimmed.empty();

    // Filled last because the Frequent value counts the cards that were kept, not the records:
    // five records with two dropped show 3.
    p.stats = {
        {"Tools", std::to_string(visible.size()), "Focused workflows", "wrench.and.screwdriver", "sky"},
        {"Results", std::to_string(results), "Available to review", "tray.full", "brand"},
        {"Frequent", std::to_string(p.frequent.size()), "Recently launched", "clock.arrow.circlepath", "violet"},
        {"Modules", std::to_string(modules.size()), "Care surfaces", "square.grid.2x2", "amber"},
    };
    return p;
}

} // namespace corvane::app
