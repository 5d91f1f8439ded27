/*
 * Builds a fixed list of scan candidates, without touching a disk, so that tests showing it get
 * the same rows each time. One function fills in what the findings share, a second adds the
 * metadata of command-line and editor caches and passes the result through the first, and the last
 * one puts the list together. The paths are plain text and need not exist. The functions are
 * inline because several test sources may include this header.
 */
#pragma once

// What the local AI scan finds in a home with seven providers: model weights, caches, prompt
// histories, a vector database and nine command-line and editor caches, in the scanner's own
// metadata. The panel's render test and the window's layout tests show them.

#include <optional>
#include <string>
#include <vector>

#include "CorvaneCore/Foundation/ScanRecords.hpp"

namespace corvane::app::localaifixture {

using S = SafetyClassification;
using B = RemovalBehavior;
using K = CandidateKind;

// Sets the fields that are the same for each finding, the module and the reason, and takes the
// rest from the caller. The path may be absent, for a finding that has no place on disk. Path and
// metadata are taken by value and moved into the candidate.
inline ScanCandidate localAIRenderFinding(const std::string& id, const std::string& name, std::int64_t bytes, K kind, S safety,
                                   B behavior, std::optional<std::string> path, Metadata metadata) {
    ScanCandidate candidate;
    candidate.id = id;
    candidate.module = CorvaneModule::localAI;
    candidate.kind = kind;
    candidate.displayName = name;
    candidate.path = std::move(path);
    candidate.sizeBytes = bytes;
    candidate.safety = safety;
    candidate.behavior = behavior;
    candidate.reason = "Found by the local AI scan.";
    candidate.metadata = std::move(metadata);
    return candidate;
}

// Makes a finding of the cli-editor-cache category. It always has a path and is always moved to
// the trash; an entry that needs another behavior has to be built with localAIRenderFinding
// directly.
inline ScanCandidate localAIRenderCache(const std::string& id, const std::string& name, std::int64_t bytes, K kind, S safety,
                                 const std::string& provider, const std::string& toolType, const std::string& role,
                                 const std::string& path) {
    Metadata metadata{{"provider", provider}, {"artifactCategory", "cli-editor-cache"}, {"toolType", toolType},
                      {"cacheRole", role}};
    if (kind == K::aiPromptHistory || safety == S::highRisk) {
        metadata["wipePrompt"] = "Holds prompts or workspace state: export what you need before wiping.";
    }
    return localAIRenderFinding(id, name, bytes, kind, safety, B::moveToTrash, path, metadata);
}

// Returns a new list on each call, so a test may change its copy without affecting another. The
// ids are distinct and have to stay so if entries are added, or two findings could not be told
// apart by id.
inline std::vector<ScanCandidate> localAIRenderFindings() {
    // Shared by the three model weights, which differ only in provider and in the instruction for
    // removing them. Two are removed by a provider command and the third is moved to the trash, so
    // the instruction does not by itself tell the behavior.
    const auto model = [](const std::string& provider, const char* action) {
        return Metadata{{"provider", provider}, {"artifactCategory", "model-weights"}, {"managementAction", action}};
    };
    // Several entries are there for their edge cases. "conversations" has markup in its name,
    // which a view reading rich text would show differently from one showing plain text; it is
    // also highRisk prompt history without a wipe warning, since it is not built by
    // localAIRenderCache. "runner" has no path, no artifact category and is blocked. "chroma" and
    // "threads" can only be revealed. Sizes are plain decimal byte counts: the three model weights
    // add up to 13,710,000,000, so a changed size also changes any sum taken over the list.
    return {
        localAIRenderFinding("llama", "llama3.1:8b", 4'920'000'000, K::aiModelWeight, S::reviewRecommended, B::providerCommand,
                             "~/.ollama/models/blobs/sha256-8eeb52df", model("Ollama", "Remove with ollama rm llama3.1:8b.")),
        localAIRenderFinding("mistral", "mistral:7b", 4'110'000'000, K::aiModelWeight, S::reviewRecommended, B::providerCommand,
                             "~/.ollama/models/blobs/sha256-ff82381e", model("Ollama", "Remove with ollama rm mistral:7b.")),
        localAIRenderFinding("qwen", "Qwen2.5-7B-Instruct-GGUF", 4'680'000'000, K::aiModelWeight, S::reviewRecommended,
                             B::moveToTrash, "~/.lmstudio/models/Qwen/Qwen2.5-7B-Instruct-GGUF",
                             model("LM Studio", "Delete the model from LM Studio's My Models list.")),
        localAIRenderFinding("hub", "Hub cache", 2'300'000'000, K::aiCache, S::safeDefault, B::moveToTrash, "~/.cache/huggingface/hub",
                             {{"provider", "Hugging Face"}, {"artifactCategory", "generated-cache"}}),
        localAIRenderFinding("datasets", "datasets", 800'000'000, K::aiCache, S::safeWithAppClosed, B::moveToTrash,
                             "~/.cache/huggingface/datasets", {{"provider", "Hugging Face"}, {"artifactCategory", "generated-cache"}}),
        localAIRenderFinding("conversations", "<b>conversations</b>", 12'000'000, K::aiPromptHistory, S::highRisk,
                             B::moveToTrash, "~/.lmstudio/conversations",
                             {{"provider", "LM Studio"}, {"artifactCategory", "prompt-history"}}),
        localAIRenderFinding("chroma", "chroma.sqlite3", 300'000'000, K::vectorDatabase, S::highRisk, B::revealOnly,
                             "~/chroma/chroma.sqlite3", {{"provider", "Chroma"}, {"artifactCategory", "vector-database"}}),
        localAIRenderFinding("threads", "Jan threads", 40'000'000, K::aiPromptHistory, S::reviewRecommended, B::revealOnly,
                             "~/jan/threads", {{"provider", "Jan"}, {"artifactCategory", "prompt-history"}}),
        localAIRenderFinding("runner", "Ollama runner", 1'000'000'000, K::aiCache, S::blocked, B::moveToTrash, std::nullopt,
                             {{"provider", "Ollama"}}),
        localAIRenderCache("projects", "Claude Code projects", 640'000'000, K::aiPromptHistory, S::highRisk, "Claude Code",
                           "cli", "session-transcripts", "~/.claude/projects"),
        localAIRenderCache("statsig", "Claude Code statsig", 12'000'000, K::aiCache, S::safeWithAppClosed, "Claude Code",
                           "cli", "telemetry-cache", "~/.claude/statsig"),
        localAIRenderCache("cursor", "Cursor cache", 1'200'000'000, K::aiCache, S::safeWithAppClosed, "Cursor",
                           "code-editor", "editor-cache", "~/.config/Cursor/Cache"),
        localAIRenderCache("workspace", "Cursor workspaceStorage", 350'000'000, K::aiCache, S::highRisk, "Cursor",
                           "code-editor", "workspace-state", "~/.config/Cursor/User/workspaceStorage"),
        localAIRenderCache("jan-cache", "Jan app cache", 220'000'000, K::aiCache, S::safeWithAppClosed, "Jan", "ai-app",
                           "app-cache", "~/.cache/jan"),
        localAIRenderCache("snapshots", "Claude Code shell snapshots", 3'000'000, K::aiCache, S::safeWithAppClosed,
                           "Claude Code", "cli", "shell-snapshots", "~/.claude/shell-snapshots"),
        localAIRenderCache("logs", "Cursor logs", 90'000'000, K::aiCache, S::safeWithAppClosed, "Cursor", "code-editor",
                           "logs", "~/.config/Cursor/logs"),
        localAIRenderCache("extensions", "Cursor extensions cache", 500'000'000, K::aiCache, S::safeWithAppClosed, "Cursor",
                           "code-editor", "extension-cache", "~/.cursor/extensions/.cache"),
        localAIRenderCache("todos", "Claude Code todos", 1'000'000, K::aiPromptHistory, S::reviewRecommended, "Claude Code",
                           "cli", "task-lists", "~/.claude/todos"),
    };
}

} // namespace corvane::app::localaifixture
