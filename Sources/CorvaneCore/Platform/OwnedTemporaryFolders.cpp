#include "CorvaneCore/Platform/OwnedTemporaryFolders.hpp"

#include <charconv>
#include <optional>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"
#include "CorvaneCore/Platform/RunningProcesses.hpp"

namespace corvane {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kOlderArchiveFolderPrefix = "CorvaneArchiveScans-";
constexpr std::size_t kRandomPartLength = 6; // mkdtemp's XXXXXX

struct FolderOwner {
    int pid = 0;
    unsigned long long startTimeTicks = 0;
};

bool isRandomPart(std::string_view text) {
    if (text.size() != kRandomPartLength) return false;
    for (const char c : text) {
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    }
    return true;
}

template <typename Number>
std::optional<Number> parseDigits(std::string_view text) {
    if (text.empty()) return std::nullopt;
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// The owner a name carries: "<Corvane…>-<pid>-<ticks>-XXXXXX".
std::optional<FolderOwner> ownerInName(std::string_view name) {
    if (!(name.starts_with("Corvane") || name.starts_with("corvane"))) return std::nullopt;
    const auto lastDash = name.rfind('-');
    if (lastDash == std::string_view::npos || !isRandomPart(name.substr(lastDash + 1))) return std::nullopt;
    const std::string_view rest = name.substr(0, lastDash);
    const auto ticksDash = rest.rfind('-');
    if (ticksDash == std::string_view::npos) return std::nullopt;
    const auto pidDash = rest.rfind('-', ticksDash == 0 ? 0 : ticksDash - 1);
    if (pidDash == std::string_view::npos || pidDash == 0) return std::nullopt;
    const auto pid = parseDigits<int>(rest.substr(pidDash + 1, ticksDash - pidDash - 1));
    const auto ticks = parseDigits<unsigned long long>(rest.substr(ticksDash + 1));
    if (!pid || !ticks || *pid <= 0) return std::nullopt;
    return FolderOwner{*pid, *ticks};
}

bool ownerRuns(const RunningProcessListing& processes, const FolderOwner& owner) {
    const auto process = processes.process(owner.pid);
    return process && process->startTimeTicks == owner.startTimeTicks;
}

} // namespace

std::string ownedTemporaryFolderPrefix(std::string_view prefix, int pid, unsigned long long startTimeTicks) {
    return std::string(prefix) + "-" + std::to_string(pid) + "-" + std::to_string(startTimeTicks);
}

std::string ownedTemporaryFolderPrefix(std::string_view prefix) {
    const int pid = static_cast<int>(::getpid());
    const auto self = ProcRunningProcesses().process(pid);
    return ownedTemporaryFolderPrefix(prefix, pid, self ? self->startTimeTicks : 0);
}

std::size_t removeAbandonedTemporaryFolders(const RunningProcessListing& processes, const fs::path& temporaryFolder) {
    const auto entries = FileSystemUtilities::folderEntries(temporaryFolder);
    if (!entries) return 0;
    const uid_t user = ::geteuid();
    std::size_t removed = 0;
    for (const auto& entry : *entries) {
        if (entry.kind != FileSystemUtilities::EntryKind::folder) continue;
        const std::string_view name = entry.name;
        const auto owner = ownerInName(name);
        const bool older = !owner && name.starts_with(kOlderArchiveFolderPrefix) &&
                           isRandomPart(name.substr(kOlderArchiveFolderPrefix.size()));
        if (!owner && !older) continue;
        const fs::path folder = temporaryFolder / entry.name;
        struct stat info {};
        if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != user) continue;
        if (owner && ownerRuns(processes, *owner)) continue;
        std::error_code error;
        if (owner) {
            // remove_all removes links themselves, never what they point at.
            if (fs::remove_all(folder, error) > 0 && !error) ++removed;
        } else if (::rmdir(folder.c_str()) == 0) {
            ++removed; // an older build's folder, and empty
        }
    }
    return removed;
}

std::size_t removeAbandonedTemporaryFolders() {
    std::error_code error;
    fs::path base = fs::temp_directory_path(error);
    if (error) base = "/tmp";
    return removeAbandonedTemporaryFolders(ProcRunningProcesses(), base);
}

} // namespace corvane
