#pragma once

// The privacy permissions applications declare in their Info.plist (usage-description keys),
// what each permission type means and how sensitive it is, and the record of a known grant of a
// permission ("permission-grants.json" in the support folder, read when present and written by
// no part of the system).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "CorvaneCore/Foundation/JsonSupport.hpp"
#include "CorvaneCore/Platform/PropertyListReader.hpp"

namespace corvane {

struct PermissionGrantRecord {
    std::string bundleIdentifier;
    std::string permission;         // a permission type, e.g. "Camera"
    std::optional<Date> grantedAt;  // whole-second ISO 8601; may be absent

    bool operator==(const PermissionGrantRecord&) const = default;
};

// "grantedAt" is written only when present; "bundleIdentifier" and "permission" are required.
void to_json(Json& json, const PermissionGrantRecord& record);
void from_json(const Json& json, PermissionGrantRecord& record);

// The distinct permission types whose usage-description keys the dictionary holds (any value),
// sorted by plain string order.
std::vector<std::string> declaredPermissionTypes(const PropertyListDictionary& info);
// The explanation of a type; "Allows access to a protected macOS privacy category." for others.
std::string permissionExplanation(std::string_view permissionType);
// Camera, Microphone, Screen Recording, Accessibility, Full Disk Access, Input Monitoring and
// Location Services, compared exactly.
bool isSensitivePermission(std::string_view permissionType);
// The privacy pane link of System Settings for the type: its prefix and the type without blanks.
std::string permissionSettingsURL(std::string_view permissionType);

} // namespace corvane
