/*
 * Turns a catalogue row into a JSON object; nlohmann finds the function by argument-dependent
 * lookup, so it must stay in the row's namespace.
 */
#include "CorvaneCore/LocalAI/LocalAIInventoryItem.hpp"

#include <nlohmann/json.hpp>

namespace corvane {

void to_json(nlohmann::json& json, const LocalAIInventoryItem& item) {
    json = nlohmann::json{
        {"provider", item.provider}, {"family", item.family},   {"url", item.url.string()},
        {"kind", item.kind},         {"safety", item.safety},   {"behavior", item.behavior},
        {"reason", item.reason},     {"metadata", item.metadata},
    };
}

} // namespace corvane
