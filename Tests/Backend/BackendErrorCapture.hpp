#pragma once

// The backend error a call threw, for tables that expect one error or none, and a readable
// print of it in failure messages.

#include <functional>
#include <optional>
#include <ostream>

#include "CorvaneCore/Backend/BackendClientError.hpp"

namespace corvane {

inline std::optional<BackendClientError> backendErrorOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const BackendClientError& error) {
        return error;
    }
    return std::nullopt;
}

inline void PrintTo(const BackendClientError& error, std::ostream* out) { *out << error.what(); }

} // namespace corvane
