#pragma once

// Strict integer members: a JSON integer that fits the target type, nothing else. nlohmann's own
// get<> quietly truncates 3.5 to 3 and wraps unsigned values past the signed range; a stored record
// with such a value is malformed and must not decode.

#include <cstdint>

#include "CorvaneCore/Foundation/JsonSupport.hpp"

namespace corvane {

// Throws CorvaneError naming the key when it is missing, not an integer or out of range.
std::int64_t requireInt64(const Json& object, const char* key);
int requireInt(const Json& object, const char* key);

} // namespace corvane
