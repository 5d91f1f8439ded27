#pragma once

// The one-time move of our stores from the Mac place of the support folder ("~/Library/Application
// Support/Corvane", where older builds kept them) to the place the home layout gives them
// (~/.local/share/Corvane under the freedesktop layout). The programs call it once at start,
// before any store is opened.
//
//  - Nothing at the old place, or the layout keeps the old place: nothing happens.
//  - Nothing at the new place: the whole folder moves in one rename that never replaces, so it
//    appears at the new place complete or not at all (across file systems: copied complete, then
//    the original removed).
//  - A folder at both places (a newer build already wrote there, or two programs started at once):
//    each entry found only at the old place moves over the same way; an entry at both places keeps
//    the new one and leaves the old untouched, so nothing is lost and nothing is duplicated.
//
// The old folder must be a real folder (a link there is left alone), and nothing is followed
// through a link while moving. Never throws: failures are in the report, for the caller to show.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace corvane {

class CorvanePaths;

struct SupportFolderMoveReport {
    bool movedWholeFolder = false;
    std::vector<std::string> movedEntries;     // names moved one by one into an existing folder
    std::vector<std::string> keptAtOldPlace;   // names found at both places (the new one kept)
    std::optional<std::string> error;          // the first failure, worded

    bool movedAnything() const { return movedWholeFolder || !movedEntries.empty(); }
    bool operator==(const SupportFolderMoveReport&) const = default;
};

SupportFolderMoveReport moveSupportFolderToItsPlace(const CorvanePaths& paths);

} // namespace corvane
