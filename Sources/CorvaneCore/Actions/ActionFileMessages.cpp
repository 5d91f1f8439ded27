/*
 * Puts the outcome of a file operation into one sentence for the user. The errno decides first: a
 * missing item and a refused one get fixed wordings that name only the last path component, and
 * the failure's own text is used for other codes. Clearing a folder gets a summary built from its
 * counters instead, with the first failure's friendly sentence at the end. The functions keep no
 * state.
 */
#include "CorvaneCore/Actions/ActionFileMessages.hpp"

#include <cerrno>

#include "CorvaneCore/Foundation/FolderAccessTexts.hpp"

namespace corvane {

std::string friendlyFileActionMessage(const FileActionFailure& failure, const std::filesystem::path& url,
                                      HomeLayoutKind layout) {
    const std::string name = url.filename().string();
    switch (failure.code) {
    case ENOENT: return name + " is no longer present — it may have already been cleaned.";
    case EACCES:
    case EPERM:
    case EROFS:
        return deniedItemMessage(layout, name);
    default: return failure.description;
    }
}

std::string alreadyCleanedMessage(const std::filesystem::path& url) {
    return "Already cleaned — " + url.filename().string() + " is no longer present.";
}

std::string directoryClearingMessage(const DirectoryClearingCounts& counts, const std::string& folderName,
                                     const std::string& firstFailureMessage) {
    if (counts.entries == 0) return "Nothing left to clear inside " + folderName + ".";
    // Links and vanished entries are not mentioned here, so the numbers need not add up: 5 entries
    // with 3 cleared, 1 link and 1 failed read "Cleared 3 of 5 items" and "1 failed".
    if (counts.failed > 0) {
        return "Cleared " + std::to_string(counts.cleared) + " of " + std::to_string(counts.entries) + " items inside " +
               folderName + "; " + std::to_string(counts.failed) + " failed. " + firstFailureMessage;
    }
    std::string message = counts.cleared == 0
                              ? "Nothing needed clearing inside " + folderName + "."
                              : "Cleared " + std::to_string(counts.cleared) + (counts.cleared == 1 ? " item" : " items") +
                                    " inside " + folderName + ".";
    if (counts.alreadyGone > 0) {
        message += " " + std::to_string(counts.alreadyGone) + (counts.alreadyGone == 1 ? " item was" : " items were") +
                   " already gone.";
    }
    if (counts.linksLeftAlone > 0) {
        message += " " + std::to_string(counts.linksLeftAlone) +
                   (counts.linksLeftAlone == 1 ? " symbolic link" : " symbolic links") + " left untouched.";
    }
    return message;
}

} // namespace corvane
