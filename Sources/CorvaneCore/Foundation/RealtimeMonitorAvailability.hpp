#pragma once

// Whether real-time malware monitoring can run: off in the settings, available, or wanted but
// without the file-event entitlement. Raw values are the case names; recorded in the protection
// state, the system snapshot and the activity log's snapshot metadata.

#include <optional>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "CorvaneCore/Foundation/EnumTable.hpp"

namespace corvane {

enum class RealtimeMonitorAvailability { disabledInSettings, available, missingEndpointSecurityEntitlement };

inline constexpr EnumTable<RealtimeMonitorAvailability, 3> kRealtimeMonitorAvailabilityNames{{{
    {RealtimeMonitorAvailability::disabledInSettings, "disabledInSettings"},
    {RealtimeMonitorAvailability::available, "available"},
    {RealtimeMonitorAvailability::missingEndpointSecurityEntitlement, "missingEndpointSecurityEntitlement"},
}}};

inline std::string_view toString(RealtimeMonitorAvailability availability) {
    return kRealtimeMonitorAvailabilityNames.name(availability);
}
inline std::optional<RealtimeMonitorAvailability> parseRealtimeMonitorAvailability(std::string_view rawValue) {
    return kRealtimeMonitorAvailabilityNames.parse(rawValue);
}

CORVANE_JSON_ENUM(RealtimeMonitorAvailability, kRealtimeMonitorAvailabilityNames)

} // namespace corvane
