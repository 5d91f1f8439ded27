/*
 * Does the disk work of an app update: asks whether the app runs, mounts a disk image or unpacks a
 * zip, picks the one bundle inside, and copies bundles into place or back from a backup. A package
 * becomes a folder through attachDiskImage or unpackZip, findAppBundle searches that folder, and
 * copyBundle installs what it found. Both unpackZip and copyBundle build the full result under a
 * hidden name beside the destination and then rename it, so most failures are dealt with before
 * the destination changes. Paths are turned into open parent folders plus a name, so later steps
 * do not walk the path again. Failures come back as an empty optional, false, an errno value or a
 * reason text.
 */
#include "CorvaneCore/Apps/AppUpdateInstallerOperations.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "CorvaneCore/Apps/AppBundleFiles.hpp"
#include "CorvaneCore/Apps/AppUninstallPlan.hpp"
#include "CorvaneCore/Apps/AppUpdateToolText.hpp"
#include "CorvaneCore/Apps/ZipCentralDirectory.hpp"
#include "CorvaneCore/Foundation/AsciiText.hpp"
#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"
#include "CorvaneCore/Foundation/JsonSupport.hpp"
#include "CorvaneCore/Foundation/UniqueFileDescriptor.hpp"
#include "CorvaneCore/Foundation/Utf8NamesLocaleScope.hpp"
#include "CorvaneCore/Platform/ArchiveLibrary.hpp"
#include "CorvaneCore/Platform/NoFollowFileOperations.hpp"
#include "CorvaneCore/Platform/PropertyListReader.hpp"

namespace corvane {

namespace fs = std::filesystem;
namespace NoFollow = NoFollowFileOperations;

namespace {

// unique_ptr calls its deleter only for a non-null pointer, so a reader that could not be created
// never reaches read_free.
struct UpdateOperationsReaderDeleter {
    void operator()(archive* reader) const { archiveApi().read_free(reader); }
};

// The length must exceed four, so a folder named just ".app" does not count, while "Tool.APP" does
// because case is ignored.
bool updateOperationsIsAppName(std::string_view name) {
    return name.size() > 4 && asciiLowercased(name.substr(name.size() - 4)) == ".app";
}

// The absolute, standardized path with its folders resolved; its last component is kept as written.
fs::path updateOperationsPlace(const fs::path& path) {
    // The error_code overload keeps fs::absolute from throwing. Keeping the last component
    // unresolved matters to the callers: a link at that place is then seen as a link instead of
    // being swapped for its target.
    std::error_code ignored;
    return NoFollow::resolvingParentFolders(FileSystemUtilities::standardizedPath(fs::absolute(path, ignored)));
}

// The folder holding `place`, opened without links; invalid when it cannot be.
UniqueFileDescriptor updateOperationsOpenParent(const fs::path& place) {
    // The error number is dropped here, so callers can only test valid().
    int error = 0;
    return NoFollow::openFolderWithoutLinks(place.parent_path(), error);
}

// Splits a zip entry's name into its components; false for a name that would leave the folder it
// is unpacked into (absolute, or with a ".." component) or that names nothing.
bool updateOperationsSplitEntryName(std::string_view name, std::vector<std::string>& components) {
    // The vector is reused from entry to entry, so it is emptied before the first refusal can
    // return.
    components.clear();
    if (name.empty() || name.front() == '/' || name.find('\0') != std::string_view::npos) return false;
    std::size_t start = 0;
    // Empty and "." parts are skipped: "a//./b/" gives "a" and "b". The loop also runs with start
    // equal to the size, where substr is still legal and yields an empty part.
    while (start <= name.size()) {
        const auto end = std::min(name.find('/', start), name.size());
        const auto part = name.substr(start, end - start);
        if (part == "..") return false;
        if (!part.empty() && part != ".") components.emplace_back(part);
        start = end + 1;
    }
    // A name such as "./" has no real component and is refused, which lets unpackZip call front()
    // and back() without a check.
    return !components.empty();
}

// Folders are named with a trailing "/" in a zip; the reader may or may not keep it.
std::string updateOperationsWithoutTrailingSlash(std::string name) {
    // Both sides of the name lookup in unpackZip go through here, so "A.app/" in one listing
    // matches "A.app" in the other. A lone "/" stays as it is.
    if (name.size() > 1 && name.back() == '/') name.pop_back();
    return name;
}

// The folders of an extraction, opened one component at a time below the root without following
// a link (a link in the way fails the open), made when missing. The chain of the last folder stays
// open, so the entries of one folder, which archives keep together, cost one open each.
class UpdateUnpackFolders {
public:
    // The root descriptor is borrowed, so the folder it stands for must stay open as long as this
    // object is used.
    explicit UpdateUnpackFolders(int root) : root_(root) {}

    // The open folder below the root, or -1.
    int open(const std::vector<std::string>& path) {
        // Counts how many leading folders are already open. After A.app/Contents/MacOS, a request
        // for A.app/Contents/Resources shares two, so one folder is dropped and one opened.
        std::size_t common = 0;
        while (common < path.size() && common < names_.size() && names_[common] == path[common]) ++common;
        // Both vectors must keep the same length: entry i of folders_ is the open folder named by
        // entry i of names_.
        names_.resize(common);
        folders_.resize(common);
        for (std::size_t index = common; index < path.size(); ++index) {
            const int parent = index == 0 ? root_ : folders_.back().get();
            int error = 0;
            UniqueFileDescriptor folder = NoFollowFileOperations::openChildFolder(parent, path[index], error);
            if (!folder.valid() && error == ENOENT) {
                // This makes folders that an entry's path implies. EEXIST is tolerated because the
                // open that follows decides whether the thing there is a real folder. If the
                // archive also has an entry for the folder, unpackZip sets its mode then.
                if (::mkdirat(parent, path[index].c_str(), 0755) != 0 && errno != EEXIST) return -1;
                folder = NoFollowFileOperations::openChildFolder(parent, path[index], error);
            }
            // The folders opened so far stay recorded in both vectors, so the cache remains
            // consistent after a failure.
            if (!folder.valid()) return -1;
            names_.push_back(path[index]);
            folders_.push_back(std::move(folder));
        }
        // The descriptor still belongs to this object and may be closed by the next open() call,
        // so callers must neither close nor keep it. An empty path means an item directly below
        // the root.
        return path.empty() ? root_ : folders_.back().get();
    }

private:
    int root_;
    std::vector<std::string> names_;
    std::vector<UniqueFileDescriptor> folders_;
};

} // namespace

// A null pointer selects the real runner or process list, so the other methods can use both
// members without a null check. Without a given user id, the real uid of this process is used.
AppUpdateInstallerOperations::AppUpdateInstallerOperations(std::shared_ptr<const ProcessRunning> processRunner,
                                                           std::shared_ptr<const RunningProcessListing> processes,
                                                           std::optional<unsigned> currentUid)
    : processRunner_(processRunner ? std::move(processRunner) : std::make_shared<ProcessRunner>()),
      processes_(processes ? std::move(processes) : std::make_shared<ProcRunningProcesses>()),
      currentUid_(currentUid.value_or(static_cast<unsigned>(::getuid()))) {}

// The executable name is looked up from the bundle on each call and no answer is kept here, so the
// question can be asked again later in the same pass.
bool AppUpdateInstallerOperations::isDestinationAppRunning(const fs::path& destinationAppURL) const {
    const auto bundle = FileSystemUtilities::standardizedPath(destinationAppURL);
    return isAppRunning(*processes_, bundle, AppUninstallPlanner::executableName(bundle), currentUid_);
}

// ---------------------------------------------------------------- disk images

std::optional<std::string> AppUpdateInstallerOperations::parseMountPoint(std::string_view attachOutput) {
    // Reads from the last line upwards, because hdiutil lists the whole disk first and the mounted
    // volume after it.
    const auto lines = AppUpdateToolText::lines(attachOutput);
    for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
        const auto trimmed = AppUpdateToolText::trimmed(*line);
        if (trimmed.empty()) continue;
        std::vector<std::string_view> pieces;
        // Only tabs separate columns, so a volume name with blanks survives: "/dev/disk4s1",
        // "Apple_HFS" and "/Volumes/My App" become three pieces and the last one is the answer.
        for (std::size_t start = 0; start <= trimmed.size();) {
            const auto end = std::min(trimmed.find('\t', start), trimmed.size());
            if (end > start) {
                const auto piece = AppUpdateToolText::trimmed(trimmed.substr(start, end - start));
                if (!piece.empty()) pieces.push_back(piece);
            }
            start = end + 1;
        }
        // Two pieces are required so that a line holding only a device, such as "/dev/disk4", is
        // not mistaken for a mount point.
        if (pieces.size() >= 2 && pieces.back().starts_with("/")) return std::string(pieces.back());
        // Handles lines whose columns are parted by blanks: "/dev/disk4s1 /Volumes/App" gives
        // "/Volumes/App". For a device followed by only a partition type, the rest does not begin
        // with "/" and the line is passed over.
        if (const auto device = trimmed.find("/dev/"); device != std::string_view::npos) {
            const auto blank = trimmed.find_first_of(" \t", device);
            if (blank != std::string_view::npos) {
                const auto rest = AppUpdateToolText::trimmed(trimmed.substr(blank + 1));
                if (rest.starts_with("/")) return std::string(rest);
            }
            // Skipping to the next line keeps a device path away from the bare-path case below,
            // which would return it as a mount point.
            continue;
        }
        if (trimmed.starts_with("/")) return std::string(trimmed);
    }
    return std::nullopt;
}

std::optional<std::string> AppUpdateInstallerOperations::attachDiskImage(const fs::path& diskImage) const {
    // The read-only mount keeps the image unchanged while it is examined, and -nobrowse keeps the
    // volume from showing up in the Finder.
    const auto output =
        processRunner_->run(hdiutilPath, {"attach", "-nobrowse", "-readonly", diskImage.string()}, attachTimeoutSeconds);
    if (output.terminationStatus != 0) return std::nullopt;
    return parseMountPoint(output.standardOutput);
}

void AppUpdateInstallerOperations::detach(const std::string& mountPoint) const {
    const auto output = processRunner_->run(hdiutilPath, {"detach", mountPoint}, detachTimeoutSeconds);
    // A volume still in use refuses a plain detach, so a second, forced one follows. Its outcome
    // is not reported to the caller.
    if (output.terminationStatus != 0) processRunner_->run(hdiutilPath, {"detach", "-force", mountPoint}, detachTimeoutSeconds);
}

// ---------------------------------------------------------------- bundles

std::optional<std::string> AppUpdateInstallerOperations::bundleIdentifier(const fs::path& bundle) {
    // The cap of 1,048,576 bytes bounds how much a bundle's property list may make this process
    // read.
    constexpr std::int64_t infoPlistMaximumBytes = 1024 * 1024;
    const auto file = AppBundleFiles::readRegularFile(bundle, {"Contents", "Info.plist"}, infoPlistMaximumBytes, true);
    if (!file) return std::nullopt;
    const auto info = PropertyListReader::parse(file->bytes);
    const auto* identifier = info ? info->member("CFBundleIdentifier") : nullptr;
    // A missing key and a value that is not a string both count as no identifier, the same answer
    // as for an unreadable file.
    if (!identifier || !identifier->string()) return std::nullopt;
    return *identifier->string();
}

std::optional<fs::path> AppUpdateInstallerOperations::findAppBundle(const fs::path& folder,
                                                                    const std::optional<std::string>& requiredIdentifier) {
    FileSystemUtilities::FolderListingOptions options;
    // Hidden folders are listed too, so a hidden second bundle also counts towards the check for
    // exactly one.
    options.includeHidden = true;
    std::vector<fs::path> bundles;
    const auto top = FileSystemUtilities::folderEntries(folder, options);
    if (!top) return std::nullopt;
    for (const auto& entry : *top) {
        if (entry.kind != FileSystemUtilities::EntryKind::folder) continue; // links and files are never bundles
        if (updateOperationsIsAppName(entry.name)) {
            bundles.push_back(folder / entry.name);
            // A bundle is not searched further, so helper apps nested inside it do not count as
            // extra candidates.
            continue;
        }
        // The search goes one folder deep: "Release/Tool.app" is found, "a/b/Tool.app" is not.
        if (const auto inner = FileSystemUtilities::folderEntries(folder / entry.name, options)) {
            for (const auto& child : *inner) {
                if (child.kind == FileSystemUtilities::EntryKind::folder && updateOperationsIsAppName(child.name)) {
                    bundles.push_back(folder / entry.name / child.name);
                }
            }
        }
    }
    if (requiredIdentifier) {
        // Filtering comes before counting, so a bundle with another identifier does not make the
        // result ambiguous. A bundle without an identifier compares unequal to the required one
        // and is dropped as well.
        std::erase_if(bundles, [&](const fs::path& bundle) { return bundleIdentifier(bundle) != requiredIdentifier; });
    }
    // No candidate and several candidates give the same empty answer; nothing is picked by order.
    if (bundles.size() != 1) return std::nullopt;
    return bundles.front();
}

// ---------------------------------------------------------------- zip

AppUpdateUnpackResult AppUpdateInstallerOperations::unpackZip(const fs::path& archivePath, const fs::path& into,
                                                              const AppUpdateUnpackLimits& limits) {
    const auto refused = [](std::string reason) { return AppUpdateUnpackResult{std::move(reason)}; };
    const auto quoted = [](const std::string& name) { return "\"" + name + "\""; };
    std::error_code ignored;
    // The destination may itself be reached through a link, so it is resolved fully first; from
    // here on only its real parent and its name are used.
    const fs::path place = NoFollow::fullyResolvedPath(FileSystemUtilities::standardizedPath(fs::absolute(into, ignored)));
    const std::string destinationName = place.filename().string();
    // The private folder and the final moves need a usable name below the parent, which a path
    // such as "/" does not have.
    if (destinationName.empty() || destinationName == "." || destinationName == "..") {
        return refused("The destination " + into.string() + " is not a folder that can be unpacked into.");
    }
    int error = 0;
    const UniqueFileDescriptor parent = NoFollow::openFolderWithoutLinks(place.parent_path(), error);
    if (!parent.valid()) return refused("The folder " + place.parent_path().string() + " cannot be opened: " + std::strerror(error) + ".");
    // Remembered because it decides later whether the destination must be made, and whether a
    // rollback may remove it again.
    const bool destinationExisted = NoFollow::entryExists(parent.get(), destinationName);
    if (destinationExisted && !NoFollow::openChildFolder(parent.get(), destinationName, error).valid()) {
        return refused("The destination " + into.string() + " is not a folder: " + std::strerror(error) + ".");
    }
    // The directory check and the archive reader share this descriptor, so both read the same file
    // even if the path is replaced meanwhile. O_NOFOLLOW refuses a link as the last component.
    const UniqueFileDescriptor file(::open(archivePath.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!file.valid()) return refused(std::string("The archive cannot be opened: ") + std::strerror(errno) + ".");

    // The central directory first: an archive whose two listings of its entries disagree, or
    // that is cut short, is refused before anything is written.
    const auto directory = readZipCentralDirectory(file.get(), limits.maximumEntries);
    if (!directory.sound()) return refused(directory.problem);
    // The count is the number of times a name may still occur. Each entry read below takes one
    // off, so a name listed once is refused when it is met a second time.
    std::map<std::string, std::int64_t> listed; // the directory's names not yet met, by count
    for (const auto& entry : directory.entries) ++listed[updateOperationsWithoutTrailingSlash(entry.name)];

    // Everything is written into a private folder beside the destination and moved into place
    // only once every entry passed; any refusal removes that folder, so nothing stays behind.
    const std::string privateName = "." + destinationName + ".unpacking-" + makeUUID();
    // Being in the same parent as the destination lets the final step rename items instead of
    // copying them. Mode 0700 keeps other users out while files are being written.
    if (::mkdirat(parent.get(), privateName.c_str(), 0700) != 0) {
        return refused("A private folder beside " + into.string() + " cannot be made: " + std::strerror(errno) + ".");
    }
    const UniqueFileDescriptor staging = NoFollow::openChildFolder(parent.get(), privateName, error);
    // Once the private folder exists, every refusal has to go through this helper; a plain
    // refused() would leave the folder behind.
    const auto refusedAfterCleanUp = [&](std::string reason) {
        NoFollow::removeEntry(parent.get(), privateName);
        return refused(std::move(reason));
    };
    if (!staging.valid()) return refusedAfterCleanUp("A private folder beside " + into.string() + " cannot be opened.");

    // Member names (and link targets) are read as UTF-8 whatever the process locale.
    const Utf8NamesLocaleScope utf8Names;
    // Declared after the file descriptor, so it is destroyed first and the reader is freed while
    // the file is still open. libarchive does not close a descriptor passed to read_open_fd.
    std::unique_ptr<archive, UpdateOperationsReaderDeleter> reader(archiveApi().read_new());
    if (!reader) return refusedAfterCleanUp("The archive reader is not available.");
    const auto readerError = [&] {
        const char* text = archiveApi().error_string(reader.get());
        return std::string(text != nullptr && *text != '\0' ? text : "unknown error");
    };
    // Zip is the only format enabled, so an archive of another kind is refused even though
    // libarchive could read it.
    archiveApi().read_support_format_zip_seekable(reader.get());
    if (archiveApi().read_open_fd(reader.get(), file.get(), 65'536) != ARCHIVE_OK) {
        return refusedAfterCleanUp("The archive cannot be read: " + readerError() + ".");
    }

    UpdateUnpackFolders folders(staging.get());
    std::vector<std::string> topLevel; // in the order they were first written
    std::int64_t entries = 0;
    std::int64_t written = 0;
    std::vector<std::string> components;
    archive_entry* entry = nullptr;
    for (;;) {
        const int status = archiveApi().read_next_header(reader.get(), &entry);
        if (status == ARCHIVE_EOF) break;
        // A warning here is a local header that disagrees with the central directory (sizes,
        // checksum) or a name that cannot be read: the archive is not sound.
        if (status != ARCHIVE_OK) return refusedAfterCleanUp("The archive cannot be read whole: " + readerError() + ".");
        // The count includes the current entry: with a limit of 3 the fourth one is refused. Zero
        // does not mean unlimited in this test, unlike the byte limit below.
        if (++entries > limits.maximumEntries) {
            return refusedAfterCleanUp("The archive holds more than " + std::to_string(limits.maximumEntries) + " entries.");
        }
        const char* raw = archiveApi().entry_pathname_utf8(entry);
        if (raw == nullptr) raw = archiveApi().entry_pathname(entry);
        if (raw == nullptr) return refusedAfterCleanUp("An entry of the archive has no name.");
        // Copied because the text belongs to the entry, which the reader reuses for the next
        // header.
        const std::string name = raw;
        const auto met = listed.find(updateOperationsWithoutTrailingSlash(name));
        if (met == listed.end() || met->second == 0) {
            return refusedAfterCleanUp("The entry " + quoted(name) + " is not listed in the archive's central directory.");
        }
        --met->second;
        if (!updateOperationsSplitEntryName(name, components)) {
            return refusedAfterCleanUp("The entry " + quoted(name) + " would be written outside the destination folder.");
        }
        const auto type = archiveApi().entry_filetype(entry);
        // The hard link test stands apart from the type test because libarchive can report a hard
        // link with an ordinary file type.
        if (archiveApi().entry_hardlink(entry) != nullptr || (type != AE_IFREG && type != AE_IFDIR && type != AE_IFLNK)) {
            return refusedAfterCleanUp("The entry " + quoted(name) +
                                       " is a hard link or a special file; only files, folders and symbolic links are unpacked.");
        }
        // Records the first component even if the archive has no entry of its own for it:
        // "A.app/Contents/x" adds "A.app". The final move works from this list, so an item left
        // out would never reach the destination.
        if (std::find(topLevel.begin(), topLevel.end(), components.front()) == topLevel.end()) topLevel.push_back(components.front());
        // Only the plain permission bits: no set-id or sticky bit, and never an owner.
        const mode_t mode = archiveApi().entry_perm(entry) & 0777;
        // Splits "A.app/Contents/Info.plist" into the leaf "Info.plist" and the folders "A.app"
        // and "Contents", which are opened or made next.
        const std::string leaf = components.back();
        components.pop_back();
        const int folder = folders.open(components);
        if (folder < 0) {
            return refusedAfterCleanUp("The entry " + quoted(name) + " lies below a symbolic link or a file of the archive.");
        }
        // EEXIST gets its own wording because the private folder started empty, so a name already
        // taken there comes from an earlier entry.
        const auto notWritten = [&](int cause) {
            return refusedAfterCleanUp("The entry " + quoted(name) +
                                       (cause == EEXIST ? std::string(" appears twice in the archive.")
                                                        : " cannot be written: " + std::string(std::strerror(cause)) + "."));
        };

        if (type == AE_IFDIR) {
            // An existing folder is accepted, since an entry below it may have come first and made
            // it. The open that follows fails if a link or file holds the name.
            if (::mkdirat(folder, leaf.c_str(), 0700) != 0 && errno != EEXIST) return notWritten(errno);
            const UniqueFileDescriptor made = NoFollow::openChildFolder(folder, leaf, error);
            if (!made.valid()) return notWritten(error);
            // The owner keeps full access so that later entries can still be written inside: 0555
            // becomes 0755. Using fchmod also corrects folders made earlier with a default mode
            // and is not affected by the umask.
            if (::fchmod(made.get(), mode | S_IRWXU) != 0) return notWritten(errno);
            continue;
        }
        if (type == AE_IFLNK) {
            const char* target = archiveApi().entry_symlink(entry);
            if (target == nullptr) return refusedAfterCleanUp("The link " + quoted(name) + " has no target.");
            // The target is stored as plain text and not opened. A later entry whose path leads
            // through this link fails in folders.open, which does not follow links.
            if (::symlinkat(target, folder, leaf.c_str()) != 0) return notWritten(errno);
            continue;
        }
        // O_EXCL makes a repeated name fail instead of overwriting the first file. Owner read and
        // write are added to the mode, so 0444 becomes 0644 before the umask applies.
        const UniqueFileDescriptor out(
            ::openat(folder, leaf.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode | S_IRUSR | S_IWUSR));
        if (!out.valid()) return notWritten(errno);
        const void* block = nullptr;
        std::size_t size = 0;
        la_int64_t offset = 0;
        const std::string overBudget =
            "The archive would write more than " + std::to_string(limits.maximumWrittenBytes) + " bytes.";
        for (;;) {
            // Each block carries its own offset in the file, so blocks need not touch; a gap
            // between them is left as a hole.
            const int read = archiveApi().read_data_block(reader.get(), &block, &size, &offset);
            if (read == ARCHIVE_EOF) break;
            // A warning here is a checksum that does not match the data.
            if (read != ARCHIVE_OK || offset < 0) {
                return refusedAfterCleanUp("The entry " + quoted(name) + " cannot be read whole: " + readerError() + ".");
            }
            // Holes count as written, so no entry can make a file larger than the budget.
            if (limits.maximumWrittenBytes > 0 && offset > limits.maximumWrittenBytes) return refusedAfterCleanUp(overBudget);
            // The sum runs over the whole archive and is checked before the block is written: with
            // a limit of 1000, a file of 600 bytes and one of 500 reach 1100 and are refused. A
            // limit of zero turns the check off.
            written += static_cast<std::int64_t>(size);
            if (limits.maximumWrittenBytes > 0 && written > limits.maximumWrittenBytes) return refusedAfterCleanUp(overBudget);
            const char* bytes = static_cast<const char*>(block);
            for (std::size_t done = 0; done < size;) {
                const ssize_t count = ::pwrite(out.get(), bytes + done, size - done, static_cast<off_t>(offset) + static_cast<off_t>(done));
                if (count < 0 && errno == EINTR) continue;
                // A write of zero bytes is treated as a full disk; otherwise the loop would repeat
                // without progress.
                if (count <= 0) return notWritten(count < 0 ? errno : ENOSPC);
                done += static_cast<std::size_t>(count);
            }
        }
        if (archiveApi().entry_mtime_is_set(entry)) {
            // Set after the data, because writing would change the modification time again. The
            // access time is left alone, and a failure here does not fail the unpacking.
            const timespec times[2] = {{0, UTIME_OMIT}, {archiveApi().entry_mtime(entry), archiveApi().entry_mtime_nsec(entry)}};
            ::futimens(out.get(), times);
        }
    }
    // The loop already refused entries the directory does not list; this catches the opposite
    // case, listed entries the reader never delivered.
    if (entries != static_cast<std::int64_t>(directory.entries.size())) {
        return refusedAfterCleanUp("The archive's central directory lists " + std::to_string(directory.entries.size()) +
                                   " entries, but " + std::to_string(entries) + " could be read.");
    }

    // ---- Into place: each top-level item moves without replacing anything; a clash moves back
    // what had moved, so the destination ends as it was.
    if (!destinationExisted && ::mkdirat(parent.get(), destinationName.c_str(), 0777) != 0) {
        return refusedAfterCleanUp("The destination " + into.string() + " cannot be made: " + std::strerror(errno) + ".");
    }
    const UniqueFileDescriptor destination = NoFollow::openChildFolder(parent.get(), destinationName, error);
    // Serves both as the number of items moved and as the index of the one that failed, which the
    // rollback relies on.
    std::size_t moved = 0;
    int clash = destination.valid() ? 0 : error;
    for (; clash == 0 && moved < topLevel.size(); ++moved) {
        clash = NoFollow::renameWithoutReplacing(staging.get(), topLevel[moved], destination.get(), topLevel[moved]);
        if (clash != 0) break;
    }
    if (clash != 0) {
        // Taken before the rollback counts down. With A, B and C and a clash on C, moved is 2: the
        // message names C, then B and A move back. Afterwards moved has wrapped around and must
        // not be used.
        const std::string what = moved < topLevel.size() ? topLevel[moved] : destinationName;
        while (moved-- > 0) NoFollow::renameWithoutReplacing(destination.get(), topLevel[moved], staging.get(), topLevel[moved]);
        // Only a folder made by this call is removed, and AT_REMOVEDIR succeeds only if it is
        // empty.
        if (!destinationExisted) ::unlinkat(parent.get(), destinationName.c_str(), AT_REMOVEDIR);
        return refusedAfterCleanUp(clash == EEXIST ? quoted(what) + " already exists in " + into.string() + "."
                                                   : quoted(what) + " cannot be moved into " + into.string() + ": " +
                                                         std::strerror(clash) + ".");
    }
    NoFollow::removeEntry(parent.get(), privateName);
    return {};
}

// ---------------------------------------------------------------- install and restore

int AppUpdateInstallerOperations::copyItem(const fs::path& source, const fs::path& destination) {
    const auto from = updateOperationsPlace(source);
    const auto to = updateOperationsPlace(destination);
    const auto fromFolder = updateOperationsOpenParent(from);
    const auto toFolder = updateOperationsOpenParent(to);
    // Either parent folder failing to open is reported as ENOENT, whatever the actual cause was.
    if (!fromFolder.valid() || !toFolder.valid()) return ENOENT;
    const int error = NoFollow::copyEntry(fromFolder.get(), from.filename().string(), toFolder.get(), to.filename().string());
    // On EEXIST the item at the destination was there before this call and must stay. After other
    // errors, what remains is a partial copy and is removed.
    if (error != 0 && error != EEXIST) NoFollow::removeEntry(toFolder.get(), to.filename().string());
    return error;
}

bool AppUpdateInstallerOperations::copyBundle(const fs::path& source, const fs::path& destination) {
    const auto from = updateOperationsPlace(source);
    const auto to = updateOperationsPlace(destination);
    std::error_code ignored;
    // The error is ignored because a parent that could not be made fails to open just below.
    fs::create_directories(to.parent_path(), ignored);
    const auto fromFolder = updateOperationsOpenParent(from);
    const auto toFolder = updateOperationsOpenParent(to);
    if (!fromFolder.valid() || !toFolder.valid()) return false;
    const std::string fromName = from.filename().string();
    const std::string toName = to.filename().string();
    struct stat info {};
    // The source must be a real folder; a symbolic link to a bundle is refused, since the check
    // looks at the link itself.
    if (::fstatat(fromFolder.get(), fromName.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(info.st_mode)) return false;

    // The new copy is complete beside the destination before anything there changes.
    const std::string hidden = "." + toName + ".update-" + makeUUID();
    // A hidden name in the destination's own folder keeps the copy on the same file system, which
    // the renames below need. A failed copy is removed and the installed bundle has not been
    // touched.
    if (NoFollow::copyEntry(fromFolder.get(), fromName, toFolder.get(), hidden) != 0) {
        NoFollow::removeEntry(toFolder.get(), hidden);
        return false;
    }
    ::fsync(toFolder.get());
    if (NoFollow::entryExists(toFolder.get(), toName)) {
        // The exchange swaps both names in one step, so there is no moment without a bundle at the
        // destination. If the file system does not support it, the call returns false and the old
        // bundle stays in place.
        if (::renameat2(toFolder.get(), hidden.c_str(), toFolder.get(), toName.c_str(), RENAME_EXCHANGE) != 0) {
            NoFollow::removeEntry(toFolder.get(), hidden);
            return false;
        }
        NoFollow::removeEntry(toFolder.get(), hidden); // the previous copy, now under the hidden name
        return true;
    }
    // Nothing was at the destination when checked; if something has appeared since, the rename
    // fails instead of replacing it.
    if (NoFollow::renameWithoutReplacing(toFolder.get(), hidden, toFolder.get(), toName) != 0) {
        NoFollow::removeEntry(toFolder.get(), hidden);
        return false;
    }
    return true;
}

bool AppUpdateInstallerOperations::restoreBackup(const fs::path& backup, const fs::path& destination) {
    // Checked first so that a missing backup does not make copyBundle create the destination's
    // parent folders.
    if (!NoFollow::entryExists(backup)) return false;
    // The backup is copied, not moved, so it still exists afterwards, also when the restore fails.
    return copyBundle(backup, destination);
}

void AppUpdateInstallerOperations::cleanup(const fs::path& item) {
    std::error_code ignored;
    // Removes a symbolic link itself and not its target, and a missing item is no error. The
    // error_code overload avoids exceptions, so callers learn nothing of a failed removal.
    fs::remove_all(item, ignored);
}

} // namespace corvane
