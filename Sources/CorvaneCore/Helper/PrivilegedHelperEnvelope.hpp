#pragma once

// The helper's wire format: the execution envelope around one request, and the response envelope
// around its outcome. No transport carries them: the helper tool reads neither standard input nor
// a request file, and nothing in the programs builds a service. Whatever transport comes must
// admit only clients that satisfy the helper's code-signing requirement before it hands an
// envelope over; `clientIdentifier` authenticates nothing.
//
// JSON: keys are the field names; dates the store form (whole-second ISO 8601), ids upper-case
// UUIDs. An execution envelope always writes all five fields; reading, only "request" is required:
// a missing "id" is a new random id (so two readings of the same text differ), a missing "dryRun"
// is true and a missing "allowPermanentDelete" false (an envelope that leaves the flags out is a
// dry run that cannot delete permanently), a missing "clientIdentifier" is "Corvane.app". A
// response requires every key except the two results, which are written only when present.

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "CorvaneCore/Foundation/ActionExecution.hpp"
#include "CorvaneCore/Foundation/EnumTable.hpp"
#include "CorvaneCore/Foundation/JsonSupport.hpp"
#include "CorvaneCore/Helper/PrivilegedHelperRequest.hpp"
#include "CorvaneCore/Maintenance/MaintenanceExecutor.hpp"

namespace corvane {

struct PrivilegedHelperExecutionRequest {
    static constexpr std::string_view defaultClientIdentifier = "Corvane.app";

    std::string id = makeUUID();
    PrivilegedHelperRequest request;
    bool dryRun = true;
    bool allowPermanentDelete = false;
    // The client's own name for itself; carried, never consulted.
    std::string clientIdentifier = std::string(defaultClientIdentifier);

    bool operator==(const PrivilegedHelperExecutionRequest&) const = default;
};

void to_json(Json& json, const PrivilegedHelperExecutionRequest& envelope);
void from_json(const Json& json, PrivilegedHelperExecutionRequest& envelope);

enum class PrivilegedHelperResponseStatus {
    rejected,   // refused before anything was done
    dryRun,     // allowed; nothing done because a dry run was asked for
    skipped,    // allowed, but the executor or the maintenance step declined to act
    completed,  // carried out
    failed,     // tried and failed
};

inline constexpr EnumTable<PrivilegedHelperResponseStatus, 5> kPrivilegedHelperResponseStatusNames{{{
    {PrivilegedHelperResponseStatus::rejected, "rejected"},
    {PrivilegedHelperResponseStatus::dryRun, "dryRun"},
    {PrivilegedHelperResponseStatus::skipped, "skipped"},
    {PrivilegedHelperResponseStatus::completed, "completed"},
    {PrivilegedHelperResponseStatus::failed, "failed"},
}}};

std::string_view toString(PrivilegedHelperResponseStatus status);
std::optional<PrivilegedHelperResponseStatus> parsePrivilegedHelperResponseStatus(std::string_view rawValue);

CORVANE_JSON_ENUM(PrivilegedHelperResponseStatus, kPrivilegedHelperResponseStatusNames)

struct PrivilegedHelperResponse {
    std::string requestID;  // the id of the envelope answered
    Date generatedAt{};     // the instant handed to the service
    PrivilegedHelperResponseStatus status = PrivilegedHelperResponseStatus::rejected;
    PrivilegedHelperDecision decision;
    // Present only after a file-system operation was handed to the action executor.
    std::optional<ActionExecutionResult> actionResult;
    // Present only after the maintenance step ran.
    std::optional<MaintenanceExecutionResult> maintenanceResult;
    std::string message;  // one full sentence for the user

    bool operator==(const PrivilegedHelperResponse&) const = default;
};

void to_json(Json& json, const PrivilegedHelperResponse& response);
void from_json(const Json& json, PrivilegedHelperResponse& response);

} // namespace corvane
