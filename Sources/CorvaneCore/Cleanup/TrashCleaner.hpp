#pragma once

// Empties Trash bins found by the cleanup scanner. A Trash finding carries the behaviour
// removePermanently: its bin's contents are deleted for good, item by item, and only with a
// confirmation token this process issued for exactly that finding and behaviour. Items that
// cannot be read, or that lie inside a system-critical location, stay in place and are counted
// as preserved. Nothing is ever followed through a symbolic link: the bin is opened one path
// component at a time without following links, and a link inside the bin is removed as a link
// (its target stays).
//
// Every emptying appends one event to the audit log when an audit store is given. Trash
// findings whose behaviour was changed to anything else (for example by the safety rules) are
// handed to the shared action executor, which audits them itself.

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CorvaneCore/Actions/ActionAuditStore.hpp"
#include "CorvaneCore/Cleanup/TrashBins.hpp"
#include "CorvaneCore/Foundation/ActionExecution.hpp"
#include "CorvaneCore/Foundation/ScanRecords.hpp"

namespace corvane {

class TrashCleaner {
public:
    // Runs one finding through the shared action executor (with permanent delete allowed and high
    // risk not allowed) and returns its result.
    using ActionExecuting =
        std::function<ActionExecutionResult(const ScanCandidate&, const std::optional<ActionConfirmationToken>&)>;

    // The home folder resolves "~" paths and names the user's own bins.
    explicit TrashCleaner(std::filesystem::path homeDirectory);

    // One result per finding of kind trash, in input order; other findings are ignored. Tokens
    // are looked up by finding id. Never throws.
    std::vector<ActionExecutionResult> empty(const std::vector<ScanCandidate>& candidates,
                                             const std::map<std::string, ActionConfirmationToken>& confirmationTokens) const;

    // Empties one bin behind the guards: a fresh token, a path, a supported bin, not system
    // critical, listable contents. Refusals are "skipped", failures "failed".
    ActionExecutionResult emptyTrashContents(const ScanCandidate& candidate,
                                             const std::optional<ActionConfirmationToken>& confirmationToken) const;

    // Whether the folder is a bin that may be emptied (see supportedTrashBin()).
    bool isSupportedTrashRoot(const std::filesystem::path& folder) const;

    std::filesystem::path homeDirectory;
    // Where "Volumes" is looked up; "/" in the app.
    std::filesystem::path systemRoot = "/";
    // Lists the desktop's Trash bins; when empty, the platform's Trash for the home folder.
    std::shared_ptr<const TrashMoving> trash;
    // Receives one event per emptying when present.
    std::optional<ActionAuditStore> auditStore;
    // Receives the Trash findings whose behaviour is not removePermanently.
    ActionExecuting actionExecutor;

private:
    ActionExecutionResult emptyBin(const ScanCandidate& candidate,
                                   const std::optional<ActionConfirmationToken>& confirmationToken) const;
};

} // namespace corvane
