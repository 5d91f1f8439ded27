#pragma once

// The sentences the action executor shows when a file operation does not go as planned: the
// friendly message for a refused or failed operation, and the counted summary of clearing a
// folder's contents.

#include <cstddef>
#include <filesystem>
#include <string>

#include "CorvaneCore/Foundation/HomeLayout.hpp"

namespace corvane {

// Why a file operation failed: the errno value when the system gave one (0 when it is not
// known) and the full sentence that describes the failure.
struct FileActionFailure {
    int code = 0;
    std::string description;
};

// - no such file (ENOENT): "<name> is no longer present — it may have already been cleaned."
// - no permission (EACCES, EPERM) or a read-only volume (EROFS): the layout's sentence on what
//   to do (FolderAccessTexts), naming only the item's last path component;
// - anything else: the failure's own description.
std::string friendlyFileActionMessage(const FileActionFailure& failure, const std::filesystem::path& url,
                                      HomeLayoutKind layout = HomeLayout::processKind());

// "Already cleaned — <name> is no longer present."
std::string alreadyCleanedMessage(const std::filesystem::path& url);

// What clearing a folder's contents did with each entry.
struct DirectoryClearingCounts {
    std::size_t entries = 0;         // every entry listed, links and vanished ones included
    std::size_t cleared = 0;
    std::size_t alreadyGone = 0;
    std::size_t linksLeftAlone = 0;
    std::size_t failed = 0;
};

// With failures: "Cleared <c> of <n> items inside <folder>; <f> failed. <first failure>".
// Without: "Cleared <c> item(s) inside <folder>." (or "Nothing needed clearing inside <folder>."),
// then " <g> item was/items were already gone." and " <l> symbolic link(s) left untouched." when
// they apply. An empty folder: "Nothing left to clear inside <folder>.".
std::string directoryClearingMessage(const DirectoryClearingCounts& counts, const std::string& folderName,
                                     const std::string& firstFailureMessage);

} // namespace corvane
