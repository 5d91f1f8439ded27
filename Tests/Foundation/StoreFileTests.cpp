/*
 * Drives the store file code through real files: whole-file replacement, capped loading, setting
 * bad files aside and locking between processes. Every test works in a TempDir of its own. The
 * hook that runs once the temporary is complete but not yet renamed is the lever for the hard
 * cases: tests throw from it, kill the process in it or hold a thread in it, then look at what is
 * left on disk. The list of failed writes is shared across tests in a process, so the test that
 * reads it clears it before and after.
 */
#include "CorvaneCore/Foundation/StoreFile.hpp"
#include "CorvaneCore/Foundation/StoreWriteFailures.hpp"

#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <future>
#include <set>
#include <sstream>
#include <thread>

#include "Support/TempDir.hpp"
#include "StoreTestSupport.hpp"

namespace corvane {
namespace {

using testing::TempDir;
using testing::fileContents;
using testing::folderEntries;
using testing::movedAsideFiles;
namespace fs = std::filesystem;

// Throws when "n" is absent or is not a number. The load tests rely on this: a decoder's refusal
// has to come back as an unusable document, not as an exception.
int decodeNumber(const Json& json) { return json.at("n").get<int>(); }

TEST(StoreFileWrite, CreatesMissingFoldersAndReplacesTheFileWhole) {
    TempDir dir;
    const auto file = dir / "a/b/store.json";
    // The longer text goes first so that writing over it in place, without truncating, would leave
    // a visible tail behind "second\n".
    StoreFile::writeAtomically(file, "first, and longer than the second\n");
    StoreFile::writeAtomically(file, "second\n");
    EXPECT_EQ(fileContents(file), "second\n");
    EXPECT_EQ(folderEntries(file.parent_path()), std::set<std::string>{"store.json"});  // no temporary left behind
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    // The mask drops the file type bits, leaving the permissions: read and write for the owner and
    // nothing for anyone else.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(StoreFileWrite, FailureBeforeTheRenameLeavesTheOldFileIntact) {
    TempDir dir;
    const auto file = dir / "store.json";
    StoreFile::writeAtomically(file, "old");
    bool hookRan = false;
    {
        // The hook lasts only for this block. Its exception travels out through writeAtomically,
        // which still has to remove its temporary on the way, as the folder listing at the end
        // checks.
        StoreFile::testing::ScopedBeforeRenameHook hook([&](const fs::path& temporary, const fs::path& target) {
            hookRan = true;
            // At the moment of the crash, the new bytes are complete beside the untouched old file.
            EXPECT_EQ(temporary.parent_path(), target.parent_path());
            EXPECT_EQ(fileContents(temporary), "new");
            EXPECT_EQ(fileContents(target), "old");
            throw CorvaneError("simulated crash");
        });
        EXPECT_THROW(StoreFile::writeAtomically(file, "new"), CorvaneError);
    }
    // A CorvaneError from an earlier step would satisfy EXPECT_THROW too, so the flag proves that
    // the write reached the hook and that the checks inside it ran.
    EXPECT_TRUE(hookRan);
    EXPECT_EQ(fileContents(file), "old");
    EXPECT_EQ(folderEntries(dir.path()), std::set<std::string>{"store.json"});
}

TEST(StoreFileWrite, AStaleTemporaryFileOfACrashedWriterIsHarmless) {
    TempDir dir;
    const auto file = dir.write("store.json", R"({"n": 1})");
    // The suffix has the form of a real temporary and the JSON is cut off halfway. Loading has to
    // give 1 from store.json and ignore this file, even though it holds a higher number.
    dir.write(".store.json.tmp-AbC123", R"({"n": 2, "half)");
    auto document = StoreFile::load<int>(file, 100, decodeNumber);
    EXPECT_EQ(document.value, 1);
    StoreFile::writeAtomically(file, R"({"n": 3})");
    EXPECT_EQ(StoreFile::load<int>(file, 100, decodeNumber).value, 3);
}

// Writers of `file` killed at the worst moment, each in its own process: the temporary is
// complete and flushed, the rename has not happened, and SIGKILL leaves no chance to clean up.
void killWritersBeforeTheirRename(const fs::path& file, int count) {
    for (int i = 0; i < count; ++i) {
        const pid_t child = ::fork();
        // A failed ASSERT leaves only this helper, not the test that called it. The failure is
        // still recorded, and the caller counts the temporaries before going on.
        ASSERT_GE(child, 0);
        // The child must not return into the test run it was copied from. The catch stops
        // exceptions from escaping, and _exit ends the process without unwinding the stack or
        // running exit handlers.
        if (child == 0) {
            StoreFile::testing::ScopedBeforeRenameHook hook([](const fs::path&, const fs::path&) { ::raise(SIGKILL); });
            try {
                StoreFile::writeAtomically(file, std::string(64 * 1024, 'k'));
            } catch (...) {
            }
            ::_exit(3);  // not reached: the hook kills the writer
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // Only death by SIGKILL counts. A child that got past the hook would exit with code 3 and
        // fail here.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    }
}

// Matches on the prefix alone, such as ".store.json.tmp-", so it is broader than the store's own
// cleaning and would also count look-alikes with a longer suffix.
std::set<std::string> temporariesOf(const fs::path& file) {
    std::set<std::string> found;
    for (const auto& name : folderEntries(file.parent_path())) {
        if (name.starts_with("." + file.filename().string() + ".tmp-")) found.insert(name);
    }
    return found;
}

TEST(StoreFileWrite, TheNextWriteRemovesTheTemporariesOfKilledWriters) {
    TempDir dir;
    const auto file = dir / "store.json";
    StoreFile::writeAtomically(file, "before");
    killWritersBeforeTheirRename(file, 6);
    // All six are still there although each child began after the previous one had died. A writer
    // therefore clears dead temporaries no earlier than its rename, and a write that never gets
    // that far removes none.
    ASSERT_EQ(temporariesOf(file).size(), 6u);
    EXPECT_EQ(fileContents(file), "before");

    StoreFile::writeAtomically(file, "after");
    EXPECT_EQ(fileContents(file), "after");
    EXPECT_EQ(temporariesOf(file), std::set<std::string>{});
    EXPECT_EQ(folderEntries(dir.path()), std::set<std::string>{"store.json"});
}

TEST(StoreFileWrite, StaleTemporaryCleaningTakesOnlyThisStoresRegularFiles) {
    TempDir dir;
    const auto file = dir / "store.json";
    const auto outside = dir.write("outside/keep.txt", "not the store's");
    // Look-alikes that are not this store's dead temporaries: another store's, a longer name, a
    // link to a file elsewhere, a folder and a pipe under this store's temporary names.
    const std::set<std::string> kept = {
        ".other.json.tmp-AbC123", ".store.json.tmp-AbC1234", ".store.json.tmp-",
        ".store.json.tmp-LINK01", ".store.json.tmp-DIR001", ".store.json.tmp-FIFO01", "outside",
    };
    dir.write(".other.json.tmp-AbC123", "other");
    dir.write(".store.json.tmp-AbC1234", "longer");
    dir.write(".store.json.tmp-", "shorter");
    // The link itself has to stay, and so does the file it points to, whose contents are checked
    // at the end.
    fs::create_symlink(outside, dir / ".store.json.tmp-LINK01");
    dir.mkdir(".store.json.tmp-DIR001/inner");
    // Nothing holds the other end of this pipe, so opening it for reading in blocking mode would
    // hang the write.
    ASSERT_EQ(::mkfifo((dir / ".store.json.tmp-FIFO01").c_str(), 0600), 0);
    // The one entry missing from `kept`: this store's name, a suffix of six characters and a
    // regular file. All three have to hold before a file is removed.
    dir.write(".store.json.tmp-Dead01", "left by a crash");

    StoreFile::writeAtomically(file, "new");
    std::set<std::string> expected = kept;
    expected.insert("store.json");
    EXPECT_EQ(folderEntries(dir.path()), expected);
    EXPECT_EQ(fileContents(outside), "not the store's");
    EXPECT_TRUE(fs::is_directory(dir / ".store.json.tmp-DIR001/inner"));
}

// Two promises fix the order of events: the first hands over the slow writer's temporary once it
// is complete, the second lets that writer go on to its rename. No step depends on timing.
TEST(StoreFileWrite, AConcurrentWritersTemporaryIsNeverTakenForADeadOne) {
    TempDir dir;
    const auto file = dir / "store.json";
    std::promise<fs::path> slowWriterReady;
    std::promise<void> releaseSlowWriter;
    auto released = releaseSlowWriter.get_future().share();
    // The slow writer stops with its temporary complete, just before its rename.
    std::thread slowWriter([&] {
        StoreFile::testing::ScopedBeforeRenameHook hook([&](const fs::path& temporary, const fs::path&) {
            slowWriterReady.set_value(temporary);
            released.wait();
        });
        StoreFile::writeAtomically(file, "slow");
    });
    const fs::path slowTemporary = slowWriterReady.get_future().get();

    // This write relies on the hook acting only on the thread that set it. If it ran here as well,
    // it would set the first promise a second time, which throws std::future_error.
    StoreFile::writeAtomically(file, "quick");  // cleans up after itself while the other is mid-write
    EXPECT_TRUE(fs::exists(slowTemporary));
    EXPECT_EQ(fileContents(slowTemporary), "slow");

    // The release has to come before the join, since the slow writer waits for it inside the hook
    // and the join would otherwise never return.
    releaseSlowWriter.set_value();
    slowWriter.join();
    // The last rename wins: "slow" was prepared first but put in place after "quick".
    EXPECT_EQ(fileContents(file), "slow");
    EXPECT_EQ(folderEntries(dir.path()), std::set<std::string>{"store.json"});
}

TEST(StoreFileWrite, AFileWhereTheFolderShouldBeIsAnErrorAndChangesNothing) {
    TempDir dir;
    dir.write("blocker", "I am a file");
    EXPECT_THROW(StoreFile::writeAtomically(dir / "blocker/store.json", "x"), FileOperationError);
    EXPECT_EQ(fileContents(dir / "blocker"), "I am a file");
}

// A write that failed is kept for the program to name when it ends (every step of a write: the
// folder, the lock, the temporary, the rename), until the same store is written after all.
TEST(StoreFileWrite, AFailedWriteIsNotedUntilTheStoreIsWritten) {
    // The list outlives a single test. The failed write of the test above would otherwise be
    // counted here when both run in one process.
    StoreFile::testing::clearFailedWrites();
    TempDir dir;
    dir.write("blocker", "I am a file");
    const auto blocked = dir / "blocker/store.json";
    EXPECT_THROW(StoreFile::writeAtomically(blocked, "x"), FileOperationError);
    // Taking the lock fails before anything is written, yet it is noted too, and under the path of
    // the store rather than that of the ".lock" file.
    EXPECT_THROW(StoreFileLock lock(dir / "blocker/log.json"), FileOperationError);
    const auto renamed = dir / "renamed.json";
    {
        StoreFile::testing::ScopedBeforeRenameHook fail([](const fs::path&, const fs::path&) {
            throw FileOperationError("replace", "renamed.json", EROFS);
        });
        EXPECT_THROW(StoreFile::writeAtomically(renamed, "x"), FileOperationError);
    }
    // Entries stand in the order of the failures. The third holds the full path although the
    // thrown error names only "renamed.json", so the path comes from the write and the code from
    // the error.
    EXPECT_EQ(StoreFile::failedWrites(),
              (std::vector<StoreFile::FailedWrite>{{blocked, ENOTDIR, std::strerror(ENOTDIR)},
                                                   {dir / "blocker/log.json", ENOTDIR, std::strerror(ENOTDIR)},
                                                   {renamed, EROFS, "Read-only file system"}}));

    // Success drops the entry of this store alone: three become two, and log.json moves up to be
    // the last.
    StoreFile::writeAtomically(renamed, "x");
    ASSERT_EQ(StoreFile::failedWrites().size(), 2u);
    EXPECT_EQ(StoreFile::failedWrites().back().file, dir / "blocker/log.json");
    StoreFile::testing::clearFailedWrites();
}

TEST(StoreFileLoad, TellsMissingFromUnusable) {
    TempDir dir;
    dir.write("blocker", "x");
    const struct {
        const char* name;
        std::string content;  // empty name of a case below means "do not create"
        // Decides whether the file is made at all. The content cannot tell, because empty.json
        // exists with no bytes and is unusable, while missing.json does not exist and is missing.
        bool create;
        StoreFile::State state;
        std::optional<int> value;
    } cases[] = {
        {"missing.json", "", false, StoreFile::State::missing, std::nullopt},
        {"blocker/below-a-file.json", "", false, StoreFile::State::missing, std::nullopt},
        {"good.json", R"({"n": 7})", true, StoreFile::State::decoded, 7},
        {"exactly-cap.json", R"({"n": 12345})", true, StoreFile::State::decoded, 12345},  // 12 bytes
        {"over-cap.json", R"({"n": 123456})", true, StoreFile::State::unusable, std::nullopt},  // 13 bytes
        {"not-json.json", "{", true, StoreFile::State::unusable, std::nullopt},
        {"refused.json", R"({"n": "seven"})", true, StoreFile::State::unusable, std::nullopt},
        {"empty.json", "", true, StoreFile::State::unusable, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.create) dir.write(c.name, c.content);
        // The cap of 12 bytes is inclusive: 12 bytes decode, while 13 are refused although the
        // JSON is valid and the decoder would accept it.
        const auto document = StoreFile::load<int>(dir / c.name, 12, decodeNumber);
        EXPECT_EQ(document.state, c.state);
        EXPECT_EQ(document.value, c.value);
    }
}

TEST(StoreFileLoad, AFileNestedPastTheJsonDepthLimitIsUnusable) {
    TempDir dir;
    // Balanced JSON of 200,015 bytes, well below the cap used here, with an "n" the decoder would
    // take. Only the depth is left as a reason to refuse it.
    const std::string deep = R"({"n": 7, "x": )" + std::string(100'000, '[') + std::string(100'000, ']') + "}";
    dir.write("deep.json", deep);
    const auto document = StoreFile::load<int>(dir / "deep.json", 1'048'576, decodeNumber);
    EXPECT_EQ(document.state, StoreFile::State::unusable);
    EXPECT_EQ(document.value, std::nullopt);
}

TEST(StoreFileMoveAside, RenamesWithAUTCStampAndNeverOverwrites) {
    TempDir dir;
    const auto file = dir / "activity.json";
    const Date moment = dateFromUnixSeconds(1779264000);  // 2026-05-20T08:00:00Z
    EXPECT_EQ(StoreFile::unreadablePath(file, moment), dir / "activity.json.unreadable-20260520T080000Z");

    EXPECT_EQ(StoreFile::moveAside(file, moment), std::nullopt);  // nothing to move

    dir.write("activity.json", "first bad");
    EXPECT_EQ(StoreFile::moveAside(file, moment), dir / "activity.json.unreadable-20260520T080000Z");
    dir.write("activity.json", "second bad");
    // The same moment gives the same name, which is already taken, so a counter starting at 2 is
    // appended and the first bad file keeps its bytes.
    EXPECT_EQ(StoreFile::moveAside(file, moment), dir / "activity.json.unreadable-20260520T080000Z-2");

    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(fileContents(dir / "activity.json.unreadable-20260520T080000Z"), "first bad");
    EXPECT_EQ(fileContents(dir / "activity.json.unreadable-20260520T080000Z-2"), "second bad");
}

TEST(StoreFileMoveAside, OnlyUnusableFilesAreMoved) {
    TempDir dir;
    const auto usable = [](const Json& json) { return json.is_object(); };
    const auto good = dir.write("good.json", "{}");
    const auto wrongShape = dir.write("array.json", "[]");
    const auto garbage = dir.write("garbage.json", "\x01\x02");
    // A file that does not exist is not an unusable one: nothing is moved and nothing is thrown.
    EXPECT_EQ(StoreFile::moveAsideIfUnusable(dir / "none.json", 100, usable), std::nullopt);
    EXPECT_EQ(StoreFile::moveAsideIfUnusable(good, 100, usable), std::nullopt);
    EXPECT_TRUE(fs::exists(good));
    // This one parses, but the predicate turns it down. The garbage file below never gets as far
    // as the predicate.
    EXPECT_TRUE(StoreFile::moveAsideIfUnusable(wrongShape, 100, usable).has_value());
    EXPECT_TRUE(StoreFile::moveAsideIfUnusable(garbage, 100, usable).has_value());
    EXPECT_FALSE(fs::exists(wrongShape));
    EXPECT_FALSE(fs::exists(garbage));
    EXPECT_EQ(folderEntries(dir.path()).size(), 3u);  // good.json plus the two moved-aside files
}

// The lock sits in a file of its own because each write renames a new file over the store, and a
// lock held on the old file would not stop a process that opens the new one.
TEST(StoreFileLock, UsesASidecarAndExcludesOtherProcesses) {
    TempDir dir;
    const auto file = dir / "nested/log.json";
    EXPECT_EQ(StoreFileLock::lockPathFor(file), dir / "nested/log.json.lock");

    // The child increments a counter file under the lock many times while the parent does the
    // same; without mutual exclusion, read-change-write would lose increments.
    StoreFile::writeAtomically(file, "0");
    const auto incrementMany = [&] {
        for (int i = 0; i < 100; ++i) {
            // Held from the read to the end of the write and released on each turn, so the two
            // processes can interleave. Without it both could read 5 and both write 6, losing one
            // increment.
            StoreFileLock lock(file);
            const int value = std::stoi(StoreFile::readBytes(file, 100).bytes);
            StoreFile::writeAtomically(file, std::to_string(value + 1));
        }
    };
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        try {
            incrementMany();
        } catch (...) {
            ::_exit(1);
        }
        ::_exit(0);
    }
    incrementMany();
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // 100 increments from each process, starting at 0. One lost update would leave 199 or less.
    EXPECT_EQ(fileContents(file), "200");
    EXPECT_TRUE(fs::exists(StoreFileLock::lockPathFor(file)));
}

} // namespace
} // namespace corvane
