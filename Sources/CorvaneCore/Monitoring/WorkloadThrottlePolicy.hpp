#pragma once

// Whether background work should go on, slow down or stop, judged from the battery, the thermal
// state, the processor load, a running video call and Low Power Mode. Pure and immutable: it reads
// only the values it is given, so it may be evaluated on any thread.
//
// Reasons are collected in a fixed order (Low Power Mode, video call, thermal pressure, battery,
// CPU load); a battery, thermal or video-call reason pauses, any other reason throttles, and no
// reason proceeds with the single sentence "No throttling condition detected.".

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "CorvaneCore/Foundation/EnumTable.hpp"
#include "CorvaneCore/Foundation/SystemSnapshot.hpp"

namespace corvane {

enum class WorkloadThrottleDecision { proceed, throttle, pause };

inline constexpr EnumTable<WorkloadThrottleDecision, 3> kWorkloadThrottleDecisionNames{{{
    {WorkloadThrottleDecision::proceed, "proceed"},
    {WorkloadThrottleDecision::throttle, "throttle"},
    {WorkloadThrottleDecision::pause, "pause"},
}}};

std::string_view toString(WorkloadThrottleDecision decision);
std::optional<WorkloadThrottleDecision> parseWorkloadThrottleDecision(std::string_view rawValue);

CORVANE_JSON_ENUM(WorkloadThrottleDecision, kWorkloadThrottleDecisionNames)

struct WorkloadContext {
    BatteryMetric battery;                 // percent and isCharging are read
    MemoryMetric memory;                   // activeProcessorCount and thermalState are read
    std::optional<double> cpuLoadAverage;  // whole machine, compared per active processor
    bool videoCallActive = false;
    bool lowPowerModeEnabled = false;
    bool operator==(const WorkloadContext&) const = default;
};

struct WorkloadThrottleResult {
    WorkloadThrottleDecision decision = WorkloadThrottleDecision::proceed;
    std::vector<std::string> reasons;  // never empty from evaluate()
    bool operator==(const WorkloadThrottleResult&) const = default;
};

struct WorkloadThrottlePolicy {
    long long lowBatteryThresholdPercent;  // at or below it an unplugged battery pauses
    double highLoadPerCoreThreshold;       // load per active processor at or above it throttles

    WorkloadThrottleResult evaluate(const WorkloadContext& context) const;
};

void to_json(Json& json, const WorkloadContext& context);
void from_json(const Json& json, WorkloadContext& context);
void to_json(Json& json, const WorkloadThrottleResult& result);
void from_json(const Json& json, WorkloadThrottleResult& result);

} // namespace corvane
