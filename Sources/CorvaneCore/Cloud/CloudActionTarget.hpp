#pragma once

// The location a cloud eviction or deletion acts on and the path guards both pass, each refusal
// with the caller's own sentence.
//
// The candidate's path is "~", "~/rest" or absolute; any other text cannot lie inside the home
// folder and is refused as outside it. The guards test both the written path and the path with
// its folders resolved, so a folder inside the home that links to /etc or to another disk does
// not pass on its written name alone; the action itself then reaches the item without following
// any link (ActionTargetPath::open).

#include <filesystem>
#include <optional>
#include <string_view>

#include "CorvaneCore/Actions/ActionTargetPath.hpp"

namespace corvane {

// In the order the guards run.
enum class CloudActionRefusal { unsafeRoot, systemCritical, outsideHome, symbolicLink };

struct CloudActionTargetCheck {
    std::optional<ActionTarget> target;         // present when the path could be placed
    std::optional<CloudActionRefusal> refusal;  // the first guard that applies
};

CloudActionTargetCheck checkCloudActionTarget(std::string_view candidatePath, const std::filesystem::path& homeDirectory,
                                              const std::filesystem::path& resolvedHome);

} // namespace corvane
