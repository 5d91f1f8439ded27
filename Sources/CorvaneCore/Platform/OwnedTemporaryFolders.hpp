#pragma once

// Temporary folders that name their owner, so that a program killed mid-scan (kill -9, a crash)
// leaves nothing behind for good: at its next start any of our programs removes the folders whose
// owner no longer runs.
//
// A folder of our own is named "<prefix>-<pid>-<start ticks>-XXXXXX" (the owner's process id
// and its start time in clock ticks after boot, as /proc/<pid>/stat gives it, then mkdtemp's
// random part). Its owner runs when a process with that pid exists and started at that time, so
// a pid used again by another process does not keep the folder. Only folders are touched (never a
// link or a file named alike), only this user's, and only names whose prefix starts with
// "Corvane" or "corvane". A folder left by an older build, named "CorvaneArchiveScans-XXXXXX"
// without its owner, goes only when it is empty (the archive scan never writes into it), since
// whose it is cannot be told.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace corvane {

class RunningProcessListing;

// "<prefix>-<pid>-<start ticks>" of this process, for PrivateTemporaryFolder.
std::string ownedTemporaryFolderPrefix(std::string_view prefix);
std::string ownedTemporaryFolderPrefix(std::string_view prefix, int pid, unsigned long long startTimeTicks);

// Removes the abandoned folders of ours directly inside `temporaryFolder`; how many went.
std::size_t removeAbandonedTemporaryFolders(const RunningProcessListing& processes,
                                            const std::filesystem::path& temporaryFolder);
// The same for the system's temporary folder and the processes running now: each program's start.
std::size_t removeAbandonedTemporaryFolders();

} // namespace corvane
