#include "LocalAITestSupport.hpp"

#include <nlohmann/json.hpp>

namespace corvane::testing {

std::string ollamaManifestText(const std::vector<std::pair<std::string, nlohmann::json>>& layers,
                               const std::string& configDigest, std::int64_t configSize) {
    nlohmann::json manifest = {{"schemaVersion", 2}, {"layers", nlohmann::json::array()}};
    for (const auto& [digest, size] : layers) manifest["layers"].push_back({{"digest", digest}, {"size", size}});
    if (!configDigest.empty()) manifest["config"] = {{"digest", configDigest}, {"size", configSize}};
    return manifest.dump();
}

} // namespace corvane::testing
