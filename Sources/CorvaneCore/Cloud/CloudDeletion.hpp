#pragma once

// Moving a locally present synced item to the Trash, leaving it to the provider's own sync client
// to carry the deletion into the cloud. Acts on one cloudFile finding of the cloud scan whose
// "cloudState" is a known state; an item with nothing on disk (provider-only) is refused, since
// deleting it needs the provider's API. Never throws: a refusal is `skipped` with its sentence, a
// Trash failure is `failed` with the Trash's sentence, and a dry run runs every check (not the
// item's existence) and changes nothing. Nothing is ever deleted permanently.

#include <filesystem>
#include <memory>
#include <string>

#include "CorvaneCore/Foundation/ActionExecution.hpp"
#include "CorvaneCore/Foundation/JsonSupport.hpp"
#include "CorvaneCore/Foundation/ScanRecords.hpp"
#include "CorvaneCore/Platform/TrashMoving.hpp"

namespace corvane {

struct CloudDeletionResult {
    ScanCandidate candidate; // the candidate handed in, unchanged
    ActionExecutionStatus status = ActionExecutionStatus::skipped;
    std::string message;

    bool operator==(const CloudDeletionResult&) const = default;
};

// Keys "candidate", "status", "message", all required.
void to_json(Json& json, const CloudDeletionResult& result);
void from_json(const Json& json, CloudDeletionResult& result);

class CloudDeletionService {
public:
    // The home folder's desktop Trash.
    explicit CloudDeletionService(std::filesystem::path homeDirectory);
    CloudDeletionService(std::filesystem::path homeDirectory, std::shared_ptr<TrashMoving> trash);

    // Goes on when dryRun or confirmed is true; a dry run never changes anything.
    CloudDeletionResult deleteFromCloudAndLocal(const ScanCandidate& candidate, bool dryRun, bool confirmed) const;

private:
    std::filesystem::path homeDirectory_;
    std::filesystem::path resolvedHome_;
    std::shared_ptr<TrashMoving> trash_;
};

} // namespace corvane
