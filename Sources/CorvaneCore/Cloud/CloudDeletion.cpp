/*
 * Checks one cloud finding and moves its local item to the Trash, reporting the outcome in a
 * result that carries the candidate back. Kind, state, consent and presence of a path are tested
 * first, then checkCloudActionTarget judges the path, and a dry run stops there. A real run opens
 * the item through ActionTargetPath and hands the opened folder to the Trash. Both home paths are
 * fixed at construction.
 */
#include "CorvaneCore/Cloud/CloudDeletion.hpp"

#include <exception>
#include <system_error>
#include <utility>
#include <variant>

#include <nlohmann/json.hpp>

#include "CorvaneCore/Cloud/CloudActionTarget.hpp"
#include "CorvaneCore/Foundation/CloudFileState.hpp"
#include "CorvaneCore/Platform/Trash.hpp"

namespace corvane {

void to_json(Json& json, const CloudDeletionResult& result) {
    json = Json{{"candidate", result.candidate}, {"status", result.status}, {"message", result.message}};
}

void from_json(const Json& json, CloudDeletionResult& result) {
    result.candidate = requireMember<ScanCandidate>(json, "candidate");
    result.status = requireMember<ActionExecutionStatus>(json, "status");
    result.message = requireMember<std::string>(json, "message");
}

// homeDirectory is copied for both arguments, not moved: their order of evaluation is unspecified,
// so a move could leave the Trash an empty path.
CloudDeletionService::CloudDeletionService(std::filesystem::path homeDirectory)
    : CloudDeletionService(homeDirectory, std::make_shared<Trash>(homeDirectory)) {}

// resolvedHome_ is computed from homeDirectory_, which must stay declared before it, as members
// are initialised in declaration order.
CloudDeletionService::CloudDeletionService(std::filesystem::path homeDirectory, std::shared_ptr<TrashMoving> trash)
    : homeDirectory_(std::move(homeDirectory)), resolvedHome_(ActionTargetPath::resolvedHome(homeDirectory_)),
      trash_(std::move(trash)) {}

CloudDeletionResult CloudDeletionService::deleteFromCloudAndLocal(const ScanCandidate& candidate, bool dryRun,
                                                                  bool confirmed) const {
    const auto finish = [&](ActionExecutionStatus status, std::string message) {
        return CloudDeletionResult{candidate, status, std::move(message)};
    };
    const auto skip = [&](const char* sentence) { return finish(ActionExecutionStatus::skipped, sentence); };
    // Shared because a link can be found at two points: by the path check, or later while the item
    // is being opened.
    static constexpr const char* linkSentence = "Cloud deletion does not operate on symbolic links.";

    if (candidate.kind != CandidateKind::cloudFile) {
        return skip("Only cloud file candidates can be deleted through the cloud deletion workflow.");
    }
    const auto* stateText = metadataValue(candidate, "cloudState");
    const auto state = stateText ? parseCloudFileState(*stateText) : std::nullopt;
    // Missing metadata, text that does not parse and the state unknown all end here, so the later
    // steps deal with a known state.
    if (!state || *state == CloudFileState::unknown) return skip("Corvane never deletes cloud items with unknown sync state.");
    // A dry run needs no confirmation; a real run without it ends before the path is looked at.
    if (!dryRun && !confirmed) return skip("Cloud deletion requires explicit destructive confirmation.");
    if (!candidate.path) return skip("Cloud deletion requires a local provider path or a provider API item reference.");

    const auto check = checkCloudActionTarget(*candidate.path, homeDirectory_, resolvedHome_);
    if (check.refusal) {
        switch (*check.refusal) {
        case CloudActionRefusal::unsafeRoot: return skip("Cloud deletion will not touch filesystem, volume, users, or home-directory roots.");
        case CloudActionRefusal::systemCritical: return skip("Cloud deletion will not touch system-critical paths.");
        case CloudActionRefusal::outsideHome: return skip("Cloud deletion only supports local provider items inside the current home directory.");
        case CloudActionRefusal::symbolicLink: break;
        }
        return skip(linkSentence);
    }
    // target is present here, since the check sets a refusal whenever it has none.
    const auto& target = *check.target;
    // Stops before the item is opened, so a dry run reports completed even when nothing exists at
    // the path.
    if (dryRun) {
        const char* trashNote = hasMetadataValue(candidate, "providerTrashSupported", "true")
                                    ? "Provider trash or recently deleted recovery is expected where the provider supports it."
                                    : "This provider did not advertise trash/recently deleted support.";
        return finish(ActionExecutionStatus::completed, "Dry run: would delete " + target.writtenPath.string() +
                                                            " from the local sync root and provider state after confirmation. " +
                                                            trashNote);
    }

    // Reached without following any link, and moved out of the folder that was opened.
    const auto opened = ActionTargetPath::open(target);
    if (const auto* failure = std::get_if<ActionItemFailure>(&opened)) {
        switch (failure->absence) {
        case ActionItemAbsence::missing: return skip("Provider-only cloud deletion needs a configured provider API connector before execution.");
        case ActionItemAbsence::symbolicLink: return skip(linkSentence);
        // Unlike a missing item or a link, these count as failed and carry the system's text for
        // the error code.
        case ActionItemAbsence::changed:
        case ActionItemAbsence::error: break;
        }
        return finish(ActionExecutionStatus::failed, "Could not reach " + target.writtenPath.string() + ": " +
                                                         std::generic_category().message(failure->code) + ".");
    }
    try {
        // The folder handle is lent from opened, which must stay alive until the move returns.
        trash_->moveEntryToTrash(std::get<OpenedActionItem>(opened).folder.get(), target.walkPath);
    } catch (const std::exception& error) {
        return finish(ActionExecutionStatus::failed, error.what());
    }
    // Completed means the local move succeeded; no answer from the provider is awaited.
    return finish(ActionExecutionStatus::completed,
                  "Moved cloud item to Trash. The provider client is expected to sync deletion according to its recovery policy.");
}

} // namespace corvane
