#include "CorvaneCore/Monitoring/WorkloadThrottlePolicy.hpp"

#include <nlohmann/json.hpp>

namespace corvane {

std::string_view toString(WorkloadThrottleDecision decision) { return kWorkloadThrottleDecisionNames.name(decision); }

std::optional<WorkloadThrottleDecision> parseWorkloadThrottleDecision(std::string_view rawValue) {
    return kWorkloadThrottleDecisionNames.parse(rawValue);
}

WorkloadThrottleResult WorkloadThrottlePolicy::evaluate(const WorkloadContext& context) const {
    std::vector<std::string> reasons;
    if (context.lowPowerModeEnabled) reasons.emplace_back("Low Power Mode is enabled.");
    if (context.videoCallActive) reasons.emplace_back("A video call appears to be active.");
    const std::string& thermal = context.memory.thermalState;
    if (thermal == "serious" || thermal == "critical") reasons.push_back("Thermal pressure is " + thermal + ".");
    const auto& battery = context.battery;
    if (battery.percent && *battery.percent <= lowBatteryThresholdPercent && battery.isCharging != true) {
        reasons.push_back("Battery is at " + std::to_string(*battery.percent) + "% and not charging.");
    }
    const int processors = context.memory.activeProcessorCount;
    if (context.cpuLoadAverage && processors > 0 &&
        *context.cpuLoadAverage / static_cast<double>(processors) >= highLoadPerCoreThreshold) {
        reasons.emplace_back("CPU load is high for this Mac.");
    }

    for (const auto& reason : reasons) {
        for (const char* word : {"Battery", "Thermal", "video call"}) {
            if (reason.find(word) != std::string::npos) return {WorkloadThrottleDecision::pause, std::move(reasons)};
        }
    }
    if (!reasons.empty()) return {WorkloadThrottleDecision::throttle, std::move(reasons)};
    return {WorkloadThrottleDecision::proceed, {"No throttling condition detected."}};
}

void to_json(Json& json, const WorkloadContext& context) {
    json = Json{{"battery", context.battery},
                {"memory", context.memory},
                {"videoCallActive", context.videoCallActive},
                {"lowPowerModeEnabled", context.lowPowerModeEnabled}};
    if (context.cpuLoadAverage) json["cpuLoadAverage"] = *context.cpuLoadAverage;
}

void from_json(const Json& json, WorkloadContext& context) {
    WorkloadContext decoded;
    decoded.battery = requireMember<BatteryMetric>(json, "battery");
    decoded.memory = requireMember<MemoryMetric>(json, "memory");
    decoded.cpuLoadAverage = optionalMember<double>(json, "cpuLoadAverage");
    decoded.videoCallActive = requireMember<bool>(json, "videoCallActive");
    decoded.lowPowerModeEnabled = requireMember<bool>(json, "lowPowerModeEnabled");
    context = std::move(decoded);
}

void to_json(Json& json, const WorkloadThrottleResult& result) {
    json = Json{{"decision", result.decision}, {"reasons", result.reasons}};
}

void from_json(const Json& json, WorkloadThrottleResult& result) {
    result = WorkloadThrottleResult{requireMember<WorkloadThrottleDecision>(json, "decision"),
                                    requireMember<std::vector<std::string>>(json, "reasons")};
}

} // namespace corvane
