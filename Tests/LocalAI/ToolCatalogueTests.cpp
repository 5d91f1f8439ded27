#include <map>
#include <set>
#include <tuple>

#include <gtest/gtest.h>

#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"
#include "CorvaneCore/LocalAI/LocalAIToolCatalogue.hpp"

namespace corvane {
namespace {

namespace fs = std::filesystem;
using LocalAIInventory::developerToolInventoryItems;

const fs::path kToolCatalogueHome = "/home/Zoë Müller";

std::string underHome(const LocalAIInventoryItem& item) {
    return FileSystemUtilities::pathRelativeToHome(item.url, kToolCatalogueHome);
}

TEST(ToolCatalogue, NinetySixRowsInFiveProfilesThatNeverSelectThemselves) {
    const auto items = developerToolInventoryItems(kToolCatalogueHome);
    ASSERT_EQ(items.size(), 96u);
    EXPECT_EQ(items, developerToolInventoryItems(kToolCatalogueHome)) << "the rows depend on the home folder alone";

    using Profile = std::tuple<CandidateKind, SafetyClassification, std::string, std::string, std::string>;
    std::map<Profile, int> profiles;
    const std::set<std::string> nineKeys = {"artifactCategory", "toolType",        "cacheRole",       "privacyRisk",
                                            "cleanupRisk",      "requiresWipeConfirmation", "safePurgePolicy",
                                            "selectionPolicy",  "wipePrompt"};
    for (const auto& item : items) {
        std::set<std::string> keys;
        for (const auto& [key, value] : item.metadata) keys.insert(key);
        EXPECT_EQ(keys, nineKeys) << item.family;
        EXPECT_EQ(item.behavior, RemovalBehavior::moveToTrash);
        EXPECT_NE(item.safety, SafetyClassification::safeDefault);
        EXPECT_EQ(item.metadata.at("artifactCategory"), "cli-editor-cache");
        EXPECT_EQ(item.metadata.at("requiresWipeConfirmation"), "true");
        EXPECT_EQ(item.metadata.at("safePurgePolicy"), "ask-user-close-tool-first");
        EXPECT_TRUE(item.reason.ends_with(".") && item.metadata.at("wipePrompt").ends_with(".")) << item.reason;
        ++profiles[{item.kind, item.safety, item.metadata.at("privacyRisk"), item.metadata.at("cleanupRisk"),
                    item.metadata.at("selectionPolicy")}];
    }
    using K = CandidateKind;
    using S = SafetyClassification;
    const std::map<Profile, int> expected = {
        {{K::aiCache, S::safeWithAppClosed, "medium", "regeneration-cost", "selectable-after-apps-close"}, 51},
        {{K::aiCache, S::safeWithAppClosed, "low", "redownload-or-rebuild", "selectable-after-apps-close"}, 12},
        {{K::aiCache, S::reviewRecommended, "medium", "regeneration-cost", "manual-review"}, 4},
        {{K::aiPromptHistory, S::highRisk, "high", "prompt-history-loss", "manual-review"}, 22},
        {{K::aiPromptHistory, S::highRisk, "high", "workspace-state-or-extension-history-loss", "manual-review"}, 7},
    };
    EXPECT_EQ(profiles, expected);
}

TEST(ToolCatalogue, RowsKeepTheirPlacesNamesAndComposedTexts) {
    const auto items = developerToolInventoryItems(kToolCatalogueHome);
    ASSERT_EQ(items.size(), 96u);
    const struct {
        std::size_t row; // counted from 1
        std::string location, provider, family, reason, wipePrompt;
    } cases[] = {
        {1, "~/Library/Application Support/Cursor/Cache", "Cursor", "Editor cache",
         "Cursor stores Electron runtime cache that can grow large during AI-assisted coding and will be rebuilt by the editor.",
         "Close Cursor, review project/workspace impact, then move this cache to Trash."},
        {13, "~/Library/Application Support/Code - Insiders/Code Cache", "VS Code Insiders", "Code cache",
         "VS Code Insiders JavaScript code cache is safe to review and remove when the editor is closed.",
         "Close VS Code Insiders, review project/workspace impact, then move this cache to Trash."},
        {30, "~/Library/Application Support/Antigravity/User/workspaceStorage", "Google Antigravity", "Workspace storage",
         "Google Antigravity workspace storage can contain extension state, AI chat context, file references, and "
         "per-project metadata.",
         "Ask before wiping Google Antigravity workspace storage; this can reset extension state and remove local AI "
         "chat/workspace context."},
        {34, "~/Library/Caches/uv", "uv", "macOS cache", "uv may keep macOS cache data for Python tool installs and upgrades.",
         "Ask before wiping uv macos cache; close active installs and expect packages to download again."},
        {41, "~/.cache/yarn", "Yarn", "XDG package cache", "Yarn XDG cache stores package artifacts that can be fetched again.",
         "Ask before wiping Yarn xdg package cache; close active installs and expect packages to download again."},
        {63, "~/.factory/cache", "Droid", "Factory cache", "Factory Droid runtime cache can be regenerated after the CLI restarts.",
         "Ask before wiping Factory Droid cache; close active Factory Droid sessions first."},
        {64, "~/.factory/plugins/cache", "Droid", "Plugin cache",
         "Factory Droid plugin cache can grow with agent tools and can be restored by the CLI.",
         "Ask before wiping Factory Droid plugin cache; close active Factory Droid sessions first."},
        {65, "~/.factory/tools", "Droid", "Tool cache",
         "Factory Droid downloaded helper tools can be large and may need to be reinstalled after deletion.",
         "Ask before wiping Droid tool cache; close active sessions and expect helper tools to download again."},
        {66, "~/.factory/sessions", "Droid", "Session history",
         "Factory Droid sessions can contain prompts, local project context, and agent actions.",
         "Ask before wiping Droid session history; export anything needed and treat it as private prompt data."},
        {67, "~/.factory/specs", "Droid", "Spec history",
         "Factory Droid generated specs can preserve project plans, requirements, prompts, and business context.",
         "Ask before wiping Droid spec history; this can remove generated planning documents and private project context."},
        {68, "~/.factory/logs", "Droid", "Agent logs",
         "Factory Droid logs can include prompts, tool output, local paths, and source excerpts.",
         "Ask before wiping Droid logs; logs may contain private prompts and debugging context."},
        {78, "~/.gemini/antigravity-cli/history.jsonl", "Google Antigravity", "CLI history",
         "Google Antigravity CLI history can contain prompts, commands, and file references.",
         "Ask before wiping Google Antigravity CLI history; review it as private prompt data first."},
        {96, "~/Library/Application Support/Zed/cache", "Zed", "Assistant cache",
         "Zed assistant cache and local indexes can be regenerated after restart.",
         "Ask before wiping Zed assistant cache; close Zed first."},
    };
    for (const auto& test : cases) {
        const auto& item = items[test.row - 1];
        EXPECT_EQ(underHome(item), test.location) << test.row;
        EXPECT_EQ(item.provider, test.provider) << test.row;
        EXPECT_EQ(item.family, test.family) << test.row;
        EXPECT_EQ(item.reason, test.reason) << test.row;
        EXPECT_EQ(item.metadata.at("wipePrompt"), test.wipePrompt) << test.row;
    }
    // Names with blanks stay single components.
    EXPECT_EQ(*std::next(items[12].url.begin(), 4), "Application Support");
    EXPECT_EQ(items[12].url.parent_path().filename(), "Code - Insiders");
}

TEST(ToolCatalogue, NoLocationLiesOnOrInsideAnother) {
    const auto items = developerToolInventoryItems(kToolCatalogueHome);
    for (std::size_t i = 0; i < items.size(); ++i) {
        for (std::size_t j = 0; j < items.size(); ++j) {
            if (i == j) continue;
            EXPECT_FALSE(FileSystemUtilities::isContained(items[i].url, items[j].url))
                << underHome(items[i]) << " lies in " << underHome(items[j]);
        }
    }
}

} // namespace
} // namespace corvane
