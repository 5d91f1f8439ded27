#pragma once

#include <stdexcept>
#include <string>

namespace corvane {

// The one base of every error the engine throws. what() is the user-facing sentence.
class CorvaneError : public std::runtime_error {
public:
    explicit CorvaneError(const std::string& message) : std::runtime_error(message) {}
};

} // namespace corvane
