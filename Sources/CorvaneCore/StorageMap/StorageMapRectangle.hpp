#pragma once

// The plane rectangle every storage-map layout works in: y grows downwards, so `y` is the top
// edge. JSON: "x", "y", "width", "height", all required.

#include <nlohmann/json_fwd.hpp>

namespace corvane {

struct StorageMapRectangle {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    bool operator==(const StorageMapRectangle&) const = default;
};

void to_json(nlohmann::json& json, const StorageMapRectangle& rectangle);
void from_json(const nlohmann::json& json, StorageMapRectangle& rectangle);

} // namespace corvane
