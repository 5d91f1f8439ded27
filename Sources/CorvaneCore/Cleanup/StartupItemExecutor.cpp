#include "CorvaneCore/Cleanup/StartupItemExecutor.hpp"

#include <cerrno>
#include <chrono>
#include <nlohmann/json.hpp>
#include <system_error>

#include "CorvaneCore/Actions/ActionExecutor.hpp"
#include "CorvaneCore/Foundation/CorvaneError.hpp"
#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"
#include "CorvaneCore/Platform/NoFollowFileOperations.hpp"
#include "CorvaneCore/Platform/Trash.hpp"

namespace corvane {

namespace fs = std::filesystem;
namespace fsu = FileSystemUtilities;
namespace nofollow = NoFollowFileOperations;

namespace {

using Status = ActionExecutionStatus;

// Below the folder at any depth, the folder itself excluded.
bool isStrictlyBelow(const fs::path& item, const fs::path& folder) {
    return item != folder && fsu::isContained(item, folder);
}

// Opens a folder through its resolved place without following any link on the way.
UniqueFileDescriptor openFolder(const fs::path& folder, int& error) {
    return nofollow::openFolderWithoutLinks(nofollow::resolvingParentFolders(folder), error);
}

std::string failureSentence(const std::string& what, int error) {
    return "Could not " + what + ": " + std::generic_category().message(error) + ".";
}

bool isValidDisabledDirectoryName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name != "LaunchAgents" &&
           name.find('/') == std::string::npos && name.find('\0') == std::string::npos;
}

} // namespace

std::string_view toString(StartupItemAction action) { return kStartupItemActionNames.name(action); }

std::optional<StartupItemAction> parseStartupItemAction(std::string_view rawValue) {
    return kStartupItemActionNames.parse(rawValue);
}

void to_json(Json& json, const StartupItemExecutionResult& result) {
    json = Json{{"candidate", result.candidate},
                {"action", result.action},
                {"status", result.status},
                {"message", result.message}};
}

void from_json(const Json& json, StartupItemExecutionResult& result) {
    StartupItemExecutionResult decoded;
    decoded.candidate = requireMember<ScanCandidate>(json, "candidate");
    decoded.action = requireMember<StartupItemAction>(json, "action");
    decoded.status = requireMember<ActionExecutionStatus>(json, "status");
    decoded.message = requireMember<std::string>(json, "message");
    result = std::move(decoded);
}

StartupItemExecutor::StartupItemExecutor(fs::path homeDirectory, std::string disabledDirectoryName,
                                         std::shared_ptr<TrashMoving> trash)
    : homeDirectory_(std::move(homeDirectory)),
      disabledDirectoryName_(std::move(disabledDirectoryName)),
      trash_(std::move(trash)) {
    if (!isValidDisabledDirectoryName(disabledDirectoryName_)) {
        throw CorvaneError("The folder of disabled startup items must be one folder name in Library, other than "
                           "LaunchAgents.");
    }
    if (!trash_) trash_ = std::make_shared<Trash>(homeDirectory_);
}

fs::path StartupItemExecutor::agentsDirectory() const { return homeDirectory_ / "Library" / "LaunchAgents"; }

fs::path StartupItemExecutor::disabledDirectory() const { return homeDirectory_ / "Library" / disabledDirectoryName_; }

RemovalBehavior StartupItemExecutor::confirmationBehavior(StartupItemAction action) {
    switch (action) {
    case StartupItemAction::disable: return RemovalBehavior::disable;
    case StartupItemAction::enable: return RemovalBehavior::update;
    case StartupItemAction::remove: return RemovalBehavior::moveToTrash;
    }
    return RemovalBehavior::unsupported;
}

ScanCandidate StartupItemExecutor::confirmationSubject(const ScanCandidate& candidate, StartupItemAction action) {
    ScanCandidate subject = candidate;
    subject.behavior = confirmationBehavior(action);
    return subject;
}

void StartupItemExecutor::handleDesktopItems(DesktopItems items) {
    if (!items.processRunner) items.processRunner = std::make_shared<ProcessRunner>();
    desktopItems_ = std::move(items);
}

void StartupItemExecutor::recordTo(ActionAuditStore auditStore) { auditStore_ = std::move(auditStore); }

bool StartupItemExecutor::isSupportedUserStartupItem(const fs::path& file) const {
    if (!file.is_absolute()) return false;
    const auto desktopKind = desktopItemKind(file);
    if (desktopKind == DesktopItemKind::userEntry || desktopKind == DesktopItemKind::userUnit) return true;
    const fs::path written = fsu::standardizedPath(file);
    if (written.extension() != ".plist" || fsu::isInSystemCriticalPath(written, homeDirectory_)) return false;
    const fs::path agents = fsu::standardizedPath(agentsDirectory());
    const fs::path disabled = fsu::standardizedPath(disabledDirectory());
    if (!isStrictlyBelow(written, agents) && !isStrictlyBelow(written, disabled)) return false;
    // The same test with links in the folders resolved: a linked sub-folder that leads out of the
    // user's folders does not qualify.
    const fs::path resolved = nofollow::resolvingParentFolders(written);
    if (fsu::isInSystemCriticalPath(resolved, nofollow::fullyResolvedPath(fsu::standardizedPath(homeDirectory_)))) return false;
    return isStrictlyBelow(resolved, nofollow::fullyResolvedPath(agents)) ||
           isStrictlyBelow(resolved, nofollow::fullyResolvedPath(disabled));
}

StartupItemExecutionResult StartupItemExecutor::execute(const ScanCandidate& candidate, StartupItemAction action,
                                                        const std::optional<ActionConfirmationToken>& token) const {
    auto result = decide(candidate, action, token);
    if (auditStore_) {
        try {
            auditStore_->append(ActionAuditEvent::record(confirmationSubject(candidate, action), result.status,
                                                         result.message,
                                                         token ? std::optional<std::string>(token->id) : std::nullopt));
        } catch (...) {
            // A failing audit log never undoes the change, but the result must not read as recorded.
            result.message += ActionExecutor::auditNotRecordedSentence;
        }
    }
    return result;
}

StartupItemExecutionResult StartupItemExecutor::decide(const ScanCandidate& candidate, StartupItemAction action,
                                                       const std::optional<ActionConfirmationToken>& token) const {
    const auto skipped = [&](const char* message) {
        return StartupItemExecutionResult{candidate, action, Status::skipped, message};
    };
    if (candidate.kind != CandidateKind::brokenLoginItem && candidate.kind != CandidateKind::loginItem &&
        candidate.kind != CandidateKind::backgroundItem) {
        return skipped(unsupportedItemMessage);
    }
    const ScanCandidate subject = confirmationSubject(candidate, action);
    if (!token || !token->validates(subject, std::chrono::system_clock::now())) return skipped(tokenRequiredMessage);
    if (!candidate.path) return skipped(missingPathMessage);
    const fs::path file = fsu::expandingHomeRelativePath(*candidate.path, homeDirectory_);
    const DesktopItemKind desktopKind = desktopItemKind(file);
    if (desktopKind == DesktopItemKind::systemItem ||
        (desktopKind == DesktopItemKind::systemEntry && action == StartupItemAction::remove)) {
        return skipped(systemToolsMessage);
    }
    if (desktopKind == DesktopItemKind::none && !isSupportedUserStartupItem(file)) return skipped(notUserOwnedMessage);
    // Single use: the confirmation is spent now, right before the change.
    if (!token->redeem(subject, std::chrono::system_clock::now())) return skipped(tokenRequiredMessage);

    const fs::path item = fsu::standardizedPath(file);
    switch (desktopKind) {
    case DesktopItemKind::userEntry:
    case DesktopItemKind::systemEntry: return changeEntry(candidate, action, item, desktopKind);
    case DesktopItemKind::userUnit: return changeUnit(candidate, action, item);
    case DesktopItemKind::none:
    case DesktopItemKind::systemItem: break;
    }
    switch (action) {
    case StartupItemAction::disable: return disable(candidate, item);
    case StartupItemAction::enable: return enable(candidate, item);
    case StartupItemAction::remove: return remove(candidate, item);
    }
    return skipped(unsupportedItemMessage);
}

StartupItemExecutionResult StartupItemExecutor::disable(const ScanCandidate& candidate, const fs::path& file) const {
    const auto failed = [&](std::string message) {
        return StartupItemExecutionResult{candidate, StartupItemAction::disable, Status::failed, std::move(message)};
    };
    const fs::path folder = disabledDirectory();
    std::error_code created;
    fs::create_directories(folder, created);
    if (created) return failed(failureSentence("create the folder " + folder.string(), created.value()));

    int error = 0;
    const auto destination = openFolder(folder, error);
    if (!destination.valid()) return failed(failureSentence("open the folder " + folder.string(), error));
    const auto source = openFolder(file.parent_path(), error);
    if (!source.valid()) return failed(failureSentence("open the folder " + file.parent_path().string(), error));

    const std::string preferred = file.filename().string();
    for (long number = 1;; ++number) {
        const std::string name = fsu::numberedName(preferred, number);
        if (nofollow::entryExists(destination.get(), name)) continue;
        error = nofollow::renameWithoutReplacing(source.get(), preferred, destination.get(), name);
        if (error == EEXIST) continue;  // taken since the test: try the next number
        if (error != 0) return failed(failureSentence("move " + file.string() + " to " + folder.string(), error));
        return {candidate, StartupItemAction::disable, Status::completed,
                "Disabled by moving to " + (folder / name).string() + "."};
    }
}

StartupItemExecutionResult StartupItemExecutor::enable(const ScanCandidate& candidate, const fs::path& file) const {
    const auto failed = [&](std::string message) {
        return StartupItemExecutionResult{candidate, StartupItemAction::enable, Status::failed, std::move(message)};
    };
    const std::string name = file.filename().string();
    int error = 0;

    // The copy in the disabled folder comes back when there is one; otherwise the file itself.
    fs::path sourceFolder = file.parent_path();
    UniqueFileDescriptor source;
    if (auto disabled = openFolder(disabledDirectory(), error); disabled.valid() && nofollow::entryExists(disabled.get(), name)) {
        sourceFolder = disabledDirectory();
        source = std::move(disabled);
    }

    const fs::path agents = agentsDirectory();
    const fs::path destination = agents / name;
    std::error_code created;
    fs::create_directories(agents, created);
    if (created) return failed(failureSentence("create the folder " + agents.string(), created.value()));

    if (fsu::standardizedPath(sourceFolder / name) != fsu::standardizedPath(destination)) {
        if (!source.valid()) source = openFolder(sourceFolder, error);
        if (!source.valid()) return failed(failureSentence("open the folder " + sourceFolder.string(), error));
        const auto target = openFolder(agents, error);
        if (!target.valid()) return failed(failureSentence("open the folder " + agents.string(), error));
        error = nofollow::renameWithoutReplacing(source.get(), name, target.get(), name);
        if (error != 0) {
            return failed(failureSentence("move " + (sourceFolder / name).string() + " to " + agents.string(), error));
        }
    }
    return {candidate, StartupItemAction::enable, Status::completed, "Enabled at " + destination.string() + "."};
}

StartupItemExecutionResult StartupItemExecutor::remove(const ScanCandidate& candidate, const fs::path& file) const {
    try {
        trash_->moveToTrash(nofollow::resolvingParentFolders(file));
    } catch (const std::exception& error) {
        return {candidate, StartupItemAction::remove, Status::failed, error.what()};
    }
    return {candidate, StartupItemAction::remove, Status::completed, removedMessage};
}

} // namespace corvane
