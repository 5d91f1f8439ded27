/*
 * Decides whether one scan finding may lose its downloaded copy and, if so, hands the path to the
 * evictor the service was built with. The decision is a chain of early returns that runs from the
 * finding's metadata, through the caller's confirmation, to the path checks and finally the
 * evictor, so the first rule that fails picks the message. The home directory is resolved once, in
 * the constructor, and reused by each call.
 */
#include "CorvaneCore/Cloud/CloudEviction.hpp"

#include <system_error>
#include <utility>
#include <variant>

#include <nlohmann/json.hpp>

#include "CorvaneCore/Cloud/CloudActionTarget.hpp"
#include "CorvaneCore/Foundation/CloudFileState.hpp"

namespace corvane {

void to_json(Json& json, const CloudEvictionResult& result) {
    json = Json{{"candidate", result.candidate}, {"status", result.status}, {"message", result.message}};
}

void from_json(const Json& json, CloudEvictionResult& result) {
    result.candidate = requireMember<ScanCandidate>(json, "candidate");
    result.status = requireMember<ActionExecutionStatus>(json, "status");
    result.message = requireMember<std::string>(json, "message");
}

// The service itself stops at isAvailable() and never gets here; a direct caller receives the same
// sentence.
std::optional<std::string> LinuxCloudItemEvictor::evict(const std::filesystem::path&) const {
    return std::string(CloudEvictionService::unavailableMessage);
}

const LinuxCloudItemEvictor& LinuxCloudItemEvictor::shared() {
    static const LinuxCloudItemEvictor evictor;
    return evictor;
}

std::optional<std::string> RecordingCloudItemEvictor::evict(const std::filesystem::path& item) const {
    // Recorded before the outcome is known, so evictedItems() also lists attempts that answer with
    // `failure`.
    evicted_.push_back(item);
    return failure;
}

// resolvedHome_ is computed from the member because the parameter has already been moved from.
// This relies on homeDirectory_ being declared before it.
CloudEvictionService::CloudEvictionService(std::filesystem::path homeDirectory, const CloudItemEvicting& evictor)
    : homeDirectory_(std::move(homeDirectory)), resolvedHome_(ActionTargetPath::resolvedHome(homeDirectory_)),
      evictor_(&evictor) {}

CloudEvictionResult CloudEvictionService::evictLocalCopy(const ScanCandidate& candidate, bool dryRun, bool confirmed) const {
    const auto finish = [&](ActionExecutionStatus status, std::string message) {
        return CloudEvictionResult{candidate, status, std::move(message)};
    };
    const auto skip = [&](const char* sentence) { return finish(ActionExecutionStatus::skipped, sentence); };

    if (candidate.kind != CandidateKind::cloudFile) return skip("Only cloud file candidates can be evicted.");
    const auto* stateText = metadataValue(candidate, "cloudState");
    const auto state = stateText ? parseCloudFileState(*stateText) : std::nullopt;
    // A missing cloudState leaves the optional empty, which equals neither value, so a finding
    // without a state is refused.
    if (state != CloudFileState::locallyCached && state != CloudFileState::fullySynced) {
        return skip("Corvane only evicts local copies when cloud state proves an original remains in the provider.");
    }
    // The flag alone does not refuse: it counts only when the finding also carries a
    // cloudStateSource.
    if (hasMetadataValue(candidate, "evictionSupported", "false") && metadataValue(candidate, "cloudStateSource")) {
        return skip("This provider does not expose a supported local eviction action for this item.");
    }
    if (!dryRun && !confirmed) return skip("Cloud eviction requires explicit confirmation.");
    if (!candidate.path) return skip("Cloud eviction requires a file path.");

    const auto check = checkCloudActionTarget(*candidate.path, homeDirectory_, resolvedHome_);
    if (check.refusal) {
        switch (*check.refusal) {
        case CloudActionRefusal::unsafeRoot: return skip("Cloud eviction will not touch filesystem, volume, users, or home-directory roots.");
        case CloudActionRefusal::systemCritical: return skip("Cloud eviction will not touch system-critical paths.");
        case CloudActionRefusal::outsideHome: return skip("Cloud eviction only supports local provider items inside the current home directory.");
        case CloudActionRefusal::symbolicLink: break;
        }
        // Reached by symbolicLink and by any refusal without a case above, so a refused target
        // never gets to the dereference of check.target below.
        return skip("Cloud eviction does not operate on symbolic links.");
    }
    const auto& target = *check.target;
    // A system that cannot evict never reports that it would.
    if (!evictor_->isAvailable()) return finish(ActionExecutionStatus::failed, unavailableMessage);
    if (dryRun) {
        return finish(ActionExecutionStatus::completed, "Dry run: would evict the local copy at " + target.writtenPath.string() +
                                                            " while keeping the cloud original.");
    }

    // Tells a link, a missing item and other errors apart directly before the eviction.
    const auto opened = ActionTargetPath::open(target);
    if (const auto* failure = std::get_if<ActionItemFailure>(&opened)) {
        if (failure->absence == ActionItemAbsence::symbolicLink) return skip("Cloud eviction does not operate on symbolic links.");
        // A missing item is reported with the system's text for ENOENT; other failures use the
        // code that the open returned.
        const int code = failure->absence == ActionItemAbsence::missing ? ENOENT : failure->code;
        return finish(ActionExecutionStatus::failed, "Could not evict " + target.writtenPath.string() + ": " +
                                                         std::generic_category().message(code) + ".");
    }
    // The evictor works on walkPath, while the messages show writtenPath.
    if (auto error = evictor_->evict(target.walkPath)) return finish(ActionExecutionStatus::failed, std::move(*error));
    return finish(ActionExecutionStatus::completed, "Evicted local cloud copy while preserving the cloud original.");
}

} // namespace corvane
