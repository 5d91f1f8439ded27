/*
 * Decides how often the menu monitor polls and which kinds it may read, and converts that decision
 * to and from JSON. The evaluation returns at the first case that matches: switched off, the
 * workload verdict, low battery, then normal. Reduced and paused sets are cut from the enabled set
 * in the settings, so a decision never adds a kind that was not enabled there.
 */
#include "CorvaneCore/Monitoring/MenuMonitorResourcePolicy.hpp"

#include <algorithm>
#include <iterator>
#include <limits>

#include <nlohmann/json.hpp>

#include "CorvaneCore/Foundation/CorvaneSettings.hpp"

namespace corvane {

namespace {

// The algorithm needs both ranges sorted the same way, which std::set ensures. Results arrive in
// order, so the end hint keeps insertion cheap.
std::set<MenuMonitorKind> resourcePolicyIntersection(const std::set<MenuMonitorKind>& a, const std::set<MenuMonitorKind>& b) {
    std::set<MenuMonitorKind> result;
    std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::inserter(result, result.end()));
    return result;
}

// Argument order matters: this keeps what is in the first set and not in the second.
std::set<MenuMonitorKind> resourcePolicyDifference(const std::set<MenuMonitorKind>& a, const std::set<MenuMonitorKind>& b) {
    std::set<MenuMonitorKind> result;
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::inserter(result, result.end()));
    return result;
}

long long resourcePolicySaturatingAdd(long long a, long long b) {
    long long sum = 0;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    // A sum can overflow only when both operands have the same sign, so the sign of b tells which
    // limit was passed. The maximum minus 5, plus 10, stays at the maximum.
    return b > 0 ? std::numeric_limits<long long>::max() : std::numeric_limits<long long>::min();
}

} // namespace

std::string_view toString(MenuMonitorResourceMode mode) { return kMenuMonitorResourceModeNames.name(mode); }

std::optional<MenuMonitorResourceMode> parseMenuMonitorResourceMode(std::string_view rawValue) {
    return kMenuMonitorResourceModeNames.parse(rawValue);
}

MenuMonitorResourcePolicy MenuMonitorResourcePolicy::defaultPolicy() {
    using enum MenuMonitorKind;
    // The values fill the struct by position: normal, reduced and paused intervals, then
    // expensive, then essential kinds. Reordering the fields would still compile but change their
    // meaning.
    return {30, 120, 300, {network, devices, recommendations}, {storage, swapHealth, battery, protection}};
}

MenuMonitorResourceDecision MenuMonitorResourcePolicy::evaluate(const CorvaneSettings& settings,
                                                                const SystemSnapshot& snapshot,
                                                                const std::optional<WorkloadThrottleResult>& workloadResult) const {
    if (!settings.menuMonitorEnabled) {
        return {MenuMonitorResourceMode::paused, pausedRefreshIntervalSeconds, {}, {"Menu monitor is disabled."}};
    }
    const long long threshold = settings.menuLowBatteryPercentThreshold;
    // A result passed in wins outright, even where the snapshot would lead to another verdict.
    const WorkloadThrottleResult workload =
        workloadResult ? *workloadResult
                       : WorkloadThrottlePolicy{threshold, highLoadPerCoreThreshold}.evaluate(
                             WorkloadContext{snapshot.battery, snapshot.memory, std::nullopt, false, false});
    const auto& enabled = settings.enabledMenuMonitors;
    switch (workload.decision) {
    case WorkloadThrottleDecision::pause:
        return {MenuMonitorResourceMode::paused, pausedRefreshIntervalSeconds,
                resourcePolicyIntersection(enabled, essentialPausedMonitors), workload.reasons};
    case WorkloadThrottleDecision::throttle: {
        // Works on a copy, since the low-battery case still needs network among the expensive
        // kinds. With the default policy, throttling drops devices and recommendations only.
        auto dropped = expensiveMonitors;
        dropped.erase(MenuMonitorKind::network);
        return {MenuMonitorResourceMode::reduced, reducedRefreshIntervalSeconds, resourcePolicyDifference(enabled, dropped),
                workload.reasons};
    }
    // Proceeding is not yet normal: the battery test below can still reduce polling.
    case WorkloadThrottleDecision::proceed: break;
    }
    const auto& battery = snapshot.battery;
    // The margin starts saving before the workload policy's own battery limit is reached. With a
    // threshold of 20, an unplugged battery at 30 percent reduces polling and one at 31 does not.
    if (battery.isCharging == false && battery.percent &&
        *battery.percent <= resourcePolicySaturatingAdd(threshold, 10)) {
        return {MenuMonitorResourceMode::reduced, reducedRefreshIntervalSeconds,
                resourcePolicyDifference(enabled, expensiveMonitors), {"Battery is low enough to reduce menu polling."}};
    }
    return {MenuMonitorResourceMode::normal, normalRefreshIntervalSeconds, enabled,
            {"Menu monitor resource usage is within budget."}};
}

void to_json(Json& json, const MenuMonitorResourceDecision& decision) {
    Json monitors = Json::array();
    // The set iterates in sorted order, so equal decisions produce equal arrays.
    for (const auto kind : decision.enabledMonitors) monitors.push_back(kind);
    json = Json{{"mode", decision.mode},
                {"refreshIntervalSeconds", decision.refreshIntervalSeconds},
                {"enabledMonitors", std::move(monitors)},
                {"reasons", decision.reasons}};
}

void from_json(const Json& json, MenuMonitorResourceDecision& decision) {
    // Decoding goes into a local first, so an exception from a bad member leaves the caller's
    // decision as it was. Repeated kinds in the array collapse in the set.
    MenuMonitorResourceDecision decoded;
    decoded.mode = requireMember<MenuMonitorResourceMode>(json, "mode");
    decoded.refreshIntervalSeconds = requireMember<double>(json, "refreshIntervalSeconds");
    for (const auto kind : requireMember<std::vector<MenuMonitorKind>>(json, "enabledMonitors")) {
        decoded.enabledMonitors.insert(kind);
    }
    decoded.reasons = requireMember<std::vector<std::string>>(json, "reasons");
    decision = std::move(decoded);
}

} // namespace corvane
