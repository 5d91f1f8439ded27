#pragma once

// The cloud state of one file inside a locally synced cloud folder. Raw values are the case
// names; an unknown text is not a state (the eviction and deletion services rely on that when
// they read a finding's "cloudState").

#include <array>
#include <optional>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "CorvaneCore/Foundation/EnumTable.hpp"

namespace corvane {

enum class CloudFileState {
    localOnly,     // only on this computer
    cloudOnly,     // the provider holds it; here at most a placeholder
    locallyCached, // the provider holds it and a downloaded copy is here (may lag behind)
    fullySynced,   // present in both places and the local copy is current
    unknown,       // no evidence settles it
};

inline constexpr EnumTable<CloudFileState, 5> kCloudFileStateNames{{{
    {CloudFileState::localOnly, "localOnly"},
    {CloudFileState::cloudOnly, "cloudOnly"},
    {CloudFileState::locallyCached, "locallyCached"},
    {CloudFileState::fullySynced, "fullySynced"},
    {CloudFileState::unknown, "unknown"},
}}};

std::string_view toString(CloudFileState state);
std::optional<CloudFileState> parseCloudFileState(std::string_view rawValue);
const std::array<CloudFileState, 5>& allCloudFileStates();

CORVANE_JSON_ENUM(CloudFileState, kCloudFileStateNames)

} // namespace corvane
