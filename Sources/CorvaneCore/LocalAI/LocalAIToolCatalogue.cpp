#include "CorvaneCore/LocalAI/LocalAIToolCatalogue.hpp"

#include <algorithm>
#include <string_view>

#include "CorvaneCore/Foundation/AsciiText.hpp"

namespace corvane::LocalAIInventory {
namespace {

namespace fs = std::filesystem;

// The five combinations of kind, safety and review keys the catalogue uses.
enum class ToolCatalogueProfile { regenerable, redownloadable, cautious, privateHistory, workspace };
using Profile = ToolCatalogueProfile;

struct ToolCatalogueRow {
    std::string_view provider;
    std::string_view family;
    std::string_view location; // below the home folder, "/" between names
    Profile profile;
    std::string_view toolType;
    std::string_view cacheRole;
    std::string_view reason;
    std::string_view wipePrompt; // empty for the redownloadable rows, whose prompt is composed
};

// Rows 31 to 96.
constexpr ToolCatalogueRow kToolCatalogueRows[] = {
    {"npm", "Package cache", ".npm", Profile::redownloadable, "developer-cli", "package-manager-cache",
     "npm-based AI CLIs and code tools leave package tarballs and metadata in the npm cache.",
     ""}, // 31
    {"nvm", "Download cache", ".nvm/.cache", Profile::redownloadable, "developer-cli", "runtime-download-cache",
     "nvm stores downloaded Node.js archives and installer metadata that can be fetched again.",
     ""}, // 32
    {"uv", "Package cache", ".cache/uv", Profile::redownloadable, "developer-cli", "package-manager-cache",
     "uv caches Python packages and wheels used by CLI tools such as Kimi and other Python-based assistants.",
     ""}, // 33
    {"uv", "macOS cache", "Library/Caches/uv", Profile::redownloadable, "developer-cli", "package-manager-cache",
     "uv may keep macOS cache data for Python tool installs and upgrades.",
     ""}, // 34
    {"pip", "Package cache", "Library/Caches/pip", Profile::redownloadable, "developer-cli", "package-manager-cache",
     "pip caches Python wheels and source distributions used by AI SDKs, CLIs, and local developer tooling.",
     ""}, // 35
    {"pip", "XDG package cache", ".cache/pip", Profile::redownloadable, "developer-cli", "package-manager-cache",
     "pip XDG cache stores Python package artifacts that can be downloaded again.",
     ""}, // 36
    {"pipx", "Package cache", ".cache/pipx", Profile::redownloadable, "developer-cli", "package-manager-cache",
     "pipx caches package data for isolated CLI tools and can rebuild it during future installs.",
     ""}, // 37
    {"pnpm", "Content-addressed store", "Library/pnpm/store", Profile::redownloadable, "developer-cli", "package-manager-cache",
     "pnpm keeps a shared content-addressed package store that can grow across agent and web-app projects.",
     ""}, // 38
    {"pnpm", "Legacy store", ".pnpm-store", Profile::redownloadable, "developer-cli", "package-manager-cache",
     "Older pnpm installs can keep a user-level package store that is safe to rebuild after review.",
     ""}, // 39
    {"Yarn", "Package cache", "Library/Caches/Yarn", Profile::redownloadable, "developer-cli", "package-manager-cache",
     "Yarn caches package archives used by JavaScript CLIs and editor extensions.",
     ""}, // 40
    {"Yarn", "XDG package cache", ".cache/yarn", Profile::redownloadable, "developer-cli", "package-manager-cache",
     "Yarn XDG cache stores package artifacts that can be fetched again.",
     ""}, // 41
    {"Bun", "Install cache", ".bun/install/cache", Profile::redownloadable, "developer-cli", "package-manager-cache",
     "Bun caches package installs used by JavaScript CLIs, agent tooling, and local development.",
     ""}, // 42
    {"Codex", "Plugin cache", ".codex/plugins/cache", Profile::regenerable, "ai-cli", "plugin-cache",
     "Codex plugin bundles and tool caches can occupy substantial space and can be restored by the Codex runtime.",
     "Ask before wiping Codex plugin cache; close Codex sessions so active tools are not removed mid-run."}, // 43
    {"Codex", "Runtime cache", ".codex/cache", Profile::regenerable, "ai-cli", "runtime-cache",
     "Codex runtime cache can be regenerated, but active sessions should be closed first.",
     "Ask before wiping Codex runtime cache; close active Codex sessions first."}, // 44
    {"Codex", "Session history", ".codex/sessions", Profile::privateHistory, "ai-cli", "prompt-history",
     "Codex session history may contain prompts, source excerpts, secrets, and customer data.",
     "Ask before wiping Codex session history; export anything needed and treat it as private data."}, // 45
    {"Claude Code", "Runtime cache", ".claude/cache", Profile::regenerable, "ai-cli", "runtime-cache",
     "Claude Code runtime cache can be rebuilt, but should not be removed while the CLI is active.",
     "Ask before wiping Claude Code cache; close running Claude Code terminals first."}, // 46
    {"Claude Code", "Project history", ".claude/projects", Profile::privateHistory, "ai-cli", "prompt-history",
     "Claude Code project state may contain prompts, project paths, generated plans, and local context.",
     "Ask before wiping Claude Code project history; this can remove local coding context and private prompts."}, // 47
    {"Claude", "Desktop cache", "Library/Application Support/Claude/Cache", Profile::regenerable, "ai-app", "runtime-cache",
     "Claude desktop cache is temporary app data and can be rebuilt after the app restarts.",
     "Ask before wiping Claude desktop cache; close Claude first."}, // 48
    {"Continue", "Assistant cache", ".continue/cache", Profile::regenerable, "code-editor", "assistant-cache",
     "Continue can cache local assistant data and indexes that grow during AI coding sessions.",
     "Ask before wiping Continue cache; close connected editors first."}, // 49
    {"Aider", "CLI cache", ".cache/aider", Profile::regenerable, "ai-cli", "runtime-cache",
     "Aider CLI cache can be regenerated, but active coding sessions should be closed first.",
     "Ask before wiping Aider cache; close active Aider sessions first."}, // 50
    {"Gemini CLI", "Runtime cache", ".gemini/cache", Profile::regenerable, "ai-cli", "runtime-cache",
     "Gemini CLI cache can be regenerated after the next run.",
     "Ask before wiping Gemini CLI cache; close active terminals first."}, // 51
    {"Gemini CLI", "Prompt history", ".gemini/history", Profile::privateHistory, "ai-cli", "prompt-history",
     "Gemini CLI history may include prompts, file excerpts, and private project context.",
     "Ask before wiping Gemini CLI history; export anything needed and treat it as private data."}, // 52
    {"OpenCode", "CLI cache", ".opencode/cache", Profile::regenerable, "ai-cli", "runtime-cache",
     "OpenCode CLI cache can be regenerated when the tool is run again.",
     "Ask before wiping OpenCode cache; close active sessions first."}, // 53
    {"OpenCode", "Prompt history", ".opencode/history", Profile::privateHistory, "ai-cli", "prompt-history",
     "OpenCode history can contain prompts and code context.",
     "Ask before wiping OpenCode history; review it as private prompt data first."}, // 54
    {"Qwen Code", "CLI cache", ".qwen/cache", Profile::regenerable, "ai-cli", "runtime-cache",
     "Qwen Code cache can be regenerated after the tool restarts.",
     "Ask before wiping Qwen Code cache; close active sessions first."}, // 55
    {"Qwen Code", "Shared cache", ".cache/qwen-code", Profile::regenerable, "ai-cli", "runtime-cache",
     "Qwen Code shared cache can be regenerated after the tool restarts.",
     "Ask before wiping Qwen Code shared cache; close active sessions first."}, // 56
    {"Cline", "Workspace history", ".cline/data/workspaces", Profile::privateHistory, "ai-cli", "workspace-state",
     "Cline workspace data can contain task history, file references, prompts, and local project context.",
     "Ask before wiping Cline workspace history; export anything needed and treat it as private coding context."}, // 57
    {"Cline", "Kanban workspace history", ".cline/kanban/workspaces", Profile::privateHistory, "ai-cli", "workspace-state",
     "Cline kanban workspaces can preserve generated task plans, prompts, and project state.",
     "Ask before wiping Cline kanban history; this can remove local task/project context."}, // 58
    {"Cline", "CLI cache", ".cache/cline", Profile::regenerable, "ai-cli", "runtime-cache",
     "Cline CLI cache can be regenerated after the tool restarts.",
     "Ask before wiping Cline cache; close active Cline sessions first."}, // 59
    {"Crush", "CLI cache", ".crush/cache", Profile::regenerable, "ai-cli", "runtime-cache",
     "Crush CLI cache can be regenerated after the tool restarts.",
     "Ask before wiping Crush cache; close active Crush sessions first."}, // 60
    {"Crush", "Session history", ".crush/sessions", Profile::privateHistory, "ai-cli", "prompt-history",
     "Crush session history may include prompts, generated plans, and source excerpts.",
     "Ask before wiping Crush session history; review it as private prompt data first."}, // 61
    {"Crush", "Shared cache", ".cache/crush", Profile::regenerable, "ai-cli", "runtime-cache",
     "Shared Crush cache can be regenerated after the tool restarts.",
     "Ask before wiping Crush shared cache; close active sessions first."}, // 62
    {"Droid", "Factory cache", ".factory/cache", Profile::regenerable, "ai-cli", "runtime-cache",
     "Factory Droid runtime cache can be regenerated after the CLI restarts.",
     "Ask before wiping Factory Droid cache; close active Factory Droid sessions first."}, // 63
    {"Droid", "Plugin cache", ".factory/plugins/cache", Profile::regenerable, "ai-cli", "plugin-cache",
     "Factory Droid plugin cache can grow with agent tools and can be restored by the CLI.",
     "Ask before wiping Factory Droid plugin cache; close active Factory Droid sessions first."}, // 64
    {"Droid", "Tool cache", ".factory/tools", Profile::cautious, "ai-cli", "tool-cache",
     "Factory Droid downloaded helper tools can be large and may need to be reinstalled after deletion.",
     "Ask before wiping Droid tool cache; close active sessions and expect helper tools to download again."}, // 65
    {"Droid", "Session history", ".factory/sessions", Profile::privateHistory, "ai-cli", "prompt-history",
     "Factory Droid sessions can contain prompts, local project context, and agent actions.",
     "Ask before wiping Droid session history; export anything needed and treat it as private prompt data."}, // 66
    {"Droid", "Spec history", ".factory/specs", Profile::privateHistory, "ai-cli", "generated-spec-history",
     "Factory Droid generated specs can preserve project plans, requirements, prompts, and business context.",
     "Ask before wiping Droid spec history; this can remove generated planning documents and private project context."}, // 67
    {"Droid", "Agent logs", ".factory/logs", Profile::privateHistory, "ai-cli", "diagnostic-history",
     "Factory Droid logs can include prompts, tool output, local paths, and source excerpts.",
     "Ask before wiping Droid logs; logs may contain private prompts and debugging context."}, // 68
    {"Kiro CLI", "Session history", ".kiro/sessions", Profile::privateHistory, "ai-cli", "prompt-history",
     "Kiro CLI sessions can contain prompts, project references, and local coding context.",
     "Ask before wiping Kiro CLI sessions; export anything needed and treat it as private prompt data."}, // 69
    {"Kiro CLI", "CLI cache", ".cache/kiro", Profile::regenerable, "ai-cli", "runtime-cache",
     "Kiro CLI cache can be regenerated after the tool restarts.",
     "Ask before wiping Kiro CLI cache; close active sessions first."}, // 70
    {"Kiro CLI", "Logs", ".kiro/logs", Profile::privateHistory, "ai-cli", "diagnostic-history",
     "Kiro CLI logs can include prompts, local file paths, and tool output.",
     "Ask before wiping Kiro CLI logs; review them as private debugging context first."}, // 71
    {"Kimi CLI", "CLI cache", ".kimi/cache", Profile::regenerable, "ai-cli", "runtime-cache",
     "Kimi CLI cache can be regenerated after the tool restarts.",
     "Ask before wiping Kimi CLI cache; close active sessions first."}, // 72
    {"Kimi CLI", "Prompt history", ".kimi/history", Profile::privateHistory, "ai-cli", "prompt-history",
     "Kimi CLI history may include prompts, file excerpts, and private project context.",
     "Ask before wiping Kimi CLI history; export anything needed and treat it as private prompt data."}, // 73
    {"Kimi CLI", "Shared cache", ".cache/kimi-cli", Profile::regenerable, "ai-cli", "runtime-cache",
     "Kimi CLI shared cache can be regenerated after the tool restarts.",
     "Ask before wiping Kimi CLI shared cache; close active sessions first."}, // 74
    {"Google Antigravity", "Extension store", ".antigravity/extensions", Profile::cautious, "code-editor", "extension-store",
     "Google Antigravity extension storage can be large. Extensions may be re-downloadable, but removing them can break editor workflows until reinstalled.",
     "Ask before wiping Google Antigravity extensions; review installed extensions and expect them to reinstall or disappear."}, // 75
    {"Google Antigravity", "CLI cache", ".gemini/antigravity-cli/cache", Profile::regenerable, "ai-cli", "runtime-cache",
     "Google Antigravity CLI cache can be regenerated after the tool restarts.",
     "Ask before wiping Google Antigravity CLI cache; close active Antigravity sessions first."}, // 76
    {"Google Antigravity", "CLI conversations", ".gemini/antigravity-cli/conversations", Profile::privateHistory, "ai-cli", "prompt-history",
     "Google Antigravity CLI conversations can contain prompts, code context, local paths, and generated outputs.",
     "Ask before wiping Google Antigravity CLI conversations; export anything needed and treat it as private prompt data."}, // 77
    {"Google Antigravity", "CLI history", ".gemini/antigravity-cli/history.jsonl", Profile::privateHistory, "ai-cli", "prompt-history",
     "Google Antigravity CLI history can contain prompts, commands, and file references.",
     "Ask before wiping Google Antigravity CLI history; review it as private prompt data first."}, // 78
    {"Google Antigravity", "CLI brain", ".gemini/antigravity-cli/brain", Profile::privateHistory, "ai-cli", "agent-memory",
     "Google Antigravity CLI brain data can preserve agent memory, task state, and private project context.",
     "Ask before wiping Google Antigravity CLI brain data; this can remove local agent memory."}, // 79
    {"Google Antigravity", "IDE conversations", ".gemini/antigravity-ide/conversations", Profile::privateHistory, "code-editor", "prompt-history",
     "Google Antigravity IDE conversations can contain prompts, code context, local paths, and generated outputs.",
     "Ask before wiping Google Antigravity IDE conversations; export anything needed and treat it as private prompt data."}, // 80
    {"Google Antigravity", "IDE brain", ".gemini/antigravity-ide/brain", Profile::privateHistory, "code-editor", "agent-memory",
     "Google Antigravity IDE brain data can preserve agent memory, task state, and private project context.",
     "Ask before wiping Google Antigravity IDE brain data; this can remove local agent memory."}, // 81
    {"Google Antigravity", "Workspace conversations", ".gemini/antigravity/conversations", Profile::privateHistory, "code-editor", "prompt-history",
     "Google Antigravity workspace conversations can contain prompts, code context, local paths, and generated outputs.",
     "Ask before wiping Google Antigravity workspace conversations; export anything needed and treat it as private prompt data."}, // 82
    {"Google Antigravity", "Workspace brain", ".gemini/antigravity/brain", Profile::privateHistory, "code-editor", "agent-memory",
     "Google Antigravity workspace brain data can preserve agent memory, task state, and private project context.",
     "Ask before wiping Google Antigravity workspace brain data; this can remove local agent memory."}, // 83
    {"Google Antigravity", "Editor history", "Library/Application Support/Antigravity/User/History", Profile::workspace, "code-editor", "workspace-state",
     "Google Antigravity editor history can preserve local files, workspace edits, prompts, and project context.",
     "Ask before wiping Google Antigravity editor history; this can remove local workspace state."}, // 84
    {"Google Antigravity", "Updater cache", "Library/Caches/antigravity-updater", Profile::regenerable, "code-editor", "updater-cache",
     "Google Antigravity updater cache can be regenerated by the app updater.",
     "Ask before wiping Google Antigravity updater cache; close Antigravity first."}, // 85
    {"Google Antigravity", "macOS app cache", "Library/Caches/com.google.antigravity", Profile::regenerable, "code-editor", "runtime-cache",
     "Google Antigravity macOS cache can be regenerated after the app restarts.",
     "Ask before wiping Google Antigravity macOS cache; close Antigravity first."}, // 86
    {"Tabby", "Assistant cache", ".tabby/cache", Profile::regenerable, "ai-cli", "assistant-cache",
     "Tabby local assistant cache can be regenerated when the service runs again.",
     "Ask before wiping Tabby cache; stop the Tabby service first."}, // 87
    {"OpenAI SDK", "HTTP cache", ".cache/openai", Profile::regenerable, "ai-cli", "sdk-cache",
     "OpenAI SDK and CLI cache can be regenerated and should be reviewed before cleanup.",
     "Ask before wiping OpenAI SDK cache; close scripts or terminals using it first."}, // 88
    {"Anthropic SDK", "HTTP cache", ".cache/anthropic", Profile::regenerable, "ai-cli", "sdk-cache",
     "Anthropic SDK and CLI cache can be regenerated and should be reviewed before cleanup.",
     "Ask before wiping Anthropic SDK cache; close scripts or terminals using it first."}, // 89
    {"GitHub Copilot", "CLI cache", ".cache/github-copilot", Profile::regenerable, "ai-cli", "assistant-cache",
     "GitHub Copilot CLI cache can grow across terminal and editor assistant sessions and can be rebuilt.",
     "Ask before wiping GitHub Copilot CLI cache; close active Copilot terminals and connected editors first."}, // 90
    {"GitHub Copilot", "CLI config and state", ".config/github-copilot", Profile::privateHistory, "ai-cli", "workspace-state",
     "GitHub Copilot CLI state can contain account metadata, prompt context, local paths, and assistant session state.",
     "Ask before wiping GitHub Copilot CLI state; this can sign out the CLI or remove private assistant context."}, // 91
    {"GitHub Copilot", "Legacy CLI state", ".copilot", Profile::privateHistory, "ai-cli", "prompt-history",
     "Legacy GitHub Copilot CLI data may include prompts, command context, tokens, and local project references.",
     "Ask before wiping legacy GitHub Copilot CLI state; review it as private prompt and account data first."}, // 92
    {"GitHub Copilot", "Editor support data", "Library/Application Support/GitHub Copilot", Profile::cautious, "code-editor", "assistant-cache",
     "GitHub Copilot local support data can include assistant cache and editor integration state.",
     "Ask before wiping GitHub Copilot support data; this may reset local assistant state."}, // 93
    {"JetBrains", "IDE caches", "Library/Caches/JetBrains", Profile::cautious, "code-editor", "ide-cache",
     "JetBrains IDE caches can be large and may include indexes used by AI assistants and code insight.",
     "Ask before wiping JetBrains caches; close all JetBrains IDEs and expect indexes to rebuild."}, // 94
    {"Zed", "Editor cache", "Library/Caches/Zed", Profile::regenerable, "code-editor", "runtime-cache",
     "Zed editor cache can be regenerated after restart.",
     "Ask before wiping Zed cache; close Zed first."}, // 95
    {"Zed", "Assistant cache", "Library/Application Support/Zed/cache", Profile::regenerable, "code-editor", "assistant-cache",
     "Zed assistant cache and local indexes can be regenerated after restart.",
     "Ask before wiping Zed assistant cache; close Zed first."}, // 96
};

struct ElectronEditor {
    std::string_view provider;
    std::string_view appFolder;
};

constexpr ElectronEditor kToolCatalogueEditors[] = {
    {"Cursor", "Cursor"},     {"VS Code", "Code"}, {"VS Code Insiders", "Code - Insiders"},
    {"Windsurf", "Windsurf"}, {"Trae", "Trae"},    {"Google Antigravity", "Antigravity"},
};

struct ElectronFolder {
    std::string_view folder;
    std::string_view family;
    Profile profile;
    std::string_view cacheRole;
    std::string_view reasonAfterProvider;
};

constexpr ElectronFolder kToolCatalogueEditorFolders[] = {
    {"Cache", "Editor cache", Profile::regenerable, "runtime-cache",
     " stores Electron runtime cache that can grow large during AI-assisted coding and will be rebuilt by the editor."},
    {"CachedData", "Cached data", Profile::regenerable, "compiled-extension-cache",
     " cached extension and webview data can be regenerated after the editor restarts."},
    {"Code Cache", "Code cache", Profile::regenerable, "javascript-code-cache",
     " JavaScript code cache is safe to review and remove when the editor is closed."},
    {"GPUCache", "GPU cache", Profile::regenerable, "gpu-cache", " GPU cache is temporary renderer data and can be rebuilt."},
    {"User/workspaceStorage", "Workspace storage", Profile::workspace, "workspace-state",
     " workspace storage can contain extension state, AI chat context, file references, and per-project metadata."},
};

// Appends a relative location one folder name at a time, so names with blanks stay whole.
fs::path toolCatalogueLocation(const fs::path& home, std::string_view relative) {
    fs::path url = home;
    std::size_t start = 0;
    while (start <= relative.size()) {
        const auto end = std::min(relative.find('/', start), relative.size());
        if (end > start) url /= std::string(relative.substr(start, end - start));
        start = end + 1;
    }
    return url;
}

LocalAIInventoryItem toolCatalogueItem(const fs::path& url, std::string_view provider, std::string_view family,
                                       Profile profile, std::string_view toolType, std::string_view cacheRole,
                                       std::string reason, std::string wipePrompt) {
    LocalAIInventoryItem item;
    item.provider = std::string(provider);
    item.family = std::string(family);
    item.url = url;
    item.behavior = RemovalBehavior::moveToTrash;
    item.reason = std::move(reason);
    const bool history = profile == Profile::privateHistory || profile == Profile::workspace;
    item.kind = history ? CandidateKind::aiPromptHistory : CandidateKind::aiCache;
    switch (profile) {
    case Profile::regenerable:
    case Profile::redownloadable: item.safety = SafetyClassification::safeWithAppClosed; break;
    case Profile::cautious: item.safety = SafetyClassification::reviewRecommended; break;
    case Profile::privateHistory:
    case Profile::workspace: item.safety = SafetyClassification::highRisk; break;
    }
    const char* privacyRisk = history ? "high" : profile == Profile::redownloadable ? "low" : "medium";
    const char* cleanupRisk = profile == Profile::redownloadable   ? "redownload-or-rebuild"
                              : profile == Profile::privateHistory ? "prompt-history-loss"
                              : profile == Profile::workspace      ? "workspace-state-or-extension-history-loss"
                                                                   : "regeneration-cost";
    const bool selectable = profile == Profile::regenerable || profile == Profile::redownloadable;
    item.metadata = {
        {"artifactCategory", "cli-editor-cache"},
        {"toolType", std::string(toolType)},
        {"cacheRole", std::string(cacheRole)},
        {"privacyRisk", privacyRisk},
        {"cleanupRisk", cleanupRisk},
        {"requiresWipeConfirmation", "true"},
        {"safePurgePolicy", "ask-user-close-tool-first"},
        {"selectionPolicy", selectable ? "selectable-after-apps-close" : "manual-review"},
        {"wipePrompt", std::move(wipePrompt)},
    };
    return item;
}

} // namespace

std::vector<LocalAIInventoryItem> developerToolInventoryItems(const fs::path& home) {
    std::vector<LocalAIInventoryItem> items;
    items.reserve(std::size(kToolCatalogueEditors) * std::size(kToolCatalogueEditorFolders) + std::size(kToolCatalogueRows));
    const fs::path applicationSupport = home / "Library" / "Application Support";

    for (const auto& editor : kToolCatalogueEditors) {
        const std::string provider(editor.provider);
        const fs::path appFolder = applicationSupport / std::string(editor.appFolder);
        for (const auto& folder : kToolCatalogueEditorFolders) {
            const std::string wipePrompt =
                folder.profile == Profile::workspace
                    ? "Ask before wiping " + provider +
                          " workspace storage; this can reset extension state and remove local AI chat/workspace context."
                    : "Close " + provider + ", review project/workspace impact, then move this cache to Trash.";
            items.push_back(toolCatalogueItem(toolCatalogueLocation(appFolder, folder.folder), provider, folder.family,
                                              folder.profile, "code-editor", folder.cacheRole,
                                              provider + std::string(folder.reasonAfterProvider), wipePrompt));
        }
    }

    for (const auto& row : kToolCatalogueRows) {
        std::string wipePrompt(row.wipePrompt);
        if (row.profile == Profile::redownloadable) {
            wipePrompt = "Ask before wiping " + std::string(row.provider) + " " + asciiLowercased(row.family) +
                         "; close active installs and expect packages to download again.";
        }
        items.push_back(toolCatalogueItem(toolCatalogueLocation(home, row.location), row.provider, row.family, row.profile,
                                          row.toolType, row.cacheRole, std::string(row.reason), std::move(wipePrompt)));
    }
    return items;
}

} // namespace corvane::LocalAIInventory
