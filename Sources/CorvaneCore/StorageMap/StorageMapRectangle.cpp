/*
 * Converts rectangles to and from JSON with the two functions nlohmann::json finds by
 * argument-dependent lookup, which lets a tile write its rectangle as a nested object.
 */
#include "CorvaneCore/StorageMap/StorageMapRectangle.hpp"

#include <nlohmann/json.hpp>

#include "CorvaneCore/Foundation/JsonSupport.hpp"

namespace corvane {

void to_json(nlohmann::json& json, const StorageMapRectangle& rectangle) {
    json = nlohmann::json{
        {"x", rectangle.x},
        {"y", rectangle.y},
        {"width", rectangle.width},
        {"height", rectangle.height},
    };
}

void from_json(const nlohmann::json& json, StorageMapRectangle& rectangle) {
    // Collected in a local, so a read that throws leaves the caller's rectangle unchanged.
    StorageMapRectangle decoded;
    decoded.x = requireMember<double>(json, "x");
    decoded.y = requireMember<double>(json, "y");
    decoded.width = requireMember<double>(json, "width");
    decoded.height = requireMember<double>(json, "height");
    rectangle = decoded;
}

} // namespace corvane
