#pragma once

// Helpers shared by the cleanup tests: scan contexts over fixture folders, allocated sizes as the
// measuring walks count them and as du counts a folder, finding look-ups, and a way to run code as an unprivileged user
// (permission tests mean nothing to root, which reads everything).

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "CorvaneCore/Cleanup/CleanScanner.hpp"
#include "CorvaneCore/Foundation/JsonSupport.hpp"
#include "CorvaneCore/Foundation/ProcessRunner.hpp"
#include "CorvaneCore/Foundation/ScanRecords.hpp"

namespace corvane::testing {

inline constexpr uid_t kUnprivilegedID = 65534;

inline ScanContext makeContext(const std::filesystem::path& home, const std::filesystem::path& systemRoot,
                               int depth = 12, bool includeSystemPaths = false) {
    ScanContext context;
    context.homeDirectory = home;
    context.systemRoot = systemRoot;
    context.includeSystemPaths = includeSystemPaths;
    context.maximumTraversalDepth = depth;
    context.largeFileThresholdBytes = 50LL * 1024 * 1024;
    context.now = std::chrono::system_clock::now();
    return context;
}

// What the measuring walk counts for one file: its blocks on disk.
inline std::int64_t allocated(const std::filesystem::path& file) {
    struct stat info {};
    if (::lstat(file.c_str(), &info) != 0) return -1;
    return static_cast<std::int64_t>(info.st_blocks) * 512;
}

inline std::int64_t allocatedSum(const std::vector<std::filesystem::path>& files) {
    std::int64_t total = 0;
    for (const auto& file : files) total += allocated(file);
    return total;
}

// What `du -s -B1` says of a folder: the figure a row of that folder is held to.
inline std::int64_t duBytes(const std::filesystem::path& folder) {
    const auto du = ProcessRunner().run("/usr/bin/du", {"-B1", "-s", folder.string()}, 30.0);
    return du.terminationStatus == 0 ? std::stoll(du.standardOutput) : -1;
}

// du's figure of a folder less what a bounded measure of it leaves out (files or folders below it).
inline std::int64_t duLess(const std::filesystem::path& folder, const std::vector<std::filesystem::path>& leftOut) {
    std::int64_t total = duBytes(folder);
    for (const auto& item : leftOut) total -= duBytes(item);
    return total;
}

inline const ScanCandidate* findByPath(const std::vector<ScanCandidate>& candidates, const std::string& path) {
    auto it = std::find_if(candidates.begin(), candidates.end(),
                           [&](const ScanCandidate& c) { return c.path && *c.path == path; });
    return it == candidates.end() ? nullptr : &*it;
}

inline std::vector<std::string> pathsOf(const std::vector<ScanCandidate>& candidates) {
    std::vector<std::string> paths;
    for (const auto& candidate : candidates) paths.push_back(candidate.path.value_or("<none>"));
    return paths;
}

// A scanner that sees the given running process names and no desktop Trash bins beyond `bins`.
inline std::shared_ptr<const TrashMoving> trashListing(std::vector<DesktopTrashBin> bins) {
    auto trash = std::make_shared<RecordingTrash>();
    trash->setTrashBins(std::move(bins));
    return trash;
}

inline CleanScanner scannerSeeing(std::vector<std::string> runningNames, std::vector<DesktopTrashBin> bins = {}) {
    std::vector<RunningProcess> processes;
    int pid = 100;
    // The user's own programs, as the running-owner rules count only those.
    const auto uid = static_cast<unsigned>(::getuid());
    for (auto& name : runningNames) processes.push_back({pid++, "/opt/bin/" + name, name.substr(0, 15), {}, 1, std::nullopt, uid});
    auto listing = std::make_shared<InMemoryRunningProcesses>(std::move(processes));
    return CleanScanner(MailClientStateDetector(std::set<std::string>{}), ActiveProcessDetector(listing),
                        trashListing(std::move(bins)));
}

// Runs body as an unprivileged user and returns what it returned. As root, the tree is handed to
// that user and body runs in a child process that has dropped its privileges; otherwise body
// runs here. A failure in the child comes back as {"childFailure": "..."}.
inline Json runWithoutPrivileges(const std::filesystem::path& tree, const std::function<Json()>& body) {
    if (::geteuid() != 0) return body();
    ::lchown(tree.c_str(), kUnprivilegedID, kUnprivilegedID);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(tree)) {
        ::lchown(entry.path().c_str(), kUnprivilegedID, kUnprivilegedID);
    }
    int channel[2];
    if (::pipe(channel) != 0) return Json{{"childFailure", "pipe"}};
    pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        std::string output;
        if (::setgroups(0, nullptr) != 0 || ::setgid(kUnprivilegedID) != 0 || ::setuid(kUnprivilegedID) != 0) {
            output = Json{{"childFailure", "could not drop privileges"}}.dump();
        } else {
            try {
                output = body().dump();
            } catch (const std::exception& error) {
                output = Json{{"childFailure", error.what()}}.dump();
            }
        }
        std::size_t written = 0;
        while (written < output.size()) {
            auto n = ::write(channel[1], output.data() + written, output.size() - written);
            if (n <= 0) break;
            written += static_cast<std::size_t>(n);
        }
        ::_exit(0);
    }
    ::close(channel[1]);
    std::string received;
    char buffer[4096];
    for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;) received.append(buffer, static_cast<std::size_t>(n));
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (received.empty()) return Json{{"childFailure", "no output"}};
    return Json::parse(received);
}

} // namespace corvane::testing
