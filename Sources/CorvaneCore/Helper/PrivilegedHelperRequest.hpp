#pragma once

// The records of one privileged request and its verdict. The helper acts on the app's behalf in
// exactly two ways: it changes one reviewed finding on disk (removes it, moves it to the Trash or
// quarantines it), or it runs one approved maintenance task. A request names which, with the
// finding and the user's confirmation, or the task; PrivilegedHelperPolicy answers with a
// decision that always carries a full-sentence reason, approvals included.
//
// JSON: keys are the field names. A request writes "operation" and "requestedAt" always and each
// optional field only when present; reading requires those two (an operation outside the four
// raw values, a malformed nested record or date makes the request unreadable, CorvaneError).
// "maintenanceTaskKey" is the task key's raw value ("dns", "time-machine", ...); dates are the
// store form (whole-second ISO 8601). A decision's "allowed" and "reason" are both required.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "CorvaneCore/Foundation/ActionExecution.hpp"
#include "CorvaneCore/Foundation/EnumTable.hpp"
#include "CorvaneCore/Foundation/JsonSupport.hpp"
#include "CorvaneCore/Foundation/RemovalBehavior.hpp"
#include "CorvaneCore/Foundation/ScanRecords.hpp"
#include "CorvaneCore/Maintenance/MaintenanceTaskPlan.hpp"

namespace corvane {

// The first three are the file-system operations, the last the maintenance one.
enum class PrivilegedHelperOperation {
    removeFileSystemItem,
    moveFileSystemItemToTrash,
    quarantineThreat,
    runApprovedMaintenanceTask,
};

inline constexpr EnumTable<PrivilegedHelperOperation, 4> kPrivilegedHelperOperationNames{{{
    {PrivilegedHelperOperation::removeFileSystemItem, "removeFileSystemItem"},
    {PrivilegedHelperOperation::moveFileSystemItemToTrash, "moveFileSystemItemToTrash"},
    {PrivilegedHelperOperation::quarantineThreat, "quarantineThreat"},
    {PrivilegedHelperOperation::runApprovedMaintenanceTask, "runApprovedMaintenanceTask"},
}}};

std::string_view toString(PrivilegedHelperOperation operation);
std::optional<PrivilegedHelperOperation> parsePrivilegedHelperOperation(std::string_view rawValue);

CORVANE_JSON_ENUM(PrivilegedHelperOperation, kPrivilegedHelperOperationNames)

// The removal behaviour a file-system operation carries out (both the safety decision and the
// candidate itself must name it); nothing for the maintenance operation.
std::optional<RemovalBehavior> requiredBehavior(PrivilegedHelperOperation operation);

struct PrivilegedHelperRequest {
    PrivilegedHelperOperation operation = PrivilegedHelperOperation::moveFileSystemItemToTrash;
    // The reviewed finding a file-system operation acts on.
    std::optional<ScanCandidate> candidate;
    std::optional<MaintenanceTaskKey> maintenanceTaskKey;
    // The reclaim target handed to the task planner (Time Machine thinning); absent keeps the
    // planner's default.
    std::optional<std::int64_t> maintenanceTargetBytes;
    // The volume handed to the task planner; "/" when absent.
    std::optional<std::string> maintenanceVolumePath;
    std::optional<ActionConfirmationToken> confirmationToken;
    // When the client built the request; carried only, never consulted.
    Date requestedAt{};

    bool operator==(const PrivilegedHelperRequest&) const = default;
};

void to_json(Json& json, const PrivilegedHelperRequest& request);
void from_json(const Json& json, PrivilegedHelperRequest& request);

struct PrivilegedHelperDecision {
    bool allowed = false;
    std::string reason;

    bool operator==(const PrivilegedHelperDecision&) const = default;
};

void to_json(Json& json, const PrivilegedHelperDecision& decision);
void from_json(const Json& json, PrivilegedHelperDecision& decision);

} // namespace corvane
