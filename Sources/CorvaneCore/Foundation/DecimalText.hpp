#pragma once

// Numbers as metadata text: the shortest decimal form that reads back as the same value.

#include <charconv>
#include <string>

namespace corvane {

inline std::string shortestDecimalText(double value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

} // namespace corvane
