#pragma once

// Recognises that the application to uninstall is this product itself, and then gives written
// steps in place of an automatic uninstall (a running program cannot safely remove its own
// bundle and records). JSON: {"isSelf", "instructions"}.

#include <optional>
#include <string>
#include <vector>

#include "CorvaneCore/Apps/AppRecord.hpp"
#include "CorvaneCore/Foundation/JsonSupport.hpp"

namespace corvane {

struct SelfUninstallPlan {
    bool isSelf = false;
    std::vector<std::string> instructions;

    bool operator==(const SelfUninstallPlan&) const = default;
};

void to_json(Json& json, const SelfUninstallPlan& plan);
void from_json(const Json& json, SelfUninstallPlan& plan);

struct SelfUninstallPlanner {
    // This product when both identifiers are present and equal (exact text).
    SelfUninstallPlan plan(const AppRecord& app, const std::optional<std::string>& currentBundleIdentifier) const;
};

} // namespace corvane
