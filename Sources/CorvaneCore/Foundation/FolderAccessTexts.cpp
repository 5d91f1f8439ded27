/*
 * Builds the sentences shown for places that could not be read or changed, taking the advice from
 * the layout: file permissions for a freedesktop home, the Full Disk Access switch otherwise. The
 * functions return text and keep no state, except the one that joins message and recovery into an
 * issue and appends it to the caller's list.
 */
#include "CorvaneCore/Foundation/FolderAccessTexts.hpp"

#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"
#include "CorvaneCore/Foundation/ScanRecords.hpp"

namespace corvane {

// Both results are string literals, so the returned view stays valid for the whole run.
std::string_view unreadableFolderRecovery(HomeLayoutKind layout) {
    return layout == HomeLayoutKind::freedesktop
               ? "You don't have permission to read this folder; choose a folder you can read."
               : "Grant Full Disk Access or choose a folder you can read.";
}

std::string unreadableItemsMessage(std::string_view scan, std::int64_t count, std::string_view firstPath) {
    return std::string(scan) + " could not read " + std::to_string(count) + " folder(s) or file(s), the first being " +
           std::string(firstPath) + "; sizes there are not counted.";
}

std::string unreadableItemsRecovery(HomeLayoutKind layout) {
    if (layout == HomeLayoutKind::freedesktop) {
        return "You don't have permission to read them; results cover only what you can read. Change their permissions "
               "or scan as their owner to include them.";
    }
    return "Grant Full Disk Access so that results cover them too.";
}

void appendUnreadableItemsIssue(std::vector<ScanIssue>& issues, CorvaneModule module, std::string_view scan,
                                const FileSystemUtilities::UnreadableTally& unreadable, HomeLayoutKind layout) {
    // An empty tally adds nothing, so a scan can call this unconditionally at its end; issues
    // already in the list stay as they are.
    if (unreadable.count() == 0) return;
    ScanIssue issue;
    issue.module = module;
    issue.message = unreadableItemsMessage(scan, unreadable.count(), unreadable.firstPath());
    issue.recovery = unreadableItemsRecovery(layout);
    issues.push_back(std::move(issue));
}

// `name` is inserted as given, without quoting or shortening.
std::string deniedItemMessage(HomeLayoutKind layout, const std::string& name) {
    if (layout == HomeLayoutKind::freedesktop) {
        return "The system denied access to " + name +
               ". You don't have permission to change this item; only items you own can be cleaned.";
    }
    return "macOS denied access to " + name +
           ". Granting Corvane Full Disk Access in System Settings \u2192 Privacy & Security usually resolves this.";
}

} // namespace corvane
