#include "CorvaneCore/Cloud/CloudRemoteFiles.hpp"

#include <nlohmann/json.hpp>

namespace corvane {

void to_json(nlohmann::json& json, const CloudRemoteFile& file) {
    json = nlohmann::json{{"id", file.id},
                          {"name", file.name},
                          {"path", file.path},
                          {"sizeBytes", file.sizeBytes},
                          {"isLocalCached", file.isLocalCached},
                          {"provider", file.provider},
                          {"isFolder", file.isFolder}};
    if (file.modifiedAt) json["modifiedAt"] = dateJson(*file.modifiedAt);
}

void from_json(const nlohmann::json& json, CloudRemoteFile& file) {
    file.id = requireMember<std::string>(json, "id");
    file.name = requireMember<std::string>(json, "name");
    file.path = requireMember<std::string>(json, "path");
    file.sizeBytes = requireMember<std::int64_t>(json, "sizeBytes");
    file.modifiedAt = optionalDate(json, "modifiedAt");
    file.isLocalCached = requireMember<bool>(json, "isLocalCached");
    file.provider = requireMember<CloudProvider>(json, "provider");
    file.isFolder = requireMember<bool>(json, "isFolder");
}

} // namespace corvane
