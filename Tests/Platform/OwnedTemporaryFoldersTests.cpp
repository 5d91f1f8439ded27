#include "CorvaneCore/Platform/OwnedTemporaryFolders.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "CorvaneCore/Foundation/PrivateTemporaryFolder.hpp"
#include "CorvaneCore/Platform/RunningProcesses.hpp"
#include "Support/ScopedEnvironment.hpp"
#include "Support/TempDir.hpp"

namespace corvane {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

RunningProcess processStartedAt(int pid, std::uint64_t ticks) {
    RunningProcess process;
    process.pid = pid;
    process.startTimeTicks = ticks;
    return process;
}

// A folder is removed only when its name carries an owner that no longer runs (gone, or its pid
// now another process's); everything else in the temporary folder stays as it was.
TEST(OwnedTemporaryFolders, OnlyFoldersOfOwnersThatNoLongerRunAreRemoved) {
    TempDir temp;
    const InMemoryRunningProcesses processes({processStartedAt(100, 5000), processStartedAt(200, 7)});
    struct Row {
        const char* name;
        bool folder;
        bool removed;
    };
    const std::vector<Row> rows = {
        {"CorvaneArchiveScans-100-5000-a1B2c3", true, false},  // its owner runs
        {"CorvaneArchiveScans-200-5000-a1B2c3", true, true},   // the pid is another process's now
        {"CorvaneArchiveScans-300-5000-a1B2c3", true, true},   // the owner is gone
        {"corvane-app-scan-bench-300-1-zzzzzz", true, true},
        {"CorvaneArchiveScans-300-5000-abc", true, false},     // not mkdtemp's six characters
        {"CorvaneArchiveScans-x-5000-a1B2c3", true, false},
        {"CorvaneArchiveScans-300-5000-a1B2c3.txt", true, false},
        {"OtherTool-300-5000-a1B2c3", true, false},            // not ours
        {"CorvaneArchiveScans-301-5000-qwerty", false, false}, // a file named alike
        {"CorvaneArchiveScans-Q1w2E3", true, true},            // an older build's, empty
        {"CorvaneArchiveScans-R1w2E3", true, false},           // an older build's, not empty
        {"CorvaneSnapshotStores-Q1w2E3", true, false},         // no owner to tell
    };
    for (const auto& row : rows) {
        if (row.folder) {
            temp.mkdir(row.name);
        } else {
            temp.write(row.name, "x");
        }
    }
    temp.write("CorvaneArchiveScans-300-5000-a1B2c3/inner/file.txt", "content");
    temp.write("CorvaneArchiveScans-R1w2E3/kept.txt", "content");
    // A link named like an abandoned folder is left, and so is what it points at.
    const auto target = temp.write("elsewhere/precious.txt", "keep");
    fs::create_directory_symlink(temp / "elsewhere", temp / "CorvaneArchiveScans-302-1-linkto");

    std::size_t expectedRemoved = 0;
    for (const auto& row : rows) expectedRemoved += row.removed ? 1 : 0;
    EXPECT_EQ(removeAbandonedTemporaryFolders(processes, temp.path()), expectedRemoved);
    for (const auto& row : rows) EXPECT_EQ(fs::exists(fs::symlink_status(temp / row.name)), !row.removed) << row.name;
    EXPECT_TRUE(fs::is_symlink(temp / "CorvaneArchiveScans-302-1-linkto"));
    EXPECT_TRUE(fs::exists(target));
    EXPECT_EQ(removeAbandonedTemporaryFolders(processes, temp.path()), 0u);
    EXPECT_EQ(removeAbandonedTemporaryFolders(processes, temp / "missing"), 0u);
}

// A folder made with this process's own prefix survives a sweep while the process runs; the same
// name with another start time does not.
TEST(OwnedTemporaryFolders, ThisProcessKeepsItsOwnFolder) {
    TempDir temp;
    testing::ScopedEnvironment environment;
    environment.set("TMPDIR", temp.path().c_str()); // the sweep of the program's start, here
    const std::string prefix = ownedTemporaryFolderPrefix("CorvaneArchiveScans");
    const auto self = ProcRunningProcesses().process(static_cast<int>(::getpid()));
    ASSERT_TRUE(self.has_value());
    EXPECT_EQ(prefix, ownedTemporaryFolderPrefix("CorvaneArchiveScans", static_cast<int>(::getpid()), self->startTimeTicks));

    const PrivateTemporaryFolder own(prefix);
    EXPECT_EQ(own.path().parent_path(), temp.path());
    const auto stale = temp.mkdir(ownedTemporaryFolderPrefix("CorvaneArchiveScans", static_cast<int>(::getpid()),
                                                             self->startTimeTicks + 1) +
                                  "-Abc123");
    EXPECT_EQ(removeAbandonedTemporaryFolders(), 1u);
    EXPECT_TRUE(fs::is_directory(own.path()));
    EXPECT_FALSE(fs::exists(stale));
}

} // namespace
} // namespace corvane
