/*
 * Converts a cloud root to and from a JSON object. The folder travels as a plain path string, and
 * a missing account hint stays absent in both directions.
 */
#include "CorvaneCore/Foundation/CloudRoot.hpp"

#include <nlohmann/json.hpp>

namespace corvane {

void to_json(Json& json, const CloudRoot& root) {
    json = Json{{"provider", root.provider}, {"url", root.url.string()}};
    if (root.accountHint) json["accountHint"] = *root.accountHint;
}

void from_json(const Json& json, CloudRoot& root) {
    root.provider = requireMember<CloudProvider>(json, "provider");
    root.url = requireMember<std::string>(json, "url");
    root.accountHint = optionalMember<std::string>(json, "accountHint");
}

} // namespace corvane
