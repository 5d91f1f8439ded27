#pragma once

#include <string>

#include "CorvaneCore/Foundation/CorvaneError.hpp"

namespace corvane {

template <typename JsonValue>
JsonValue parseOutsideJson(std::string_view text, bool allowExceptions) {
    if (!jsonNestingWithin(text)) {
        if (!allowExceptions) return JsonValue(JsonValue::value_t::discarded);
        throw JsonValue::parse_error::create(
            101, std::size_t{0}, "JSON nested more than " + std::to_string(kMaximumJsonDepth) + " levels deep is refused", nullptr);
    }
    return JsonValue::parse(text, nullptr, allowExceptions);
}

template <typename T, typename JsonObject>
T requireMember(const JsonObject& object, const char* key) {
    if (!object.is_object()) {
        throw CorvaneError(std::string("Expected a JSON object holding \"") + key + "\".");
    }
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) {
        throw CorvaneError(std::string("Missing required key \"") + key + "\".");
    }
    try {
        return it->template get<T>();
    } catch (const typename JsonObject::exception&) {
        throw CorvaneError(std::string("Key \"") + key + "\" has the wrong type.");
    }
}

template <typename T, typename JsonObject>
std::optional<T> optionalMember(const JsonObject& object, const char* key) {
    if (!hasMember(object, key)) return std::nullopt;
    return requireMember<T, JsonObject>(object, key);
}

} // namespace corvane
