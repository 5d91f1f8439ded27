#pragma once

// Where the catalogue's locations lie under the freedesktop layout. The catalogue is written in
// the macOS layout; here user caches live in $XDG_CACHE_HOME rather than ~/Library/Caches, so a
// row at ~/Library/Caches/<x> moves to <cacheHome>/<x> and keeps its provider, family and texts.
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

} // namespace corvane::LocalAIInventory
