/*
 * Reads integer members out of parsed JSON without any silent conversion. requireInt64 makes the
 * checks for presence, type and 64-bit range, and requireInt narrows its result, so both fail with
 * the same messages.
 */
#include "CorvaneCore/Foundation/JsonIntegers.hpp"

#include <limits>
#include <nlohmann/json.hpp>
#include <string>

namespace corvane {

std::int64_t requireInt64(const Json& object, const char* key) {
    if (!object.is_object()) {
        throw CorvaneError(std::string("Expected a JSON object holding \"") + key + "\".");
    }
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) {
        throw CorvaneError(std::string("Missing required key \"") + key + "\".");
    }
    // The parser stores non-negative integers as unsigned, and is_number_integer is true for those
    // too. They must be caught first: 9223372036854775808 would otherwise reach the last line and
    // come out negative.
    if (it->is_number_unsigned()) {
        const auto value = it->get<std::uint64_t>();
        if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            throw CorvaneError(std::string("Key \"") + key + "\" is out of range.");
        }
        return static_cast<std::int64_t>(value);
    }
    if (!it->is_number_integer()) {
        throw CorvaneError(std::string("Key \"") + key + "\" has the wrong type.");
    }
    return it->get<std::int64_t>();
}

int requireInt(const Json& object, const char* key) {
    const auto value = requireInt64(object, key);
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
        throw CorvaneError(std::string("Key \"") + key + "\" is out of range.");
    }
    return static_cast<int>(value);
}

} // namespace corvane
