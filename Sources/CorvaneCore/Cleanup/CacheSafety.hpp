#pragma once

// Which applications run right now, by name, and whether a cache folder belongs to one of them
// (such a cache may only be cleaned with its application closed).
//
// ActiveProcessDetector reads the running processes through a RunningProcessListing (the live
// /proc by default), so names are the executables' full file names. Name tests are exact and
// case-sensitive: "safari" does not match a running "Safari", and a name is an executable's
// file name, not an application's display name.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "CorvaneCore/Foundation/CandidateKind.hpp"
#include "CorvaneCore/Foundation/SafetyClassification.hpp"
#include "CorvaneCore/Foundation/UnicodeText.hpp" // lowercased(), used with these classifications
#include "CorvaneCore/Platform/RunningProcesses.hpp"

namespace corvane {

// The folders that hold a file one of the user's running processes has open or mapped, each with
// that process's name (the first such process in pid order): every folder above each open file
// is entered once, so a cache folder is answered by one look-up however many are asked about.
// Processes of other users don't count. This process and our own programs (names starting with
// "Corvane" or "corvane-") are no application the user must close: a folder they hold is
// answered apart, since moving it would pull it from under the program writing into it.
class FoldersInUse {
public:
    FoldersInUse() = default;
    static FoldersInUse read(const RunningProcessListing& listing, unsigned userID, int ownProcessID);

    // The process holding a file at or below `folder` (standardized path text), if any; our own
    // programs are never that process.
    std::optional<std::string> owner(const std::string& folder) const;
    // Whether this process or another of our programs holds a file at or below `folder`.
    bool heldByOwnProgram(const std::string& folder) const;

private:
    std::map<std::string, std::string, std::less<>> owners_;
    std::map<std::string, std::string, std::less<>> ownHeld_;
};

class ActiveProcessDetector {
public:
    // Reads the live process list.
    ActiveProcessDetector();
    explicit ActiveProcessDetector(std::shared_ptr<const RunningProcessListing> listing);

    // The names of the processes running now; empty when the list cannot be read.
    std::set<std::string> runningProcessNames() const;

    // The names derived from rows that each name one command (an executable path or a bare
    // name): each row is trimmed and its last path component kept; empty names are dropped.
    static std::set<std::string> runningProcessNames(const std::vector<std::string>& processRows);

    // True when a process of exactly this name (trimmed) runs now. A blank name is false
    // without reading the process list.
    bool isRunning(std::string_view processName) const;

    // The folders the current user's processes (other than this one) hold files in, read once.
    FoldersInUse foldersInUse() const;

    // The processes of user `userID` (this process's real user when absent) that run a program:
    // kernel threads (no command line) never count, and neither do other users' processes. In
    // pid order; empty when the list cannot be read.
    std::vector<RunningProcess> userProcesses(std::optional<unsigned> userID = std::nullopt) const;
    static std::vector<RunningProcess> userProcesses(std::vector<RunningProcess> processes, unsigned userID);
    static bool isRunning(std::string_view processName, const std::vector<std::string>& processRows);

private:
    std::shared_ptr<const RunningProcessListing> listing_;
};

// Both fields present (a running owner was found) or both absent (no opinion).
struct CacheSafetyClassification {
    std::optional<SafetyClassification> safety;
    std::optional<std::string> activeProcessName;

    bool operator==(const CacheSafetyClassification&) const = default;
};

class CacheSafetyClassifier {
public:
    // Only the two cache kinds (userCache, systemCache) can be classified. The owner token is the
    // last dot-separated piece of the folder's name, lower-cased, after removing "com.apple." and
    // "com."; the first running name (in the set's order) whose lower-cased form contains the
    // token makes the cache safeWithAppClosed. Only the folder's name is read.
    CacheSafetyClassification classification(const std::string& folderPath, CandidateKind kind,
                                             const std::set<std::string>& runningProcessNames) const;
};

} // namespace corvane
