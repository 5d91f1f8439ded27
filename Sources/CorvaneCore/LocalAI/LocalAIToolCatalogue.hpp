#pragma once

// The fixed places where AI coding assistants, AI command-line tools, one AI desktop app, AI
// SDKs, the package managers and runtimes that install such tools, and code editors keep caches,
// histories, agent memory and workspace state: 96 rows, always the same rows in the same order,
// built from the home folder alone whatever exists on disk (the scanner decides what exists).
//
// Shared by every row: moved to the Trash, never safeDefault (nothing is selected without the
// user), "requiresWipeConfirmation" "true", "safePurgePolicy" "ask-user-close-tool-first",
// "artifactCategory" "cli-editor-cache", and a "wipePrompt" sentence that is the row's management
// action. Kind, safety, "privacyRisk", "cleanupRisk" and "selectionPolicy" come in five
// combinations (regenerable, redownloadable, cautious, private, workspace).
//
// Rows 1-30 are the five Electron folders (Cache, CachedData, Code Cache, GPUCache,
// User/workspaceStorage) of six editors under ~/Library/Application Support/<app folder>;
// rows 31-96 follow one table. Locations are written in the macOS layout; see
// LocalAIHomeLayout.hpp for their freedesktop twins.

#include <filesystem>
#include <vector>

#include "CorvaneCore/LocalAI/LocalAIInventoryItem.hpp"

namespace corvane::LocalAIInventory {

std::vector<LocalAIInventoryItem> developerToolInventoryItems(const std::filesystem::path& home);

} // namespace corvane::LocalAIInventory
