/*
 * Checks what an executor refuses before it touches a file, mostly through one table. A row
 * describes a candidate, the token and flags that go with it, and the exact status and sentence
 * expected back; tokenOf turns the row's token kind into a token just before the call. The loop
 * gives each row its own temporary home and a recording trash, then checks the result, the
 * untouched file and the one new audit event. A second test keeps the fixture's own Trash, to show
 * that a high-risk item does go through once its flag is set.
 */
#include <functional>

#include <gtest/gtest.h>

#include "ActionExecutorFixture.hpp"

namespace corvane {
namespace {

namespace fs = std::filesystem;
using testing::ExecutorFixture;
using testing::readFile;
using testing::completed;
using testing::skipped;

// What the caller holds when it asks for the action. Apart from valid and none, each kind spoils
// one property of a token, so a refusal can be put down to that property alone.
enum class TokenKind { valid, none, otherCandidate, expired, alreadyUsed, otherBehavior };

// One row of the table. Rows are filled by position, so a new field belongs at the end with a
// default, as prepare has; anywhere else it would shift the values of the rows already written.
struct GuardCase {
    // Added to the assertions as their failure text, since all rows share the same lines and only
    // the name tells which one failed.
    const char* name;
    // Empty for a candidate without a path. A leading "~/" stands for the row's own temporary
    // home, which does not exist yet when the table is built.
    std::optional<std::string> path;
    RemovalBehavior behavior;
    SafetyClassification safety;
    TokenKind token;
    // This flag and the next keep the order of execute's parameters. Both are plain bools, so a
    // swapped pair would still compile: the highRisk row has true, false, and reversing it would
    // allow the very risk it expects to be refused.
    bool allowPermanentDelete;
    bool allowHighRisk;
    ActionExecutionStatus status;
    std::string message;
    // Runs after a.txt is written, so it may link to it. Rows that leave it out get an empty
    // function, which has to be tested before the call because calling an empty std::function
    // throws.
    std::function<void(const ExecutorFixture&)> prepare = {};
};

// Keeps the safety column short; the two rows that test the classification itself spell theirs
// out.
constexpr auto safe = SafetyClassification::safeDefault;

// Builds the token from the row's candidate, so it must be called after the candidate exists and
// with that same object: a second candidate built from the same row need not count as the same
// one.
std::optional<ActionConfirmationToken> tokenOf(TokenKind kind, const ScanCandidate& candidate) {
    switch (kind) {
    case TokenKind::valid: return ExecutorFixture::tokenFor(candidate);
    case TokenKind::none: return std::nullopt;
    case TokenKind::otherCandidate: {
        auto twin = candidate;
        // Path, behaviour and safety stay equal and only the id differs, so the refusal shows that
        // a token belongs to one candidate and not to one path.
        twin.id = makeUUID();  // the same file as found by a later scan
        return ExecutorFixture::tokenFor(twin);
    }
    // A lifetime of minus one second puts the end before the moment of issue, so the row needs no
    // waiting.
    case TokenKind::expired: return ExecutorFixture::tokenFor(candidate, -1);
    case TokenKind::alreadyUsed: {
        auto token = ExecutorFixture::tokenFor(candidate);
        // The first redemption is spent here, which makes the executor's attempt the second one
        // for this token.
        token.redeem(candidate, std::chrono::system_clock::now());  // as an earlier action did
        return token;
    }
    case TokenKind::otherBehavior: {
        auto earlier = candidate;
        // The id stays the same here. The token is issued for quarantine while the row asks for
        // moveToTrash, so consent to one kind of removal must not carry over to another.
        earlier.behavior = RemovalBehavior::quarantine;
        return ExecutorFixture::tokenFor(earlier);
    }
    }
    return std::nullopt;
}

// Every case names places that either do not exist or lie in the temporary folder, and the
// Trash is a recording double: a guard that failed to refuse must not be able to harm the machine
// the tests run on (they may run as root).
TEST(ActionExecutorGuards, EachGuardRefusesWithItsSentenceAndLeavesTheFileAlone) {
    // Some rows also fix which guard speaks first when several apply. With neither token nor path,
    // moveToTrash reports the missing token; revealOnly with neither reports the unsupported
    // workflow, so it is not asked for a token at all. Reordering the guards in the executor would
    // change these sentences. The last row is the exception to the refusals: a missing file counts
    // as completed.
    const std::vector<GuardCase> cases = {
        {"blocked, even with a token and both flags", "~/a.txt", RemovalBehavior::moveToTrash, SafetyClassification::blocked,
         TokenKind::valid, true, true, skipped, "Skipped because safety classification is blocked."},
        {"highRisk without allowHighRisk", "~/a.txt", RemovalBehavior::moveToTrash, SafetyClassification::highRisk,
         TokenKind::valid, true, false, skipped, "Skipped because safety classification is highRisk."},
        {"no token, and no path either", std::nullopt, RemovalBehavior::moveToTrash, safe, TokenKind::none, false, false,
         skipped, "Skipped because a fresh confirmation token is required for moveToTrash."},
        {"a token of the same file from another scan", "~/a.txt", RemovalBehavior::moveToTrash, safe,
         TokenKind::otherCandidate, false, false, skipped,
         "Skipped because a fresh confirmation token is required for moveToTrash."},
        {"an expired token", "~/a.txt", RemovalBehavior::quarantine, safe, TokenKind::expired, false, false, skipped,
         "Skipped because a fresh confirmation token is required for quarantine."},
        {"a token already used once", "~/a.txt", RemovalBehavior::moveToTrash, safe, TokenKind::alreadyUsed, false, false,
         skipped, "Skipped because a fresh confirmation token is required for moveToTrash."},
        {"a token for the behaviour before it changed", "~/a.txt", RemovalBehavior::moveToTrash, safe, TokenKind::otherBehavior,
         false, false, skipped, "Skipped because a fresh confirmation token is required for moveToTrash."},
        {"permanent delete without the flag", "~/a.txt", RemovalBehavior::removePermanently, safe, TokenKind::valid, false,
         true, skipped, "Permanent delete requires explicit allowPermanentDelete confirmation."},
        {"reveal only without a path", std::nullopt, RemovalBehavior::revealOnly, safe, TokenKind::none, false, false, skipped,
         "Skipped because this action requires a supported workflow, not file removal."},
        {"reveal only on a file", "~/a.txt", RemovalBehavior::revealOnly, safe, TokenKind::none, false, false, skipped,
         "This action requires an interactive system workflow that is not executed by the file executor."},
        {"disable on a file, with its token", "~/a.txt", RemovalBehavior::disable, safe, TokenKind::valid, false, false,
         skipped, "This action requires an interactive system workflow that is not executed by the file executor."},
        {"the home folder", "~", RemovalBehavior::moveToTrash, safe, TokenKind::valid, false, false, skipped,
         "Skipped because file actions cannot target a filesystem, volume, users, or home-directory root."},
        {"the root folder", "/", RemovalBehavior::moveToTrash, safe, TokenKind::valid, false, false, skipped,
         "Skipped because file actions cannot target a filesystem, volume, users, or home-directory root."},
        {"the home folder reached through a folder link", "~/up/home", RemovalBehavior::moveToTrash, safe, TokenKind::valid,
         false, false, skipped,
         "Skipped because file actions cannot target a filesystem, volume, users, or home-directory root.",
         [](const ExecutorFixture& f) { fs::create_directory_symlink(f.home.parent_path(), f.home / "up"); }},
        {"a system-critical folder", "/usr/bin/corvane-test-absent", RemovalBehavior::removePermanently, safe,
         TokenKind::valid, true, false, skipped, "Skipped because the path is system critical."},
        {"below /System", "/System/Library/Caches", RemovalBehavior::moveToTrash, safe, TokenKind::valid, false, false,
         skipped, "Skipped because the path is system critical."},
        {"a system-critical folder reached through a folder link", "~/tools/corvane-test-absent",
         RemovalBehavior::removePermanently, safe,
         TokenKind::valid, true, false, skipped, "Skipped because the path is system critical.",
         [](const ExecutorFixture& f) { fs::create_directory_symlink("/usr/bin", f.home / "tools"); }},
        {"a symbolic link to an ordinary file", "~/link.txt", RemovalBehavior::moveToTrash, safe, TokenKind::valid, false,
         false, skipped, "Skipped because file actions do not operate on symbolic links.",
         [](const ExecutorFixture& f) { fs::create_symlink(f.home / "a.txt", f.home / "link.txt"); }},
        {"a relative path", "a.txt", RemovalBehavior::moveToTrash, safe, TokenKind::valid, false, false, skipped,
         "Skipped because file actions require an absolute path."},
        {"another user's home form", "~root/a.txt", RemovalBehavior::moveToTrash, safe, TokenKind::valid, false, false,
         skipped, "Skipped because file actions require an absolute path."},
        // The Linux system roots and other users' homes (this machine's layout).
        {"below /etc", "/etc/corvane-test-absent", RemovalBehavior::moveToTrash, safe, TokenKind::valid, false, false,
         skipped, "Skipped because the path is system critical."},
        {"below /usr/lib", "/usr/lib/corvane-test-absent", RemovalBehavior::removePermanently, safe, TokenKind::valid,
         true, false, skipped, "Skipped because the path is system critical."},
        {"below /boot", "/boot/corvane-test-absent", RemovalBehavior::quarantine, safe, TokenKind::valid, false, false,
         skipped, "Skipped because the path is system critical."},
        {"another user's home", "/home/corvane-other-user/a.txt", RemovalBehavior::moveToTrash, safe, TokenKind::valid,
         false, false, skipped, "Skipped because the path is system critical."},
        {"a missing file outside the critical places", "/var/tmp/corvane-test-absent", RemovalBehavior::moveToTrash,
         safe, TokenKind::valid, false, false, ActionExecutionStatus::completed,
         "Already cleaned — corvane-test-absent is no longer present."},
    };

    // A new fixture for each row keeps links, files and audit events of one row out of the next.
    for (const auto& test : cases) {
        ExecutorFixture fixture;
        auto trash = std::make_shared<RecordingTrash>();
        // The double has to be in place before executor() is called, because that call hands over
        // whatever the fixture's trash pointer holds at that moment.
        fixture.trash = trash;
        const fs::path file = fixture.file("a.txt", "keep me");
        if (test.prepare) test.prepare(fixture);
        const auto executor = fixture.executor();
        auto candidate = ExecutorFixture::candidate("Item", test.path, test.behavior, test.safety);
        const auto token = tokenOf(test.token, candidate);
        // Counted after the token is made and right before the call, so the difference below
        // belongs to execute alone.
        const auto eventsBefore = fixture.audit().size();

        const auto result = executor.execute(candidate, token, test.allowPermanentDelete, test.allowHighRisk);
        EXPECT_EQ(result.status, test.status) << test.name;
        EXPECT_EQ(result.message, test.message) << test.name;
        EXPECT_EQ(result.candidateID, candidate.id) << test.name;
        // Checked even where the row's path is something else. For the symbolic link row, a.txt is
        // the link's target, so this also shows that the link was not followed.
        EXPECT_EQ(readFile(file), "keep me") << test.name;
        EXPECT_TRUE(trash->movedItems().empty()) << test.name;

        const auto events = fixture.audit();
        // An assertion that ends the test, since front() below must not be called on an empty
        // list. Exactly one more event is expected: refusals are logged too, and none is logged
        // twice.
        ASSERT_EQ(events.size(), eventsBefore + 1) << test.name;
        EXPECT_EQ(events.front().message, test.message) << test.name;
        EXPECT_EQ(events.front().status, test.status) << test.name;
        // The event names the token that was offered, even if it was refused as expired, used or
        // foreign; it stays empty only where the caller had none.
        EXPECT_EQ(events.front().confirmationTokenID, token ? std::optional<std::string>(token->id) : std::nullopt)
            << test.name;
    }
}

// Both candidates are highRisk and both calls set allowHighRisk, so the classification cannot be
// what stops the first one. The link above the file is the only difference that matters.
TEST(ActionExecutorGuards, HighRiskPassesOnlyWithItsFlagAndAFileBehindAFolderLinkIsRefused) {
    ExecutorFixture fixture;
    // Written beside the home folder, not in it, so that the link leads out of the home.
    const fs::path real = fixture.temp.write("elsewhere/b.txt", "b");
    fs::create_directory_symlink(fixture.temp / "elsewhere", fixture.home / "linked");
    const fs::path file = fixture.file("c.txt", "c");
    const auto executor = fixture.executor();

    // A link anywhere above the item is refused like a link that is the item itself: the action
    // would otherwise land outside the place the user saw.
    auto linked = ExecutorFixture::candidate("b.txt", "~/linked/b.txt", RemovalBehavior::moveToTrash,
                                             SafetyClassification::highRisk);
    const auto refused = executor.execute(linked, ExecutorFixture::tokenFor(linked), false, true);
    EXPECT_EQ(refused.status, ActionExecutionStatus::skipped);
    EXPECT_EQ(refused.message, "Skipped because file actions do not operate on symbolic links.");
    EXPECT_EQ(readFile(real), "b");
    // The refusal must leave the link in place as well as the file behind it.
    EXPECT_TRUE(fs::is_symlink(fixture.home / "linked"));

    auto risky = ExecutorFixture::candidate("c.txt", "~/c.txt", RemovalBehavior::moveToTrash, SafetyClassification::highRisk);
    const auto result = executor.execute(risky, ExecutorFixture::tokenFor(risky), false, true);
    EXPECT_EQ(result.status, ActionExecutionStatus::completed) << result.message;
    EXPECT_EQ(result.message, "Moved to Trash.");
    EXPECT_FALSE(fs::exists(file));
    // On Linux the Trash keeps a .trashinfo file per item whose Path line tells where to restore
    // it. The newline is part of the search, so a longer path that merely begins with this one
    // would not match.
    const std::string record = readFile(fixture.home / ".local/share/Trash/info/c.txt.trashinfo");
    EXPECT_NE(record.find("Path=" + Trash::percentEncodedPath(file.string()) + "\n"), std::string::npos) << record;
}

} // namespace
} // namespace corvane
