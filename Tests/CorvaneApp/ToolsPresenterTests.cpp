// The tools page's presenter: search and its empty state, usage records that no longer resolve,
// per-module finding counts and the store edition's reduced page.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CorvaneApp/ToolsScreen/ToolsPresenter.hpp"

namespace corvane::app {
namespace {

// Runs the presenter on a freshly built input, so a test names only what differs from the
// defaults: direct channel, no usage records, no report, no scan. The records and the report
// travel as pointers, null meaning none, so the caller's objects must stay alive during the call.
ToolsPresentation toolsPresent(const std::string& query, const std::string& channel = "direct",
                               const std::vector<ToolUsageRecord>* frequent = nullptr, const ScanReport* report = nullptr,
                               bool scanning = false) {
    ToolsInput input;
    input.policy = CorvaneDistributionPolicy(channel);
    input.query = query;
    input.frequentTools = frequent;
    input.report = report;
    input.isScanning = scanning;
    return ToolsPresenter::present(input);
}

// Finds a figure by its label, so the tests do not depend on the order of the stats. A missing
// label gives "?", which matches none of the expected numbers and fails the comparison instead of
// passing as "0".
std::string toolsStat(const ToolsPresentation& p, const std::string& label) {
    for (const auto& stat : p.stats) {
        if (stat.label == label) return stat.value;
    }
    return "?";
}

TEST(ToolsPresenterSearch, QueriesCountTextAndEmptyState) {
    struct Case {
        const char* query;
        const char* countText;
        bool empty;
        // Compared only in rows where `empty` is true; the "" in the other rows asserts nothing.
        const char* emptyTitle;
        bool clearButton;
    };
    const std::vector<Case> cases{
        {"", "21 tools", false, "", false},
        {"   ", "21 tools", false, "", true},
        {"zzz", "0 matches", true, "No tools match \u201czzz\u201d", true},
        {"  zzz  ", "0 matches", true, "No tools match \u201czzz\u201d", true},
        {"duplicate", "1 match", false, "", true},
        {"cache", "2 matches", false, "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("query '") + c.query + "'");
        const auto p = toolsPresent(c.query);
        EXPECT_EQ(p.libraryCountText, c.countText);
        EXPECT_EQ(p.showsEmptyState, c.empty);
        if (c.empty) {
            EXPECT_EQ(p.emptyTitle, c.emptyTitle);
        }
        // The two clear controls follow different rules. This one comes with the empty state,
        // while the button in the field needs only some typed character: three blanks search for
        // nothing and keep all 21 tools, yet the button shows.
        EXPECT_EQ(p.showsClearSearch, c.empty);
        EXPECT_EQ(p.showsClearButton, c.clearButton);
        EXPECT_EQ(toolsStat(p, "Tools"), "21") << "the search never changes the catalogue count";
    }
    EXPECT_TRUE(toolsPresent("zzz").groups.empty());
    // A long paste is repeated shortened, on one line.
    std::string pasted;
    // Each line ends in a newline, so the title below also proves that line breaks become blanks.
    for (int line = 0; line < 250; ++line) pasted += "no such tool anywhere here " + std::to_string(line) + "\n";
    const auto long_ = toolsPresent(pasted);
    EXPECT_EQ(long_.libraryCountText, "0 matches");
    // The quoted part is cut after 40 characters: the first line's 28, a blank for its newline,
    // then 11 of the second line, followed by the ellipsis.
    EXPECT_EQ(long_.emptyTitle, "No tools match \u201cno such tool anywhere here 0 no such too\u2026\u201d");
}

TEST(ToolsPresenterFrequent, SkipsUnknownAndHiddenRecords) {
    const std::vector<ToolUsageRecord> records{
        {"duplicate-finder", "Old name", 5, {}},
        {"no-such-tool", "Gone", 4, {}},
        {"malware-finder", "Malware", 3, {}},
    };
    // Three records go in and two cards come out, because "no-such-tool" is not in the catalogue.
    // The Frequent figure counts the cards, not the records.
    auto direct = toolsPresent("", "direct", &records);
    // Must stop the test on a wrong size, since the next lines index the list.
    ASSERT_EQ(direct.frequent.size(), 2u);
    EXPECT_EQ(direct.frequent[0].toolID, "duplicate-finder");
    EXPECT_NE(direct.frequent[0].displayName, "Old name") << "the catalogue's name, not the record's";
    EXPECT_EQ(toolsStat(direct, "Frequent"), "2");

    auto store = toolsPresent("", "mac-app-store-free", &records);
    EXPECT_TRUE(store.frequent.empty()) << "neither tool is exposed in the store edition";
    EXPECT_EQ(toolsStat(store, "Frequent"), "0");
}

TEST(ToolsPresenterFindings, CountsPerModuleInOnePassOverTheReport) {
    ScanReport report;
    for (int k = 0; k < 3; ++k) {
        ScanCandidate candidate;
        // Two candidates for files and one for clean, so the two counts cannot be mistaken for
        // each other.
        candidate.module = k < 2 ? CorvaneModule::files : CorvaneModule::clean;
        report.candidates.push_back(candidate);
    }
    const auto p = toolsPresent("", "direct", nullptr, &report, true);
    EXPECT_EQ(toolsStat(p, "Results"), "3");
    EXPECT_FALSE(p.runEnabled) << "only Run VellScan waits for the scan";
    for (const auto& shortcut : p.shortcuts) {
        // Modules without a candidate must show 0, not be left out.
        const std::int64_t expected = shortcut.module == "files" ? 2 : shortcut.module == "clean" ? 1 : 0;
        EXPECT_EQ(shortcut.findingCount, expected) << shortcut.module;
        EXPECT_EQ(shortcut.accessibilityValue,
                  std::to_string(shortcut.toolCount) + " tools, " + std::to_string(expected) + " results");
    }
    for (const auto& group : p.groups) {
        // A tool carries the count of its whole module, not a share of it: each files tool shows
        // 2.
        for (const auto& tool : group.tools) EXPECT_EQ(tool.findingCount, group.module == "files" ? 2 : group.module == "clean" ? 1 : 0);
    }
    // With no report the figure is still present and reads "0".
    EXPECT_EQ(toolsStat(toolsPresent(""), "Results"), "0");
}

TEST(ToolsPresenterEdition, TheStoreEditionShowsTwoModulesAndNoCard) {
    const auto store = toolsPresent("", "mac-app-store-free");
    EXPECT_EQ(store.summary, "Read-only health workflows available in this edition.");
    EXPECT_EQ(toolsStat(store, "Modules"), "2");
    // Guards the indexing below, which also fixes the order of the two modules.
    ASSERT_EQ(store.shortcuts.size(), 2u);
    EXPECT_EQ(store.shortcuts[0].module, "siliconHealth");
    EXPECT_EQ(store.shortcuts[1].module, "monitor");
    EXPECT_FALSE(store.showsScreenCleaning);
    for (const auto& group : store.groups) {
        for (const auto& tool : group.tools) EXPECT_NE(tool.toolID, "malware-finder");
    }

    const auto direct = toolsPresent("");
    EXPECT_EQ(direct.summary, "Direct-launch workflows for every care surface.");
    EXPECT_TRUE(direct.showsScreenCleaning);
    EXPECT_EQ(toolsStat(direct, "Modules"), "11");
    // The counterpart of the scanning case above: with no scan under way the button is enabled.
    EXPECT_TRUE(direct.runEnabled);
}

} // namespace
} // namespace corvane::app
