#include "CorvaneCore/Apps/AppUpdateInstallerOperations.hpp"

#include <cerrno>
#include <vector>

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "CorvaneCore/Apps/AppBundleFiles.hpp"
#include "CorvaneCore/Apps/AppUninstallPlan.hpp"
#include "CorvaneCore/Apps/AppUpdateToolText.hpp"
#include "CorvaneCore/Foundation/AsciiText.hpp"
#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"
#include "CorvaneCore/Foundation/JsonSupport.hpp"
#include "CorvaneCore/Foundation/UniqueFileDescriptor.hpp"
#include "CorvaneCore/Platform/NoFollowFileOperations.hpp"
#include "CorvaneCore/Platform/PropertyListReader.hpp"

namespace corvane {

namespace fs = std::filesystem;
namespace NoFollow = NoFollowFileOperations;

namespace {

struct UpdateOperationsReaderDeleter {
    void operator()(archive* reader) const { archive_read_free(reader); }
};
struct UpdateOperationsWriterDeleter {
    void operator()(archive* writer) const { archive_write_free(writer); }
};

bool updateOperationsIsAppName(std::string_view name) {
    return name.size() > 4 && asciiLowercased(name.substr(name.size() - 4)) == ".app";
}

// The absolute, standardized path with its folders resolved; its last component is kept as written.
fs::path updateOperationsPlace(const fs::path& path) {
    std::error_code ignored;
    return NoFollow::resolvingParentFolders(FileSystemUtilities::standardizedPath(fs::absolute(path, ignored)));
}

// The folder holding `place`, opened without links; invalid when it cannot be.
UniqueFileDescriptor updateOperationsOpenParent(const fs::path& place) {
    int error = 0;
    return NoFollow::openFolderWithoutLinks(place.parent_path(), error);
}

// Entry names in a zip must stay inside the folder they are unpacked into.
bool updateOperationsIsSafeEntryName(std::string_view name) {
    if (name.empty() || name.front() == '/') return false;
    std::size_t start = 0;
    while (start <= name.size()) {
        const auto end = std::min(name.find('/', start), name.size());
        if (name.substr(start, end - start) == "..") return false;
        start = end + 1;
    }
    return true;
}

} // namespace

AppUpdateInstallerOperations::AppUpdateInstallerOperations(std::shared_ptr<const ProcessRunning> processRunner,
                                                           std::shared_ptr<const RunningProcessListing> processes,
                                                           std::optional<unsigned> currentUid)
    : processRunner_(processRunner ? std::move(processRunner) : std::make_shared<ProcessRunner>()),
      processes_(processes ? std::move(processes) : std::make_shared<ProcRunningProcesses>()),
      currentUid_(currentUid.value_or(static_cast<unsigned>(::getuid()))) {}

bool AppUpdateInstallerOperations::isDestinationAppRunning(const fs::path& destinationAppURL) const {
    const auto bundle = FileSystemUtilities::standardizedPath(destinationAppURL);
    return isAppRunning(*processes_, bundle, AppUninstallPlanner::executableName(bundle), currentUid_);
}

// ---------------------------------------------------------------- disk images

std::optional<std::string> AppUpdateInstallerOperations::parseMountPoint(std::string_view attachOutput) {
    const auto lines = AppUpdateToolText::lines(attachOutput);
    for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
        const auto trimmed = AppUpdateToolText::trimmed(*line);
        if (trimmed.empty()) continue;
        std::vector<std::string_view> pieces;
        for (std::size_t start = 0; start <= trimmed.size();) {
            const auto end = std::min(trimmed.find('\t', start), trimmed.size());
            if (end > start) {
                const auto piece = AppUpdateToolText::trimmed(trimmed.substr(start, end - start));
                if (!piece.empty()) pieces.push_back(piece);
            }
            start = end + 1;
        }
        if (pieces.size() >= 2 && pieces.back().starts_with("/")) return std::string(pieces.back());
        if (const auto device = trimmed.find("/dev/"); device != std::string_view::npos) {
            const auto blank = trimmed.find_first_of(" \t", device);
            if (blank != std::string_view::npos) {
                const auto rest = AppUpdateToolText::trimmed(trimmed.substr(blank + 1));
                if (rest.starts_with("/")) return std::string(rest);
            }
            continue;
        }
        if (trimmed.starts_with("/")) return std::string(trimmed);
    }
    return std::nullopt;
}

std::optional<std::string> AppUpdateInstallerOperations::attachDiskImage(const fs::path& diskImage) const {
    const auto output =
        processRunner_->run(hdiutilPath, {"attach", "-nobrowse", "-readonly", diskImage.string()}, attachTimeoutSeconds);
    if (output.terminationStatus != 0) return std::nullopt;
    return parseMountPoint(output.standardOutput);
}

void AppUpdateInstallerOperations::detach(const std::string& mountPoint) const {
    const auto output = processRunner_->run(hdiutilPath, {"detach", mountPoint}, detachTimeoutSeconds);
    if (output.terminationStatus != 0) processRunner_->run(hdiutilPath, {"detach", "-force", mountPoint}, detachTimeoutSeconds);
}

// ---------------------------------------------------------------- bundles

std::optional<std::string> AppUpdateInstallerOperations::bundleIdentifier(const fs::path& bundle) {
    constexpr std::int64_t infoPlistMaximumBytes = 1024 * 1024;
    const auto file = AppBundleFiles::readRegularFile(bundle, {"Contents", "Info.plist"}, infoPlistMaximumBytes, true);
    if (!file) return std::nullopt;
    const auto info = PropertyListReader::parse(file->bytes);
    const auto* identifier = info ? info->member("CFBundleIdentifier") : nullptr;
    if (!identifier || !identifier->string()) return std::nullopt;
    return *identifier->string();
}

std::optional<fs::path> AppUpdateInstallerOperations::findAppBundle(const fs::path& folder,
                                                                    const std::optional<std::string>& requiredIdentifier) {
    FileSystemUtilities::FolderListingOptions options;
    options.includeHidden = true;
    std::vector<fs::path> bundles;
    const auto top = FileSystemUtilities::folderEntries(folder, options);
    if (!top) return std::nullopt;
    for (const auto& entry : *top) {
        if (entry.kind != FileSystemUtilities::EntryKind::folder) continue; // links and files are never bundles
        if (updateOperationsIsAppName(entry.name)) {
            bundles.push_back(folder / entry.name);
            continue;
        }
        if (const auto inner = FileSystemUtilities::folderEntries(folder / entry.name, options)) {
            for (const auto& child : *inner) {
                if (child.kind == FileSystemUtilities::EntryKind::folder && updateOperationsIsAppName(child.name)) {
                    bundles.push_back(folder / entry.name / child.name);
                }
            }
        }
    }
    if (requiredIdentifier) {
        std::erase_if(bundles, [&](const fs::path& bundle) { return bundleIdentifier(bundle) != requiredIdentifier; });
    }
    if (bundles.size() != 1) return std::nullopt;
    return bundles.front();
}

// ---------------------------------------------------------------- zip

bool AppUpdateInstallerOperations::unpackZip(const fs::path& archivePath, const fs::path& into,
                                             const AppUpdateUnpackLimits& limits) {
    std::error_code ignored;
    // Rooted at the resolved folder, so the link checks of the extraction see a path free of links.
    const fs::path root = NoFollow::fullyResolvedPath(FileSystemUtilities::standardizedPath(fs::absolute(into, ignored)));
    const UniqueFileDescriptor file(::open(archivePath.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!file.valid()) return false;
    std::unique_ptr<archive, UpdateOperationsReaderDeleter> reader(archive_read_new());
    std::unique_ptr<archive, UpdateOperationsWriterDeleter> writer(archive_write_disk_new());
    if (!reader || !writer) return false;
    archive_read_support_format_zip(reader.get());
    if (archive_read_open_fd(reader.get(), file.get(), 65'536) != ARCHIVE_OK) return false;
    // No owner, no permissions beyond the plain bits (no set-id or sticky), never through a link
    // and never by "..". Absolute names are refused below, before the name is rooted.
    archive_write_disk_set_options(writer.get(), ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_SECURE_SYMLINKS |
                                                     ARCHIVE_EXTRACT_SECURE_NODOTDOT | ARCHIVE_EXTRACT_NO_OVERWRITE);

    std::int64_t entries = 0;
    std::int64_t written = 0;
    archive_entry* entry = nullptr;
    for (;;) {
        const int status = archive_read_next_header(reader.get(), &entry);
        if (status == ARCHIVE_EOF) break;
        if (status < ARCHIVE_WARN) return false;
        if (++entries > limits.maximumEntries) return false;
        const char* raw = archive_entry_pathname_utf8(entry);
        if (raw == nullptr) raw = archive_entry_pathname(entry);
        if (raw == nullptr || !updateOperationsIsSafeEntryName(raw)) return false;
        const auto type = archive_entry_filetype(entry);
        if (archive_entry_hardlink(entry) != nullptr || (type != AE_IFREG && type != AE_IFDIR && type != AE_IFLNK)) {
            return false;
        }
        archive_entry_set_perm(entry, archive_entry_perm(entry) & 0777);
        const std::string rooted = (root / raw).string();
        archive_entry_set_pathname(entry, rooted.c_str());
        if (archive_write_header(writer.get(), entry) < ARCHIVE_WARN) return false;
        if (type == AE_IFREG) {
            const void* block = nullptr;
            std::size_t size = 0;
            la_int64_t offset = 0;
            for (;;) {
                const int read = archive_read_data_block(reader.get(), &block, &size, &offset);
                if (read == ARCHIVE_EOF) break;
                if (read < ARCHIVE_WARN) return false;
                written += static_cast<std::int64_t>(size);
                if (limits.maximumWrittenBytes > 0 && written > limits.maximumWrittenBytes) return false;
                if (archive_write_data_block(writer.get(), block, size, offset) < ARCHIVE_WARN) return false;
            }
        }
        if (archive_write_finish_entry(writer.get()) < ARCHIVE_WARN) return false;
    }
    return archive_write_close(writer.get()) >= ARCHIVE_WARN;
}

// ---------------------------------------------------------------- install and restore

int AppUpdateInstallerOperations::copyItem(const fs::path& source, const fs::path& destination) {
    const auto from = updateOperationsPlace(source);
    const auto to = updateOperationsPlace(destination);
    const auto fromFolder = updateOperationsOpenParent(from);
    const auto toFolder = updateOperationsOpenParent(to);
    if (!fromFolder.valid() || !toFolder.valid()) return ENOENT;
    const int error = NoFollow::copyEntry(fromFolder.get(), from.filename().string(), toFolder.get(), to.filename().string());
    if (error != 0 && error != EEXIST) NoFollow::removeEntry(toFolder.get(), to.filename().string());
    return error;
}

bool AppUpdateInstallerOperations::copyBundle(const fs::path& source, const fs::path& destination) {
    const auto from = updateOperationsPlace(source);
    const auto to = updateOperationsPlace(destination);
    std::error_code ignored;
    fs::create_directories(to.parent_path(), ignored);
    const auto fromFolder = updateOperationsOpenParent(from);
    const auto toFolder = updateOperationsOpenParent(to);
    if (!fromFolder.valid() || !toFolder.valid()) return false;
    const std::string fromName = from.filename().string();
    const std::string toName = to.filename().string();
    struct stat info {};
    if (::fstatat(fromFolder.get(), fromName.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(info.st_mode)) return false;

    // The new copy is complete beside the destination before anything there changes.
    const std::string hidden = "." + toName + ".update-" + makeUUID();
    if (NoFollow::copyEntry(fromFolder.get(), fromName, toFolder.get(), hidden) != 0) {
        NoFollow::removeEntry(toFolder.get(), hidden);
        return false;
    }
    ::fsync(toFolder.get());
    if (NoFollow::entryExists(toFolder.get(), toName)) {
        if (::renameat2(toFolder.get(), hidden.c_str(), toFolder.get(), toName.c_str(), RENAME_EXCHANGE) != 0) {
            NoFollow::removeEntry(toFolder.get(), hidden);
            return false;
        }
        NoFollow::removeEntry(toFolder.get(), hidden); // the previous copy, now under the hidden name
        return true;
    }
    if (NoFollow::renameWithoutReplacing(toFolder.get(), hidden, toFolder.get(), toName) != 0) {
        NoFollow::removeEntry(toFolder.get(), hidden);
        return false;
    }
    return true;
}

bool AppUpdateInstallerOperations::restoreBackup(const fs::path& backup, const fs::path& destination) {
    if (!NoFollow::entryExists(backup)) return false;
    return copyBundle(backup, destination);
}

void AppUpdateInstallerOperations::cleanup(const fs::path& item) {
    std::error_code ignored;
    fs::remove_all(item, ignored);
}

} // namespace corvane
