#include "CorvaneCore/Maintenance/MaintenanceTaskPlan.hpp"

#include <nlohmann/json.hpp>

#include "CorvaneCore/Foundation/CorvaneError.hpp"
#include "CorvaneCore/Foundation/JsonIntegers.hpp"

namespace corvane {

std::string_view toString(MaintenanceTaskKey key) {
    return kMaintenanceTaskKeyNames.name(key);
}

std::optional<MaintenanceTaskKey> parseMaintenanceTaskKey(std::string_view rawValue) {
    return kMaintenanceTaskKeyNames.parse(rawValue);
}

void to_json(Json& json, const MaintenanceTaskPlan& plan) {
    json = Json{
        {"key", plan.key},
        {"displayName", plan.displayName},
        {"explanation", plan.explanation},
        {"arguments", plan.arguments},
        {"requiresConfirmation", plan.requiresConfirmation},
        {"requiresAdmin", plan.requiresAdmin},
        {"isAvailable", plan.isAvailable},
    };
    if (plan.command) json["command"] = *plan.command;
    if (plan.targetReclaimBytes) json["targetReclaimBytes"] = *plan.targetReclaimBytes;
    if (plan.targetVolumePath) json["targetVolumePath"] = *plan.targetVolumePath;
    if (plan.unavailableReason) json["unavailableReason"] = *plan.unavailableReason;
}

void from_json(const Json& json, MaintenanceTaskPlan& plan) {
    if (!json.is_object()) throw CorvaneError("Expected a JSON object for a maintenance task plan.");
    MaintenanceTaskPlan decoded;
    decoded.key = requireMember<MaintenanceTaskKey>(json, "key");
    decoded.displayName = requireMember<std::string>(json, "displayName");
    decoded.explanation = requireMember<std::string>(json, "explanation");
    decoded.command = optionalMember<std::string>(json, "command");
    decoded.arguments = requireMember<std::vector<std::string>>(json, "arguments");
    if (hasMember(json, "targetReclaimBytes")) decoded.targetReclaimBytes = requireInt64(json, "targetReclaimBytes");
    decoded.targetVolumePath = optionalMember<std::string>(json, "targetVolumePath");
    decoded.requiresConfirmation = requireMember<bool>(json, "requiresConfirmation");
    decoded.requiresAdmin = requireMember<bool>(json, "requiresAdmin");
    decoded.isAvailable = requireMember<bool>(json, "isAvailable");
    decoded.unavailableReason = optionalMember<std::string>(json, "unavailableReason");
    plan = std::move(decoded);
}

bool MaintenancePowerPolicy::requiresLowBatteryConfirmation(const std::optional<BatteryMetric>& battery) const {
    if (!battery || !battery->percent) return false;
    if (battery->isCharging.value_or(false)) return false;
    return *battery->percent <= lowBatteryThresholdPercent;
}

void to_json(Json& json, const MaintenancePowerPolicy& policy) {
    json = Json{{"lowBatteryThresholdPercent", policy.lowBatteryThresholdPercent}};
}

void from_json(const Json& json, MaintenancePowerPolicy& policy) {
    if (!json.is_object()) throw CorvaneError("Expected a JSON object for a maintenance power policy.");
    policy.lowBatteryThresholdPercent = requireInt(json, "lowBatteryThresholdPercent");
}

} // namespace corvane
