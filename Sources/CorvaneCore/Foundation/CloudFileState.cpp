/*
 * Turns cloud states into their raw names and back through one table, and keeps the full list in a
 * function-local static.
 */
#include "CorvaneCore/Foundation/CloudFileState.hpp"

namespace corvane {

std::string_view toString(CloudFileState state) { return kCloudFileStateNames.name(state); }

std::optional<CloudFileState> parseCloudFileState(std::string_view rawValue) {
    return kCloudFileStateNames.parse(rawValue);
}

const std::array<CloudFileState, 5>& allCloudFileStates() {
    static const auto cases = kCloudFileStateNames.allCases();
    return cases;
}

} // namespace corvane
