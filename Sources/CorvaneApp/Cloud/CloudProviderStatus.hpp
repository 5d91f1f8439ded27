#pragma once

// Where one cloud provider's connection stands, as the connections model keeps it and the
// settings block shows it: a saved record (connected), the last sign-in's failure text (error),
// no record and no client credentials (not configured), credentials but no record
// (disconnected), or a sign-in under way (connecting). Equal when the case and its payload are.

#include <optional>
#include <string>
#include <utility>

#include "CorvaneCore/Cloud/CloudConnectionStore.hpp"

namespace corvane::app {

struct CloudProviderStatus {
    enum class Kind { connected, error, notConfigured, disconnected, connecting };

    Kind kind = Kind::disconnected;
    std::optional<CloudConnectionState> record; // connected only
    std::string errorText;                      // error only, shown unchanged

    bool operator==(const CloudProviderStatus&) const = default;

    static CloudProviderStatus connected(CloudConnectionState record) {
        return {Kind::connected, std::move(record), {}};
    }
    static CloudProviderStatus error(std::string text) { return {Kind::error, std::nullopt, std::move(text)}; }
    static CloudProviderStatus notConfigured() { return {Kind::notConfigured, std::nullopt, {}}; }
    static CloudProviderStatus disconnected() { return {Kind::disconnected, std::nullopt, {}}; }
    static CloudProviderStatus connecting() { return {Kind::connecting, std::nullopt, {}}; }
};

} // namespace corvane::app
