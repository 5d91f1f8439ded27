/*
 * Compares an app's bundle identifier with the running program's and returns either fixed manual
 * steps or a pointer to the standard plan, with JSON conversion for the result.
 */
#include "CorvaneCore/Apps/SelfUninstallPlanner.hpp"

#include <nlohmann/json.hpp>

#include "CorvaneCore/Foundation/CorvaneError.hpp"

namespace corvane {

SelfUninstallPlan SelfUninstallPlanner::plan(const AppRecord& app,
                                             const std::optional<std::string>& currentBundleIdentifier) const {
    // Both identifiers must be present: two empty optionals compare equal, so a plain == would
    // take an app without an identifier for this product.
    if (app.bundleIdentifier && currentBundleIdentifier && *app.bundleIdentifier == *currentBundleIdentifier) {
        return {true,
                {"Quit Corvane before removing the app bundle.",
                 "Use the standalone uninstaller helper or drag Corvane to Trash, then remove reviewed support files.",
                 "Do not remove active quarantine or audit records unless the user explicitly chooses to clear local "
                 "history."}};
    }
    return {false, {"Use the standard uninstall plan for this app."}};
}

void to_json(Json& json, const SelfUninstallPlan& plan) {
    json = Json{{"isSelf", plan.isSelf}, {"instructions", plan.instructions}};
}

void from_json(const Json& json, SelfUninstallPlan& plan) {
    if (!json.is_object()) throw CorvaneError("Expected a JSON object for a self-uninstall plan.");
    // The new value is built before it is assigned, so a throw from either read leaves the
    // caller's plan unchanged.
    plan = {requireMember<bool>(json, "isSelf"), requireMember<std::vector<std::string>>(json, "instructions")};
}

} // namespace corvane
