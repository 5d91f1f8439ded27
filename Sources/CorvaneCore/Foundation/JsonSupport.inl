#pragma once

#include "CorvaneCore/Foundation/CorvaneError.hpp"

namespace corvane {

template <typename T>
T requireMember(const Json& object, const char* key) {
    if (!object.is_object()) {
        throw CorvaneError(std::string("Expected a JSON object holding \"") + key + "\".");
    }
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) {
        throw CorvaneError(std::string("Missing required key \"") + key + "\".");
    }
    try {
        return it->template get<T>();
    } catch (const nlohmann::json::exception&) {
        throw CorvaneError(std::string("Key \"") + key + "\" has the wrong type.");
    }
}

template <typename T>
std::optional<T> optionalMember(const Json& object, const char* key) {
    if (!hasMember(object, key)) return std::nullopt;
    return requireMember<T>(object, key);
}

} // namespace corvane
