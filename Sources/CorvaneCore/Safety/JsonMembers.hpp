#pragma once

// Reading optional members the way every record of signed content does: a missing member and a
// JSON null both mean absent; a present member of the wrong type makes the record unreadable.

#include <optional>

#include "CorvaneCore/Foundation/JsonSupport.hpp"

namespace corvane {

template <typename T>
std::optional<T> optionalMember(const Json& object, const char* key) {
    if (!object.is_object()) return std::nullopt;
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return std::nullopt;
    return requireMember<T>(object, key);
}

} // namespace corvane
