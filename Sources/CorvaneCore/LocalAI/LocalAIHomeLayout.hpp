#pragma once

// Where the catalogue's locations lie under the freedesktop layout. The catalogue is written in
// the macOS layout; here user caches live in $XDG_CACHE_HOME rather than ~/Library/Caches, so a
// row at ~/Library/Caches/<x> moves to <cacheHome>/<x> and keeps its provider, family and texts;
// likewise other programs' support folders (below).
// A moved row that then falls on (or inside, or around) another row's location is dropped, so
// that place is measured once, under the row that names it natively (the uv and pip caches).
// Every other location has no twin with the same meaning and stays as written.
//
// This is the one place that knows the twin rule for the local AI catalogue; the scan context's
// home layout, once it exists, decides whether it applies.

#include <filesystem>
#include <vector>

#include "CorvaneCore/LocalAI/LocalAIInventoryItem.hpp"

namespace corvane::LocalAIInventory {

std::vector<LocalAIInventoryItem> withFreedesktopCacheTwins(std::vector<LocalAIInventoryItem> items,
                                                            const std::filesystem::path& home,
                                                            const std::filesystem::path& cacheHome);

// Other programs' support folders, the same way: a row at ~/Library/Application Support/<program>/x
// moves to <folder>/<program>/x for the first of `programSupportFolders` (the layout's
// $XDG_CONFIG_HOME, then $XDG_DATA_HOME) that holds <program>, else the first of them
// (~/.config/Code/Cache, ~/.config/Cursor/CachedData). None given: nothing moves.
std::vector<LocalAIInventoryItem> withProgramSupportTwins(std::vector<LocalAIInventoryItem> items,
                                                          const std::filesystem::path& home,
                                                          const std::vector<std::filesystem::path>& programSupportFolders);

} // namespace corvane::LocalAIInventory
