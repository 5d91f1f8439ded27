#pragma once

// The two texts every local AI finding carries besides its reason: the management action (a full
// sentence: what to check or do before removing the location) and the recreate hint (a fragment
// without a full stop: how the data comes back). Both read the row alone, never the disk.

#include <string>

#include "CorvaneCore/LocalAI/LocalAIInventoryItem.hpp"

namespace corvane::LocalAIInventory {

// A "cli-editor-cache" row (exact text) gives its "wipePrompt", or a general sentence when it
// has none; any other row gets the sentence of its kind. Provider, safety and behaviour play no
// part.
std::string managementAction(const LocalAIInventoryItem& item);

// Chosen by the exact provider name; an unknown provider (the vector stores among them) gets
// "rebuild the vector index from source documents".
std::string recreateHint(const LocalAIInventoryItem& item);

} // namespace corvane::LocalAIInventory
