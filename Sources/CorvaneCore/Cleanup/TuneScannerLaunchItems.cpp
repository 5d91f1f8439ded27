// The launch-item finder of the tune scanner: launch agents and daemons read from their
// property lists (and, on a Linux desktop, autostart entries and systemd units), sorted so
// broken and risky items survive the per-folder review budget.

#include <algorithm>
#include <chrono>
#include <nlohmann/json.hpp>
#include <system_error>

#include <unicode/locid.h>

#include "CorvaneCore/Cleanup/CleanScanner.hpp"
#include "CorvaneCore/Cleanup/StartupEntries.hpp"
#include "CorvaneCore/Cleanup/StartupItemAttributes.hpp"
#include "CorvaneCore/Cleanup/StartupItemRisk.hpp"
#include "CorvaneCore/Cleanup/TuneScanner.hpp"
#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"
#include "CorvaneCore/Foundation/LocaleFormatters.hpp"

namespace corvane {

namespace fsu = FileSystemUtilities;
namespace attributes = StartupItemAttributes;

namespace {

// Upper size passed to the property-list reader, 1 MiB. A file that yields no dictionary gets the
// "unreadable" metadata from launchPlistMetadata, and is still listed.
constexpr std::int64_t kLaunchPlistMaximumBytes = 1'048'576;

// Shown for items the user can change, which includes system autostart entries as well as files
// below the home folder.
constexpr const char* kUserReason =
    "Launch items can start apps or helpers automatically. Disable only after reviewing the owning app and purpose.";
// Shown together with SafetyClassification::blocked, for items that makeCandidate does not count
// as changeable by the user.
constexpr const char* kSystemReason =
    "System-level launch services are blocked from direct disable in Corvane and require supported administrator "
    "workflows.";

// The platform's plain description of a property-list value: numbers as digits, booleans as 1/0.
std::string describe(const PropertyListValue& value) {
    // Booleans come out as "1" or "0", the same spelling startupEntryMetadata uses for
    // "keepAlive", so both kinds of item can be compared. A value that is neither boolean, integer
    // nor string, such as a KeepAlive dictionary, falls through to its JSON text.
    if (const auto* flag = value.boolean()) return *flag ? "1" : "0";
    if (const auto* integer = value.integer()) return std::to_string(*integer);
    if (const auto* text = value.string()) return *text;
    return value.toJson().dump();
}

// Corvane's own start-up entry for its tray agent (the one Settings turns on and off): the
// user's choice made in Corvane, never a finding of its own scan.
bool isCorvanesOwnEntry(const LaunchItemFolder& folder, const std::filesystem::path& file) {
    // The name alone is not enough: a file with the same name in a system folder is still
    // reported, because only the user scope is exempt.
    if (folder.scope != LaunchItemScope::user) return false;
    const auto name = file.filename();
    return name == (folder.format == LaunchItemFormat::propertyList ? "com.corvane.menu.plist" : "com.corvane.menu.desktop");
}

// Decides which items go to the front before the budget cut: those whose program is missing, and
// those whose metadata carries "guardEscalation" as "true". Both are settled by the time
// makeCandidate has stored the candidate.
bool isFlagged(const ScanCandidate& candidate) {
    if (candidate.kind == CandidateKind::brokenLoginItem) return true;
    return hasMetadataValue(candidate, "guardEscalation", "true");
}

} // namespace

// The limit applies to each folder separately, not to the whole scan. A depth of 4 or less gives
// 80 items, 5 to 8 gives 200, and 9 or more gives 500.
int TuneScanner::launchItemReviewBudget(int maximumTraversalDepth) {
    if (maximumTraversalDepth <= 4) return 80;
    if (maximumTraversalDepth <= 8) return 200;
    return 500;
}

// Goes through the folders in the order the home layout gives them, turns each file into metadata
// and then into a candidate, and sorts and caps each folder before appending it. The result is
// therefore grouped by folder and not sorted as a whole. A folder cut short adds one entry to
// issues.
std::vector<ScanCandidate> TuneScanner::launchItemCandidates(const ScanContext& context, std::vector<ScanIssue>& issues,
                                                             fsu::UnreadableTally* unreadable) const {
    // Both process lists are taken once, before the loop, so every item is judged against the same
    // snapshot. Property lists are matched against the names, other startup entries against the
    // user's processes.
    const auto running = runningProcessNames();
    const auto ownProcesses = userProcesses();
    // systemd is asked once, and only where a user unit folder is looked at.
    std::optional<std::set<std::string>> activeUnits;
    const auto folders =
        context.homeLayout.launchItemFolders(context.homeDirectory, context.systemRoot, context.includeSystemPaths);
    // One catalog is built from the full folder list and then asked for each folder's entries in
    // turn.
    StartupEntryCatalog catalog(context, folders);
    const auto budget = static_cast<std::size_t>(launchItemReviewBudget(context.maximumTraversalDepth));
    // Orders names by the current locale's rules and without regard to case, so "alpha" and
    // "Alpha" compare as equal and keep the order in which they were found.
    const LocaleCollator collator(icu::Locale::getDefault(), LocaleCollator::Sensitivity::ignoreCase);

    std::vector<ScanCandidate> result;
    for (const auto& folder : folders) {
        std::vector<ScanCandidate> found;
        // Shared last step for both kinds of folder: it adds one candidate to found, or nothing
        // for Corvane's own entry. It captures found and folder by reference, so it is valid only
        // within this pass of the loop.
        const auto makeCandidate = [&](const FileMetadata& file, Metadata metadata) {
            if (isCorvanesOwnEntry(folder, file.url)) return;
            // Scope and location must both agree. A folder with user scope that lies outside the
            // home folder does not make its files user-owned.
            const bool userOwned =
                folder.scope == LaunchItemScope::user && attributes::isBelowHome(file.url, context.homeDirectory);
            // A system autostart entry is switched off per user (a hidden copy in the user's
            // folder), so it is the user's to review like their own.
            const bool userChangeable = userOwned || (folder.scope == LaunchItemScope::systemAgent &&
                                                      folder.format == LaunchItemFormat::desktopEntry);
            ScanCandidate candidate;
            candidate.module = CorvaneModule::tune;
            candidate.metadata = std::move(metadata);
            // Has to follow the move above, since the lookup reads the candidate's own metadata.
            // Unreadable files carry no "missingExecutable" key and so stay ordinary login items.
            candidate.kind = hasMetadataValue(candidate, "missingExecutable", "true") ? CandidateKind::brokenLoginItem
                                                                                      : CandidateKind::loginItem;
            candidate.displayName = file.url.filename().string();
            // Depends on userOwned and not on userChangeable: a system autostart entry can be
            // reviewed by the user but keeps its full path, because it does not lie below the home
            // folder.
            candidate.path = userOwned ? fsu::pathRelativeToHome(file.url, context.homeDirectory) : file.url.string();
            candidate.sizeBytes = file.allocatedSize;
            candidate.safety =
                userChangeable ? SafetyClassification::reviewRecommended : SafetyClassification::blocked;
            // Set for blocked items too, so the safety value, not the behavior, tells whether the
            // item may be disabled.
            candidate.behavior = RemovalBehavior::disable;
            candidate.reason = userChangeable ? kUserReason : kSystemReason;
            candidate.detectedAt = std::chrono::system_clock::now();
            found.push_back(std::move(candidate));
        };
        // Only folders below the home folder count towards the caller's tally of unreadable
        // places; for system folders the pointer is null.
        fsu::UnreadableTally* userUnreadable =
            attributes::isBelowHome(folder.folder, context.homeDirectory) ? unreadable : nullptr;
        fsu::noteIfUnlistable(folder.folder, userUnreadable);
        if (folder.format == LaunchItemFormat::propertyList) {
            // A fresh set of options for each folder. The walk is held to depth 1 and carries the
            // scan's cancellation token, so a cancelled scan can end during a listing.
            fsu::WalkOptions walk;
            walk.maximumDepth = 1;
            walk.cancellationToken = context.cancellationToken.get();
            walk.unreadable = userUnreadable;
            for (const auto& file : fsu::recursivelyEnumerateFiles(folder.folder, walk)) {
                // The comparison is with "plist" exactly; files with other extensions are passed
                // over before any parsing.
                if (attributes::pathExtension(file.url) != "plist") continue;
                makeCandidate(file, launchPlistMetadata(file.url, context.homeDirectory, running));
            }
        } else {
            const auto items = catalog.entries(folder);
            // The query waits for the first user unit folder that has items, so autostart folders
            // and empty unit folders never cause it. Once activeUnits holds a value, later folders
            // reuse it.
            if (!activeUnits && folder.format == LaunchItemFormat::systemdUnit && folder.scope == LaunchItemScope::user &&
                !items.empty()) {
                activeUnits = activeUserUnitNames();
            }
            for (const auto& item : items) {
                // Until systemd has been asked, an empty set stands in, and the running state then
                // comes from the process list alone.
                makeCandidate(item.file, startupEntryMetadata(item, folder.scope, context.homeDirectory, ownProcesses,
                                                              activeUnits.value_or(std::set<std::string>{})));
            }
        }

        // Flagged items come first, then names in collation order. This must happen before the cut
        // below: with a budget of 80 and 100 items, 5 of them flagged, the 5 are kept together
        // with the first 75 others by name. Without the sort, a broken item found late could be
        // dropped.
        std::stable_sort(found.begin(), found.end(), [&](const ScanCandidate& a, const ScanCandidate& b) {
            const bool aFlagged = isFlagged(a);
            const bool bFlagged = isFlagged(b);
            if (aFlagged != bFlagged) return aFlagged;
            return collator.compare(a.displayName, b.displayName) < 0;
        });
        // A folder holding exactly the budget is not cut and raises no issue. The issue names the
        // folder and the number kept, not the number dropped.
        if (found.size() > budget) {
            found.resize(budget);
            issues.push_back({makeUUID(), CorvaneModule::tune,
                              "Startup item scan reached the " + folder.folder.filename().string() +
                                  " review budget after surfacing " + std::to_string(budget) + " item(s).",
                              "Corvane capped this startup source to avoid hundreds of manual disable rows. Use "
                              "Balanced or Deep Scan for a larger budget, or narrow the workflow from Performance "
                              "tools."});
        }
        for (auto& candidate : found) result.push_back(std::move(candidate));
    }
    return result;
}

// Builds the metadata for an autostart entry or systemd unit that the catalog has already parsed.
// The steps build on each other: program location, then owner and signature, then the base keys,
// and the risk keys last because they are judged from all the others.
Metadata TuneScanner::startupEntryMetadata(const StartupEntryFile& item, LaunchItemScope scope,
                                           const std::filesystem::path& home,
                                           const std::vector<RunningProcess>& userProcesses,
                                           const std::set<std::string>& activeUnits) const {
    // An entry that could not be parsed yields this single key, so code reading the metadata
    // cannot count on the other keys being present.
    if (!item.entry) return {{"parseStatus", "unreadable"}};
    const auto& entry = *item.entry;
    const auto& file = item.file.url;
    std::optional<std::filesystem::path> executable;
    // A program may be named without a location being found for it, so program and executable are
    // checked separately further down.
    if (entry.program) executable = StartupEntryCatalog::programLocation(*entry.program, entry.searchPath, home);

    std::string owner;
    // The owner is taken from the program's path first, then from the entry file's own path, and
    // is inferred from the file only when neither gives an app name.
    if (auto name = attributes::appName(executable)) {
        owner = *name;
    } else if (auto fileOwner = attributes::appName(file)) {
        owner = *fileOwner;
    } else {
        owner = attributes::inferredOwner(file);
    }
    const auto signature = executable ? codeSignStatus(*executable) : std::string("unknown");
    const auto name = attributes::itemName(file);
    const bool packaged = scope == LaunchItemScope::platformAgent || scope == LaunchItemScope::platformDaemon;

    // Without a located program the publisher is worked out from the entry file itself. A user
    // unit counts as running when its label is among the active units; otherwise, and for every
    // .desktop file, the state comes from matching the program with the user's processes.
    Metadata metadata{
        {"itemType", isDaemonScope(scope) ? "launch-daemon" : "launch-agent"},
        {"name", name},
        {"ownerApp", owner},
        {"publisher", attributes::publisher(executable.value_or(file), owner, signature)},
        {"codeSignStatus", signature},
        {"launchFrequency", entry.launchFrequency},
        {"currentRunningState", scope == LaunchItemScope::user && file.extension() != ".desktop" &&
                                        activeUnits.contains(entry.label)
                                    ? std::string("running")
                                    : attributes::programRunningState(executable, userProcesses)},
        {"path", attributes::pathForCandidate(file, home)},
        {"label", entry.label},
        {"parseStatus", "ok"},
        {"source", file.extension() == ".desktop" ? "autostart-entry" : "systemd-unit"},
        {"backgroundInventory", "true"},
        {"impact", "Starts automatically and may keep helpers running in the background."},
        {"persistenceRelatedToApp", "true"},
        {"relatedBundleIdentifier", entry.label},
        {"missingExecutable", "false"},
        {"runAtLoad", entry.runsAtLogin ? "true" : "false"},
    };
    if (packaged) metadata["platformItem"] = "true";
    if (executable) metadata["executablePath"] = attributes::pathForCandidate(*executable, home);
    // "missingExecutable" starts as "false" and is changed only when a program is named, so an
    // entry without one is never reported as broken.
    if (entry.program) {
        metadata["program"] = *entry.program;
        metadata["missingExecutable"] =
            StartupEntryCatalog::programIsMissing(*entry.program, entry.searchPath, home) ? "true" : "false";
        if (executable) metadata["relatedAppPath"] = attributes::relatedAppPath(*executable, home);
    }
    // Three outcomes: "1", "0", or no key at all when the entry does not say.
    if (entry.keepsRunning) metadata["keepAlive"] = *entry.keepsRunning ? "1" : "0";

    const bool userOwned = scope == LaunchItemScope::user && attributes::isBelowHome(file, home);
    // The risk keys are worked out once, before the loop writes anything, from the metadata
    // gathered so far. A returned key that already exists replaces the earlier value.
    for (auto& [key, value] :
         StartupItemRisk::riskMetadata(metadata, userOwned, metadata["missingExecutable"] != "true")) {
        metadata[key] = std::move(value);
    }
    return metadata;
}

// The counterpart of startupEntryMetadata for launch agents and daemons. It parses the file
// itself, and it writes "label", "runAtLoad" and "keepAlive" only when the property list supplies
// them in a usable form.
Metadata TuneScanner::launchPlistMetadata(const std::filesystem::path& plist, const std::filesystem::path& home,
                                          const std::set<std::string>& runningProcessNames) const {
    // A failed read and a top-level value that is not a dictionary end the same way. The pointer
    // refers into parsed, which must outlive every use of launchItem.
    const auto parsed = PropertyListReader::read(plist, kLaunchPlistMaximumBytes);
    const auto* launchItem = parsed ? parsed->dictionary() : nullptr;
    if (!launchItem) return {{"parseStatus", "unreadable"}};

    // Judged by the parent folder's name alone: exactly "LaunchDaemons" means a daemon, any other
    // name an agent.
    const auto itemType = plist.parent_path().filename() == "LaunchDaemons" ? "launch-daemon" : "launch-agent";
    std::optional<std::string> label;
    // A Label that is not a string is treated as absent.
    if (auto it = launchItem->find("Label"); it != launchItem->end() && it->second.string()) label = *it->second.string();
    const auto program = CleanScanner::executablePath(*launchItem);
    std::optional<std::filesystem::path> executable;
    if (program) executable = fsu::expandingHomeRelativePath(*program, home);

    std::string owner;
    // The "com.apple." prefix is consulted only after both paths fail to give an app name, so a
    // program inside an app bundle is credited to that app even if its label starts that way.
    if (auto name = attributes::appName(executable)) {
        owner = *name;
    } else if (auto plistOwner = attributes::appName(plist)) {
        owner = *plistOwner;
    } else if (label && label->starts_with("com.apple.")) {
        owner = "Apple";
    } else {
        owner = attributes::inferredOwner(plist);
    }
    const auto signature = executable ? codeSignStatus(*executable) : std::string("unknown");
    const auto name = attributes::itemName(plist);

    // Here the running state is matched by name, owner and program against process names.
    // "relatedBundleIdentifier" is always written, empty without a label, whereas "label" itself
    // is added below only when there is one.
    Metadata metadata{
        {"itemType", itemType},
        {"name", name},
        {"ownerApp", owner},
        {"publisher", attributes::publisher(executable.value_or(plist), owner, signature)},
        {"codeSignStatus", signature},
        {"launchFrequency", attributes::launchFrequency(*launchItem)},
        {"currentRunningState", attributes::runningState(name, owner, executable, runningProcessNames)},
        {"path", attributes::pathForCandidate(plist, home)},
        {"parseStatus", "ok"},
        {"source", "launch-service-plist"},
        {"backgroundInventory", "true"},
        {"impact", "Starts automatically and may keep helpers running in the background."},
        {"persistenceRelatedToApp", label ? "true" : "false"},
        {"relatedBundleIdentifier", label.value_or("")},
        {"missingExecutable", "false"},
    };
    if (label) metadata["label"] = *label;
    if (executable) metadata["executablePath"] = attributes::pathForCandidate(*executable, home);
    // Executable is set whenever program is, so it can be dereferenced here without a check of its
    // own. The error_code form of exists keeps a failed lookup from throwing and ending the scan.
    if (program) {
        std::error_code error;
        metadata["program"] = *program;
        metadata["missingExecutable"] = std::filesystem::exists(*executable, error) ? "false" : "true";
        metadata["relatedAppPath"] = attributes::relatedAppPath(*executable, home);
    }
    // A RunAtLoad of another type leaves the key out, which differs from "false".
    if (auto it = launchItem->find("RunAtLoad"); it != launchItem->end() && it->second.boolean()) {
        metadata["runAtLoad"] = *it->second.boolean() ? "true" : "false";
    }
    // Unlike RunAtLoad, any type is accepted: true becomes "1", and a dictionary of conditions is
    // kept as JSON text.
    if (auto it = launchItem->find("KeepAlive"); it != launchItem->end()) metadata["keepAlive"] = describe(it->second);

    // Comes last so that the label, program and load keys added above are part of what is judged.
    // User ownership rests on the file's location only, since this method is not told the scope.
    for (auto& [key, value] : StartupItemRisk::riskMetadata(metadata, attributes::isBelowHome(plist, home),
                                                            metadata["missingExecutable"] != "true")) {
        metadata[key] = std::move(value);
    }
    return metadata;
}

} // namespace corvane
