// File actions in trees that change under them: a folder above the item swapped for a link after
// the confirmation (once, or again and again while actions run), another file put under the
// confirmed name, paths that climb to the home folder's parents, and a home folder that is itself
// reached through a link.

#include <atomic>
#include <map>
#include <thread>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "ActionExecutorFixture.hpp"
#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"

namespace corvane {
namespace {

namespace fs = std::filesystem;
using testing::ExecutorFixture;
using testing::readFile;
using testing::completed;
using testing::skipped;


// The ways of acting on an item that the tests below put through the same hostile situations. The
// first three go through execute; clear and moveToFolder have methods of their own on the
// executor.
enum class Operation { trash, remove, quarantine, clear, moveToFolder };
// The flipping test picks from this list with run % 5, so its length and that 5 must change
// together: a sixth entry would go unused there, and a shorter list would be read past its end.
constexpr Operation kOperations[] = {Operation::trash, Operation::remove, Operation::quarantine, Operation::clear,
                                     Operation::moveToFolder};

const char* nameOf(Operation operation) {
    switch (operation) {
    case Operation::trash: return "trash";
    case Operation::remove: return "remove";
    case Operation::quarantine: return "quarantine";
    case Operation::clear: return "clear";
    case Operation::moveToFolder: return "move to folder";
    }
    return "?";
}

// Clearing and moving to a folder fall to the default and carry moveToTrash. The behaviour
// therefore does not tell these operations apart; perform does, by the method it calls.
RemovalBehavior behaviourOf(Operation operation) {
    switch (operation) {
    case Operation::remove: return RemovalBehavior::removePermanently;
    case Operation::quarantine: return RemovalBehavior::quarantine;
    default: return RemovalBehavior::moveToTrash;
    }
}

// Clearing acts on a folder ("<folder>/d" holding "inner.txt"), every other operation on the file
// "<folder>/a.txt".
std::string itemPath(Operation operation, const std::string& folder) {
    // For the folder "Cache" this gives "~/Cache/d" when clearing and "~/Cache/a.txt" otherwise,
    // matching the two items writeItems makes.
    return "~/" + folder + (operation == Operation::clear ? "/d" : "/a.txt");
}

ScanCandidate candidateFor(Operation operation, const std::string& folder) {
    return ExecutorFixture::candidate("item", itemPath(operation, folder), behaviourOf(operation));
}

// Sends the same candidate and token down the right method and brings the answers to one result
// type, so the tests can loop over the operations. Permanent deletion is allowed in all execute
// calls because remove needs it; high risk is not, since these candidates are safeDefault.
ActionExecutionResult perform(const ExecutorFixture& fixture, const ActionExecutor& executor, Operation operation,
                              const ScanCandidate& candidate, const std::optional<ActionConfirmationToken>& token) {
    switch (operation) {
    case Operation::trash:
    case Operation::remove:
    case Operation::quarantine: return executor.execute(candidate, token, true, false);
    case Operation::clear: {
        // This method takes the folder apart from the candidate, so the "~" is expanded here,
        // against the fixture's home; both must name the same folder.
        const fs::path folder = FileSystemUtilities::expandingHomeRelativePath(*candidate.path, fixture.home);
        auto result = executor.clearDirectoryContents(folder, candidate, token, false);
        // An empty answer becomes a result with a message that no test expects, so it shows up as
        // a readable failure instead of a read from an empty optional.
        if (result) return *result;
        ActionExecutionResult none;
        none.message = "(nothing: the folder could not be listed)";
        return none;
    }
    case Operation::moveToFolder: return executor.moveToFolder(candidate, fixture.home / "Sorted", token);
    }
    return {};
}

// The status alone is not enough: an item that has already gone is also reported as completed,
// with its own sentence. Comparing the message keeps "nothing was there" from passing as "the
// action was done".
bool isSuccess(Operation operation, const ActionExecutionResult& result) {
    if (result.status != completed) return false;
    switch (operation) {
    case Operation::trash: return result.message == "Moved to Trash.";
    case Operation::remove: return result.message == "Removed permanently.";
    // Only the beginning is compared, because the rest is the place inside the quarantine folder.
    case Operation::quarantine: return result.message.starts_with("Moved to Corvane quarantine at ");
    // The count is 1 because writeItems puts a single file into "d"; adding another there would
    // change this sentence.
    case Operation::clear: return result.message == "Cleared 1 item inside d.";
    case Operation::moveToFolder: return result.message.starts_with("Moved to ");
    }
    return false;
}

// Every entry below `root` (links not followed): its kind and its bytes or link target.
std::map<std::string, std::string> snapshot(const fs::path& root) {
    // Keyed by relative path in a sorted map, so two snapshots compare equal whatever order the
    // folder is listed in, and an added, missing or altered entry makes them differ.
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string relative = fs::relative(entry.path(), root).string();
        // Links must be tested first: is_directory() looks through a link, so a link to a folder
        // would otherwise be noted as a plain folder.
        if (entry.is_symlink()) {
            entries[relative] = "link:" + fs::read_symlink(entry.path()).string();
        } else if (entry.is_directory()) {
            entries[relative] = "folder";
        } else {
            entries[relative] = "file:" + readFile(entry.path());
        }
    }
    return entries;
}

// The item of `operation` (and its twin of the other kind) inside `folder`.
void writeItems(const fs::path& folder, const std::string& contents) {
    // Makes missing parents too, and accepts a folder that already exists. The contents mark the
    // owner of a tree, "mine" or "theirs", so a later read tells which one a file came from.
    fs::create_directories(folder / "d");
    std::ofstream(folder / "a.txt", std::ios::binary) << contents;
    std::ofstream(folder / "d/inner.txt", std::ios::binary) << contents;
}

// Plays the swap in fixed steps: confirm, replace a folder by a link to a lookalike tree, then
// act. The lookalike has an item at the same relative path, so following the link would find
// something to act on rather than fail by chance.
TEST(ActionExecutorHostileTrees, AFolderAboveTheItemSwappedForALinkAfterTheConfirmationIsRefusedForEveryOperation) {
    struct Depth {
        std::string itemFolder;  // below the home folder
        std::string swapped;     // the folder above the item that becomes a link
    };
    // The link takes the place of the direct parent, of a folder further up, and of a direct
    // parent that itself lies deep. Checking only the last folder above the item would miss the
    // second case.
    const Depth depths[] = {{"Cache", "Cache"}, {"Cache/x/y", "Cache/x"}, {"Cache/x/y", "Cache/x/y"}};
    for (const auto operation : kOperations) {
        for (const auto& depth : depths) {
            // With a recorded identity the executor could also notice a different item, yet the
            // link sentence is expected both times. The plain token shows that the link check does
            // not depend on that identity.
            for (const bool tokenKnowsTheItem : {true, false}) {
                const std::string label = std::string(nameOf(operation)) + " via " + depth.swapped +
                                          (tokenKnowsTheItem ? " (confirmed item)" : " (plain token)");
                ExecutorFixture fixture;
                writeItems(fixture.home / depth.itemFolder, "mine");
                // The same tree elsewhere, where the link will lead.
                const fs::path outside = fixture.temp.mkdir("elsewhere");
                // The part of the item's folder below the swapped one: "Cache/x/y" with "Cache/x"
                // leaves "/y", and equal names leave an empty string.
                const std::string below = depth.itemFolder.substr(depth.swapped.size());
                // The dot keeps the path relative: "./y" is appended to outside, whereas "/y" is
                // absolute and would replace it entirely.
                writeItems(outside / ("." + below), "theirs");
                const auto executor = fixture.executor();
                const auto candidate = candidateFor(operation, depth.itemFolder);
                const auto token = tokenKnowsTheItem ? fixture.confirm(candidate) : ExecutorFixture::tokenFor(candidate);
                // Makes sure the two rounds really differ, otherwise both could test the same kind
                // of token unnoticed.
                ASSERT_EQ(token.itemIdentity.has_value(), tokenKnowsTheItem) << label;

                // The real folder steps aside first, since a link cannot be created under a name
                // still in use. Executor and token already exist by now, so the change falls
                // between confirmation and action.
                fs::rename(fixture.home / depth.swapped, fixture.home / (depth.swapped + ".real"));
                fs::create_directory_symlink(outside, fixture.home / depth.swapped);
                const auto before = snapshot(outside);

                const auto result = perform(fixture, executor, operation, candidate, token);
                EXPECT_EQ(result.status, skipped) << label << ": " << result.message;
                EXPECT_EQ(result.message, ActionTargetPath::symbolicLinkRefusal) << label;
                EXPECT_EQ(snapshot(outside), before) << label;
                // Drops the leading slash, "/y" to "y", for the reason given above. The empty case
                // is kept apart because substr(1) on an empty string throws.
                const fs::path real = fixture.home / (depth.swapped + ".real") / below.substr(below.empty() ? 0 : 1);
                EXPECT_EQ(readFile(real / "a.txt"), "mine") << label;
                EXPECT_EQ(readFile(real / "d/inner.txt"), "mine") << label;
                // The refusal has to come before any preparation: a move that was refused must not
                // leave its destination folder behind.
                EXPECT_FALSE(fs::exists(fixture.home / "Sorted")) << label;
            }
        }
    }
}

// Where the test before swaps once at a known moment, this one lets the swap fall anywhere, also
// between the executor's check and its action. A run may be refused or succeed on the real tree;
// what must hold in both cases is that the other tree stays as it was.
TEST(ActionExecutorHostileTrees, AFolderFlippedToALinkWhileActionsRunNeverLetsThemTouchTheOtherTree) {
    ExecutorFixture fixture;
    fixture.withAudit = false;  // 300 runs: the audit log is tested elsewhere
    writeItems(fixture.home / "Cache", "mine");
    const fs::path outside = fixture.temp.mkdir("elsewhere");
    writeItems(outside, "theirs");
    const auto before = snapshot(outside);
    fs::create_directory_symlink(outside, fixture.home / "Cache.swap");
    const auto executor = fixture.executor();

    // The real folder, wherever the flipping puts it: items are made again through it before each run.
    const UniqueFileDescriptor real(::open((fixture.home / "Cache").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // Both descriptors are opened before the flipper starts, because opening "Cache" later could
    // lead through the link into the other tree. This one is the base for both names in the
    // exchange.
    const UniqueFileDescriptor home(::open(fixture.home.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(real.valid() && home.valid());

    // "Cache" and "Cache.swap" trade places atomically, so "Cache" is always either the real
    // folder or a link to the other tree, never missing.
    std::atomic<bool> stop{false};
    // Not asserted, only printed if the trees differ, to show how much flipping went on.
    std::atomic<long> flips{0};
    std::thread flipper([&] {
        while (!stop.load()) {
            // The exchange needs both names to exist, which is why the link was created as
            // "Cache.swap" beforehand. Only successful exchanges are counted.
            if (::renameat2(home.get(), "Cache", home.get(), "Cache.swap", RENAME_EXCHANGE) == 0) ++flips;
        }
    });

    std::map<std::string, int> outcomes;
    for (int run = 0; run < 300; ++run) {
        // 300 runs over five operations give 60 runs for each, starting with trash at run 0 and
        // reaching clear at run 3.
        const Operation operation = kOperations[run % 5];
        ::mkdirat(real.get(), "d", 0700);
        // A refused run leaves "d" in place, so creating it again may fail harmlessly; what counts
        // is that it can be opened.
        const UniqueFileDescriptor items(::openat(real.get(), "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        // Opened relative to the folder's descriptor, not through the name "Cache", so the setup
        // cannot write into the other tree itself. Without O_EXCL, a file left by a refused run is
        // simply used again.
        const UniqueFileDescriptor inner(::openat(items.get(), "inner.txt", O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
        const UniqueFileDescriptor file(::openat(real.get(), "a.txt", O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
        ASSERT_TRUE(items.valid() && inner.valid() && file.valid());
        // The scanner recorded the item it found.
        struct stat info {};
        // Read from the descriptors, so the numbers belong to the real tree whichever way "Cache"
        // points now. Clearing is confirmed for the folder, the rest for the file.
        ASSERT_EQ(::fstat(operation == Operation::clear ? items.get() : file.get(), &info), 0);
        auto candidate = candidateFor(operation, "Cache");
        candidate.metadata = {{"deviceID", std::to_string(info.st_dev)}, {"inode", std::to_string(info.st_ino)}};

        const auto result = perform(fixture, executor, operation, candidate, ExecutorFixture::tokenFor(candidate));
        // No third outcome is accepted. "Already cleaned" or "the item changed" would mean the
        // executor had looked through the link into some other place.
        const bool refused = result.status == skipped && result.message == ActionTargetPath::symbolicLinkRefusal;
        EXPECT_TRUE(refused || isSuccess(operation, result)) << nameOf(operation) << ": " << result.message;
        ++outcomes[refused ? "refused" : "done"];
    }
    // Must come before join, which otherwise waits for a loop that does not end.
    stop = true;
    flipper.join();

    EXPECT_EQ(snapshot(outside), before) << flips.load() << " flips";
    // How the runs split between the two depends on timing, so only the sum is checked.
    EXPECT_EQ(outcomes["refused"] + outcomes["done"], 300);
}

// No links here: the path stays ordinary and only the item under the name is exchanged. Name and
// path still fit the token, so device and inode numbers are what can give it away.
TEST(ActionExecutorHostileTrees, AnotherItemPutUnderTheConfirmedNameIsRefused) {
    for (const auto operation : kOperations) {
        // The identity can reach the executor in two ways, from the candidate's metadata or from a
        // token issued by looking at the item. Both must lead to the same refusal.
        for (const bool recordedByTheScanner : {true, false}) {
            const std::string label = std::string(nameOf(operation)) + (recordedByTheScanner ? " (metadata)" : " (token)");
            ExecutorFixture fixture;
            writeItems(fixture.home / "Cache", "confirmed");
            auto candidate = candidateFor(operation, "Cache");
            const fs::path item = FileSystemUtilities::expandingHomeRelativePath(*candidate.path, fixture.home);
            std::optional<ActionConfirmationToken> token;
            if (recordedByTheScanner) {
                struct stat info {};
                // lstat describes the entry itself and does not follow a link, as befits the
                // identity of the item at this path.
                ASSERT_EQ(::lstat(item.c_str(), &info), 0);
                candidate.metadata = {{"deviceID", std::to_string(info.st_dev)}, {"inode", std::to_string(info.st_ino)}};
                token = ExecutorFixture::tokenFor(candidate);
            } else {
                token = fixture.confirm(candidate);
            }

            // Made beside the confirmed item and renamed over it, so it never shares its inode.
            writeItems(fixture.home / "Other", "replacement");
            // A rename replaces an existing file, but not a folder that still has contents, so "d"
            // has to be removed first.
            if (operation == Operation::clear) fs::remove_all(item);
            fs::rename(fixture.home / "Other" / item.filename(), item);

            const auto result = perform(fixture, fixture.executor(), operation, candidate, token);
            EXPECT_EQ(result.status, skipped) << label << ": " << result.message;
            EXPECT_EQ(result.message, "Skipped because the item changed after it was confirmed.") << label;
            // The replacement must survive in full; for clear that means the file inside the
            // folder, as the folder itself cannot be read.
            EXPECT_EQ(readFile(operation == Operation::clear ? item / "inner.txt" : item), "replacement") << label;
            EXPECT_EQ(fixture.audit().at(0).message, result.message) << label;
        }
    }
}

// The counterpart to the refusals: an executor that turned everything down would pass the swap and
// replacement tests, but not this one. The second part removes the confirmed file, which ends as
// completed and not as a changed item.
TEST(ActionExecutorHostileTrees, TheConfirmedItemIsActedOnAndAMissingOneIsAlreadyCleaned) {
    for (const auto operation : kOperations) {
        ExecutorFixture fixture;
        writeItems(fixture.home / "Cache", "confirmed");
        const auto candidate = candidateFor(operation, "Cache");
        const auto result = perform(fixture, fixture.executor(), operation, candidate, fixture.confirm(candidate));
        EXPECT_TRUE(isSuccess(operation, result)) << nameOf(operation) << ": " << result.message;
    }
    ExecutorFixture fixture;
    const fs::path file = fixture.file("Cache/a.txt");
    const auto candidate = candidateFor(Operation::trash, "Cache");
    const auto token = fixture.confirm(candidate);
    fs::remove(file);
    const auto result = fixture.executor().execute(candidate, token, false, false);
    EXPECT_EQ(result.status, completed);
    EXPECT_EQ(result.message, "Already cleaned — a.txt is no longer present.");
}

TEST(ActionExecutorHostileTrees, TheHomeFolderItsParentsAndTheRootAreRefusedForEveryOperation) {
    // With the home at a/b/home, "~/.." and "~/Cache/../.." both lead to a/b, while "~/../.." and
    // "~/./../../." lead to a. Comparing the spelling would miss most of these, so the path has to
    // be resolved first.
    const std::string paths[] = {"~", "~/..", "~/../..", "~/Cache/../..", "~/./../../.", "/"};
    for (const auto operation : kOperations) {
        for (const auto& path : paths) {
            const std::string label = std::string(nameOf(operation)) + " " + path;
            ExecutorFixture fixture("a/b/home");  // every parent the paths reach lies in the temporary folder
            // Also creates the "Cache" folder that one of the paths climbs through. The three
            // files sit in the home, in a/b and in a, one on each level an action could wrongly
            // reach.
            const fs::path keep = fixture.file("Cache/keep.txt", "home");
            const fs::path sibling = fixture.temp.write("a/b/sibling.txt", "sibling");
            const fs::path cousin = fixture.temp.write("a/cousin.txt", "cousin");
            auto candidate = ExecutorFixture::candidate("item", path, behaviourOf(operation));
            const auto executor = fixture.executor();

            const auto result = perform(fixture, executor, operation, candidate, ExecutorFixture::tokenFor(candidate));
            EXPECT_EQ(result.status, skipped) << label;
            EXPECT_EQ(result.message, ActionTargetPath::protectedRootRefusal) << label;
            EXPECT_EQ(readFile(keep), "home") << label;
            EXPECT_EQ(readFile(sibling), "sibling") << label;
            EXPECT_EQ(readFile(cousin), "cousin") << label;
        }
    }
}

// Links above the home belong to the machine's layout and must be accepted; links below it are
// still refused. The executor is built by hand because the fixture makes its own home canonical,
// which would remove the link under test.
TEST(ActionExecutorHostileTrees, AHomeFolderReachedThroughALinkStillWorksAndLinksBelowItAreStillRefused) {
    ExecutorFixture fixture;
    const fs::path realHome = fixture.temp.mkdir("usr/home/ann");
    // "homes" leads to usr/home, so homes/ann and usr/home/ann are two names for one folder.
    fs::create_directory_symlink(fixture.temp / "usr/home", fixture.temp / "homes");
    const fs::path linkedHome = fixture.temp / "homes/ann";
    writeItems(realHome / "Cache", "mine");
    const fs::path outside = fixture.temp.mkdir("elsewhere");
    writeItems(outside, "theirs");
    fs::create_directory_symlink(outside, realHome / "Linked");
    // Knows the home only by its linked name, as does the Trash. The results below are read by the
    // real name, which shows that the file landed in the same folder.
    const ActionExecutor executor(realHome / "Quarantine", linkedHome, std::nullopt, std::nullopt, fixture.providerPolicy,
                                  fixture.terminationPolicy,
                                  ActionExecutor::Services{std::make_shared<Trash>(linkedHome), fixture.runner,
                                                           fixture.signaller});

    auto candidate = ExecutorFixture::candidate("a.txt", "~/Cache/a.txt");
    const auto moved = executor.execute(candidate, executor.issueConfirmationToken(candidate, 300, std::chrono::system_clock::now()),
                                        false, false);
    EXPECT_EQ(moved.message, "Moved to Trash.");
    EXPECT_EQ(readFile(realHome / ".local/share/Trash/files/a.txt"), "mine");

    auto linked = ExecutorFixture::candidate("a.txt", "~/Linked/a.txt");
    const auto refused = executor.execute(linked, ExecutorFixture::tokenFor(linked), false, false);
    EXPECT_EQ(refused.message, ActionTargetPath::symbolicLinkRefusal);
    EXPECT_EQ(readFile(outside / "a.txt"), "theirs");

    // Names the home by its real path and a detour through Cache, while the executor was given
    // homes/ann. The two strings share no common form until both are resolved, and the refusal
    // must still come.
    auto home = ExecutorFixture::candidate("ann", (fixture.temp / "usr/home/ann/Cache/..").string());
    EXPECT_EQ(executor.execute(home, ExecutorFixture::tokenFor(home), false, false).message,
              ActionTargetPath::protectedRootRefusal);
}

} // namespace
} // namespace corvane
