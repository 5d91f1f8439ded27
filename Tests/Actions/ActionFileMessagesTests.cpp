/*
 * Pins the exact wording users read when a file action fails or a folder's contents have been
 * cleared. The first test passes an error code and a fallback sentence through
 * friendlyFileActionMessage for both home layouts, and the second passes counts through
 * directoryClearingMessage. Whole strings are compared, so a change of wording in the messages has
 * to be made here too.
 */
#include <cerrno>

#include <gtest/gtest.h>

#include "CorvaneCore/Actions/ActionFileMessages.hpp"

namespace corvane {
namespace {

TEST(ActionFileMessages, FriendlyMessagesNameOnlyTheLastPathComponent) {
    const std::string access =
        "macOS denied access to Mail. Granting Corvane Full Disk Access in System Settings → Privacy & Security usually resolves this.";
    const struct {
        int code;
        std::string expected;
    } cases[] = {
        {ENOENT, "Mail is no longer present — it may have already been cleaned."},
        {EACCES, access},
        {EPERM, access},
        {EROFS, access},
        {ENOSPC, "Could not write: no space."},
        {0, "Could not write: no space."},
    };
    // ENOSPC and 0 have no sentence of their own, so the caller's fallback text comes back
    // unchanged.
    for (const auto& test : cases) {
        EXPECT_EQ(friendlyFileActionMessage({test.code, "Could not write: no space."}, "/home/me/Library/Mail",
                                            HomeLayoutKind::macOS),
                  test.expected)
            << test.code;
    }
    // This desktop has no privacy switch to send the user to: a refusal is the item's permissions.
    for (const int code : {EACCES, EPERM, EROFS}) {
        EXPECT_EQ(friendlyFileActionMessage({code, "Could not write."}, "/home/me/.config/app", HomeLayoutKind::freedesktop),
                  "The system denied access to app. You don't have permission to change this item; only items you own "
                  "can be cleaned.")
            << code;
    }
    EXPECT_EQ(alreadyCleanedMessage("/home/me/x.txt"), "Already cleaned — x.txt is no longer present.");
}

TEST(ActionFileMessages, ClearingSummariesCountAndPluralise) {
    // Going by the expected texts, the counts run: found, cleared, already gone, symbolic links,
    // failed. In {4, 1, 2, 1, 0} the parts 1 + 2 + 1 make up the 4. A failure switches to the "x
    // of y" form and appends the failure text.
    const struct {
        DirectoryClearingCounts counts;
        std::string expected;
    } cases[] = {
        {{0, 0, 0, 0, 0}, "Nothing left to clear inside X."},
        {{1, 1, 0, 0, 0}, "Cleared 1 item inside X."},
        {{3, 2, 1, 0, 0}, "Cleared 2 items inside X. 1 item was already gone."},
        {{4, 1, 2, 1, 0}, "Cleared 1 item inside X. 2 items were already gone. 1 symbolic link left untouched."},
        {{2, 0, 0, 2, 0}, "Nothing needed clearing inside X. 2 symbolic links left untouched."},
        {{3, 2, 0, 0, 1}, "Cleared 2 of 3 items inside X; 1 failed. First failure."},
        {{1, 0, 0, 0, 1}, "Cleared 0 of 1 items inside X; 1 failed. First failure."},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(directoryClearingMessage(test.counts, "X", "First failure."), test.expected);
    }
}

} // namespace
} // namespace corvane
