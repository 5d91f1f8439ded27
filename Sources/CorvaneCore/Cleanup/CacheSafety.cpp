#include "CorvaneCore/Cleanup/CacheSafety.hpp"

#include <unistd.h>

#include <algorithm>

#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"
#include "CorvaneCore/Foundation/TextTrimming.hpp"
#include "CorvaneCore/Foundation/UnicodeText.hpp"

namespace corvane {

namespace {

std::string lastPathComponent(const std::string& path) {
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
    auto slash = trimmed.find_last_of('/');
    if (slash == std::string::npos) return trimmed;
    if (trimmed.size() == 1) return trimmed;  // "/" itself
    return trimmed.substr(slash + 1);
}

void removeAll(std::string& text, std::string_view needle) {
    for (auto at = text.find(needle); at != std::string::npos; at = text.find(needle, at)) {
        text.erase(at, needle.size());
    }
}

} // namespace

FoldersInUse FoldersInUse::read(const RunningProcessListing& listing, unsigned userID, int ownProcessID) {
    FoldersInUse folders;
    for (const auto& process : listing.runningProcesses()) {
        if (process.ownerUid != userID) continue;
        const std::string name = process.name();
        if (name.empty()) continue;
        const bool ours = process.pid == ownProcessID || name.starts_with("Corvane") || name.starts_with("corvane-");
        auto& owners = ours ? folders.ownHeld_ : folders.owners_;
        for (const auto& file : listing.openFilePaths(process.pid)) {
            // Every folder above the file, up to the first one already answered for.
            std::string folder = FileSystemUtilities::standardizedPath(file).parent_path().string();
            while (folder.size() > 1 && owners.emplace(folder, name).second) {
                folder = folder.substr(0, std::max<std::size_t>(folder.rfind('/'), 1));
            }
        }
    }
    return folders;
}

bool FoldersInUse::heldByOwnProgram(const std::string& folder) const { return ownHeld_.contains(folder); }

std::optional<std::string> FoldersInUse::owner(const std::string& folder) const {
    const auto it = owners_.find(folder);
    if (it == owners_.end()) return std::nullopt;
    return it->second;
}

ActiveProcessDetector::ActiveProcessDetector() : listing_(std::make_shared<ProcRunningProcesses>()) {}

ActiveProcessDetector::ActiveProcessDetector(std::shared_ptr<const RunningProcessListing> listing)
    : listing_(std::move(listing)) {}

std::set<std::string> ActiveProcessDetector::runningProcessNames() const {
    std::set<std::string> names;
    if (!listing_) return names;
    for (const auto& process : listing_->runningProcesses()) {
        auto name = trimmedWhitespaceAndNewlines(process.name());
        if (!name.empty()) names.insert(std::move(name));
    }
    return names;
}

std::set<std::string> ActiveProcessDetector::runningProcessNames(const std::vector<std::string>& processRows) {
    std::set<std::string> names;
    for (const auto& row : processRows) {
        auto name = lastPathComponent(trimmedWhitespaceAndNewlines(row));
        if (!name.empty() && name != "/") names.insert(std::move(name));
    }
    return names;
}

FoldersInUse ActiveProcessDetector::foldersInUse() const {
    if (!listing_) return {};
    return FoldersInUse::read(*listing_, static_cast<unsigned>(::getuid()), static_cast<int>(::getpid()));
}

std::vector<RunningProcess> ActiveProcessDetector::userProcesses(std::optional<unsigned> userID) const {
    if (!listing_) return {};
    return userProcesses(listing_->runningProcesses(), userID.value_or(static_cast<unsigned>(::getuid())));
}

std::vector<RunningProcess> ActiveProcessDetector::userProcesses(std::vector<RunningProcess> processes, unsigned userID) {
    // A kernel thread has neither an executable nor a command line.
    std::erase_if(processes, [&](const RunningProcess& process) {
        return process.ownerUid != userID || (!process.executablePath && process.arguments.empty());
    });
    return processes;
}

bool ActiveProcessDetector::isRunning(std::string_view processName) const {
    auto name = trimmedWhitespaceAndNewlines(processName);
    if (name.empty()) return false;
    return runningProcessNames().count(name) > 0;
}

bool ActiveProcessDetector::isRunning(std::string_view processName, const std::vector<std::string>& processRows) {
    auto name = trimmedWhitespaceAndNewlines(processName);
    if (name.empty()) return false;
    return runningProcessNames(processRows).count(name) > 0;
}

CacheSafetyClassification CacheSafetyClassifier::classification(const std::string& folderPath, CandidateKind kind,
                                                                const std::set<std::string>& runningProcessNames) const {
    if (kind != CandidateKind::userCache && kind != CandidateKind::systemCache) return {};
    auto name = lastPathComponent(folderPath);
    removeAll(name, "com.apple.");
    removeAll(name, "com.");

    std::string token;
    std::size_t start = 0;
    while (start <= name.size()) {
        auto dot = name.find('.', start);
        auto piece = name.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        if (!piece.empty()) token = piece;
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    if (token.empty()) return {};
    token = lowercased(token);

    for (const auto& running : runningProcessNames) {
        if (lowercased(running).find(token) != std::string::npos) {
            return {SafetyClassification::safeWithAppClosed, running};
        }
    }
    return {};
}

} // namespace corvane
