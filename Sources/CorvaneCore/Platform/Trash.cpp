/*
 * Moves files and folders into a desktop Trash by renaming them, not by copying, so the bin has to
 * lie on the item's own mount. A move picks the home bin or the mount's bin from the mount table,
 * opens its files and info folders, writes a record that reserves a name, and then renames the
 * item to that name. Folders are held as open descriptors, so later steps don't depend on their
 * paths staying the same. trashBins looks for existing bins without making one, and the static
 * helpers write the record's fields and read its date back.
 */
#include "CorvaneCore/Platform/Trash.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "CorvaneCore/Foundation/BoundedDataReader.hpp"
#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"
#include "CorvaneCore/Foundation/UniqueFileDescriptor.hpp"
#include "CorvaneCore/Platform/NoFollowFileOperations.hpp"

namespace corvane {
namespace fs = std::filesystem;

namespace {

constexpr std::size_t kLongestFileName = 255;
constexpr std::string_view kInfoSuffix = ".trashinfo";
constexpr int kMostNameAttempts = 100'000;
constexpr std::int64_t kMostMountInfoBytes = 16 * 1024 * 1024;

// Kernel and virtual file systems never hold a user's Trash; looking at some of them can block.
constexpr std::array<std::string_view, 21> kVirtualFileSystems = {
    "proc",    "sysfs",     "devtmpfs", "devpts",   "cgroup",    "cgroup2",  "securityfs",
    "debugfs", "tracefs",   "pstore",   "bpf",      "mqueue",    "hugetlbfs", "configfs",
    "fusectl", "autofs",    "binfmt_misc", "efivarfs", "nsfs",   "rpc_pipefs", "ramfs"};

using Fd = UniqueFileDescriptor;

// Gives the end of a sentence, with its full stop. Opening a link with O_NOFOLLOW can fail with
// ELOOP or, together with O_DIRECTORY, with ENOTDIR, so both codes share one text.
std::string reasonFor(int code) {
    switch (code) {
    case ENOENT: return "it does not exist.";
    case ELOOP:
    case ENOTDIR: return "a folder in its path is a symbolic link or not a folder.";
    case EXDEV: return "it is on another volume than its Trash, and items are never copied between volumes.";
    case EACCES:
    case EPERM: return "permission was denied.";
    default: return std::string(std::strerror(code)) + ".";
    }
}

// Opens (making it 0700 when missing) the folder `name` inside `parent`, not through a link.
Fd openOrMakeFolder(int parent, const std::string& name, int& error) {
    // EEXIST only says that some entry has the name, perhaps a link or a file; the open below
    // decides whether it is a usable folder.
    if (::mkdirat(parent, name.c_str(), 0700) != 0 && errno != EEXIST) {
        error = errno;
        return {};
    }
    return NoFollowFileOperations::openChildFolder(parent, name, error);
}

// The data home folder, reached without following a link below the home folder (the home itself
// may be reached through one, as every file action allows) or, outside the home, anywhere in its
// path; with `make`, missing folders are made 0700 on the way. So a linked "~/.local" can't send
// the Trash, and what is moved into it, out of the home.
Fd openDataHomeWithoutLinks(const fs::path& dataHome, const fs::path& homeDirectory, bool make, int& error) {
    const std::string target = FileSystemUtilities::standardizedPath(dataHome).string();
    const std::string home = FileSystemUtilities::standardizedPath(homeDirectory).string();
    Fd folder;
    std::string_view rest = target;
    // With the home "/home/u" and the target "/home/u/.local/share", rest becomes "/.local/share"
    // and the walk opens ".local" and then "share". The empty part before the first slash is
    // skipped below.
    if (home != "/" && FileSystemUtilities::isContained(target, home)) {
        folder = NoFollowFileOperations::openFolderWithoutLinks(NoFollowFileOperations::fullyResolvedPath(home), error);
        rest.remove_prefix(home.size());
    } else {
        folder = Fd(::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!folder.valid()) error = errno;
    }
    while (folder.valid() && !rest.empty()) {
        const auto slash = rest.find('/');
        const std::string component(rest.substr(0, slash));
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        if (component.empty()) continue;
        // Each step opens relative to the folder before it. A failure leaves folder invalid, which
        // ends the loop with the reason in error.
        folder = make ? openOrMakeFolder(folder.get(), component, error)
                      : NoFollowFileOperations::openChildFolder(folder.get(), component, error);
    }
    return folder;
}

// Asks the open descriptor, not a path, so the answer holds for the very folder that will be used;
// an existing one may belong to someone else.
bool ownedFolder(int fd, uid_t user) {
    struct stat info {};
    return ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == user;
}

// A bin opened for one move.
struct OpenBin {
    DesktopTrashBin bin;
    fs::path topDirectory; // records of other mounts hold paths relative to it
    Fd files;
    Fd info;
};

// files/ and info/ inside an open bin root.
std::optional<OpenBin> openBinContents(DesktopTrashBin bin, fs::path topDirectory, int rootFd, int& error) {
    OpenBin open{std::move(bin), std::move(topDirectory), {}, {}};
    open.files = openOrMakeFolder(rootFd, "files", error);
    if (!open.files.valid()) return std::nullopt;
    open.info = openOrMakeFolder(rootFd, "info", error);
    if (!open.info.valid()) return std::nullopt;
    return open;
}

// The deepest mount point containing the path wins: "/media/usb" and not "/" for "/media/usb/a".
// With equal lengths the later entry wins, since a mount made over the same point hides the
// earlier one. The result points into mounts, or is null when nothing contains the path.
const MountEntry* mountHolding(const fs::path& path, const std::vector<MountEntry>& mounts) {
    const MountEntry* best = nullptr;
    for (const auto& mount : mounts) {
        if (!FileSystemUtilities::isContained(path, mount.mountPoint)) continue;
        if (best == nullptr || mount.mountPoint.string().size() >= best->mountPoint.string().size()) best = &mount;
    }
    return best;
}

fs::path mountPointOf(const fs::path& path, const std::vector<MountEntry>& mounts) {
    const MountEntry* mount = mountHolding(path, mounts);
    return mount != nullptr ? FileSystemUtilities::standardizedPath(mount->mountPoint) : fs::path("/");
}

// The bin of another mount: T/.Trash/<uid> under a sticky, non-link T/.Trash, else T/.Trash-<uid>.
std::optional<OpenBin> openMountBin(const fs::path& top, uid_t user) {
    Fd topFd(::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!topFd.valid()) return std::nullopt;
    const std::string uid = std::to_string(user);
    int error = 0;

    struct stat shared {};
    // AT_SYMLINK_NOFOLLOW makes a linked ".Trash" fail the folder test. In a folder that several
    // users write to, the sticky bit keeps them from renaming or removing each other's entries.
    if (::fstatat(topFd.get(), ".Trash", &shared, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(shared.st_mode) &&
        (shared.st_mode & S_ISVTX) != 0) {
        Fd sharedFd = NoFollowFileOperations::openChildFolder(topFd.get(), ".Trash", error);
        if (sharedFd.valid()) {
            Fd root = openOrMakeFolder(sharedFd.get(), uid, error);
            if (root.valid() && ownedFolder(root.get(), user)) {
                if (auto bin = openBinContents({top / ".Trash" / uid, false}, top, root.get(), error)) return bin;
            }
        }
    }

    const std::string own = ".Trash-" + uid;
    Fd root = openOrMakeFolder(topFd.get(), own, error);
    if (root.valid() && ownedFolder(root.get(), user)) {
        if (auto bin = openBinContents({top / own, false}, top, root.get(), error)) return bin;
    }
    return std::nullopt;
}

// "report.pdf" -> "report.2.pdf"; ".profile" -> ".profile.2"; shortened so that the record's
// name (plus ".trashinfo") stays within the file-name limit.
std::string candidateName(const std::string& original, int attempt) {
    std::string stem = original;
    std::string extension;
    const auto dot = original.rfind('.');
    if (dot != std::string::npos && dot > 0) {
        stem = original.substr(0, dot);
        extension = original.substr(dot);
    }
    const std::string suffix = attempt > 1 ? "." + std::to_string(attempt) : "";
    const std::size_t room = kLongestFileName - kInfoSuffix.size();
    // At attempt 2, 250 letters plus ".pdf" exceed the room of 255 - 10 = 245 bytes, so the stem
    // keeps 245 - 2 - 4 = 239. An extension of more than 122 bytes is dropped whole, which keeps
    // the subtraction from going below zero.
    if (stem.size() + suffix.size() + extension.size() > room) {
        if (extension.size() > room / 2) extension.clear();
        std::size_t keep = room - suffix.size() - extension.size();
        keep = std::min(keep, stem.size());
        // Don't cut a UTF-8 character in half.
        while (keep > 0 && keep < stem.size() && (static_cast<unsigned char>(stem[keep]) & 0xC0) == 0x80) --keep;
        stem.resize(keep);
    }
    return stem + suffix + extension;
}

// write may take only part of the text, so the rest is offered again. On false, errno still tells
// the caller why.
bool writeAll(int fd, const std::string& text) {
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t count = ::write(fd, text.data() + written, text.size() - written);
        if (count < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        written += static_cast<std::size_t>(count);
    }
    return true;
}

} // namespace

std::vector<MountEntry> parseMountInfo(std::string_view text) {
    // id parent major:minor root mount-point options [optional fields] - type source super-options
    std::vector<MountEntry> mounts;
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);

        std::vector<std::string_view> fields;
        while (!line.empty()) {
            const auto space = line.find(' ');
            if (space != 0) fields.push_back(line.substr(0, space));
            if (space == std::string_view::npos) break;
            line = line.substr(space + 1);
        }
        // The optional fields vary in number, so the type is found by the lone "-" before it,
        // while the mount point has the fixed fifth place. Lines lacking either are skipped.
        const auto separator = std::find(fields.begin(), fields.end(), std::string_view("-"));
        if (fields.size() < 5 || separator == fields.end() || separator + 1 == fields.end()) continue;

        std::string mountPoint;
        const std::string_view raw = fields[4];
        for (std::size_t i = 0; i < raw.size(); ++i) {
            // Octal escapes for space, tab, line feed and backslash: "\040".
            if (raw[i] == '\\' && i + 3 < raw.size() && raw[i + 1] >= '0' && raw[i + 1] <= '3' &&
                raw[i + 2] >= '0' && raw[i + 2] <= '7' && raw[i + 3] >= '0' && raw[i + 3] <= '7') {
                // "\040" gives 0 * 64 + 4 * 8 + 0 = 32, a space. The first digit is at most 3, so
                // the value stays within one byte (3 * 64 + 7 * 8 + 7 = 255).
                mountPoint.push_back(static_cast<char>((raw[i + 1] - '0') * 64 + (raw[i + 2] - '0') * 8 + (raw[i + 3] - '0')));
                i += 3;
            } else {
                mountPoint.push_back(raw[i]);
            }
        }
        mounts.push_back(MountEntry{mountPoint, std::string(*(separator + 1))});
    }
    return mounts;
}

// An unreadable table gives an empty list instead of an error. mountPointOf then answers "/" for
// every path, so each item counts as lying on the home bin's mount, and a move between volumes is
// left for the rename to refuse.
std::vector<MountEntry> currentMounts() {
    try {
        return parseMountInfo(BoundedDataReader::read("/proc/self/mountinfo", kMostMountInfoBytes));
    } catch (const CorvaneError&) {
        return {};
    }
}

Trash::Environment::Environment() : userID(::geteuid()) {}

Trash::Trash(fs::path homeDirectory) : Trash(homeDirectory, HomeLayout::fromProcessEnvironment(homeDirectory)) {}

// homeTrashFolder names the bin itself; its parent is kept because a move opens the data home
// first and "Trash" inside it afterwards.
Trash::Trash(fs::path homeDirectory, const HomeLayout& layout)
    : Trash(homeDirectory, layout.homeTrashFolder(homeDirectory).parent_path(), Environment()) {}

Trash::Trash(fs::path homeDirectory, fs::path dataHome, Environment environment)
    : homeDirectory_(std::move(homeDirectory)), dataHome_(std::move(dataHome)), environment_(std::move(environment)) {}

// Opens the item's parent without following links and keeps it open for the whole call, so the
// item is looked up in that folder even if the path changes meanwhile.
TrashedItem Trash::moveToTrash(const fs::path& item) {
    if (!item.is_absolute()) throw TrashError(item, "its path is not absolute.");
    const fs::path original = FileSystemUtilities::standardizedPath(item);
    if (original == "/") throw TrashError(item, "it is the root folder.");
    int error = 0;
    const Fd parent = NoFollowFileOperations::openFolderWithoutLinks(original.parent_path(), error);
    if (!parent.valid()) throw TrashError(item, error == ENOENT ? "it does not exist." : reasonFor(error));
    return moveEntryToTrash(parent.get(), original);
}

// Works on the last component of item inside parentFolder, which the caller must keep open. The
// full path serves to choose the mount and to write the record, so it must name the same place as
// the descriptor.
TrashedItem Trash::moveEntryToTrash(int parentFolder, const fs::path& item) {
    if (!item.is_absolute()) throw TrashError(item, "its path is not absolute.");
    const fs::path original = FileSystemUtilities::standardizedPath(item);
    if (original == "/") throw TrashError(item, "it is the root folder.");
    const std::string name = original.filename().string();
    int error = 0;
    struct stat itemInfo {};
    if (::fstatat(parentFolder, name.c_str(), &itemInfo, AT_SYMLINK_NOFOLLOW) != 0) throw TrashError(item, reasonFor(errno));

    // Choose the bin of the item's own mount.
    const auto mounts = environment_.mounts();
    const fs::path homeBinRoot = FileSystemUtilities::standardizedPath(homeTrashRoot());
    std::error_code ignored;
    // The home may be reached through a link, while the mount table lists real places, so the
    // mount is looked up for the resolved path. weakly_canonical also accepts a bin that doesn't
    // exist yet; if it fails, the plain path is used.
    const fs::path homeBinResolved = fs::weakly_canonical(homeBinRoot, ignored);
    const fs::path itemMount = mountPointOf(original, mounts);
    const bool onHomeMount = itemMount == mountPointOf(homeBinResolved.empty() ? homeBinRoot : homeBinResolved, mounts);

    std::optional<OpenBin> bin;
    if (onHomeMount) {
        // With the data home in "~/.local/share", moving "~/.local" would carry the bin into
        // itself. Both spellings are checked, since the item may be given by either.
        if (FileSystemUtilities::isContained(homeBinRoot, original) ||
            (!homeBinResolved.empty() && FileSystemUtilities::isContained(homeBinResolved, original))) {
            throw TrashError(item, "it holds the Trash itself.");
        }
        Fd dataHome = openDataHomeWithoutLinks(dataHome_, homeDirectory_, true, error);
        if (!dataHome.valid()) throw TrashError(item, "the Trash folder \"" + homeBinRoot.string() + "\" can't be made: " + reasonFor(error));
        Fd root = openOrMakeFolder(dataHome.get(), "Trash", error);
        if (root.valid()) bin = openBinContents({homeBinRoot, true}, fs::path(), root.get(), error);
        if (!bin) throw TrashError(item, "the Trash folder \"" + homeBinRoot.string() + "\" can't be used: " + reasonFor(error));
    } else {
        bin = openMountBin(itemMount, environment_.userID);
        if (!bin) {
            throw TrashError(item, "its volume (mounted at \"" + itemMount.string() +
                                       "\") has no Trash that can be used, and items are never copied between volumes.");
        }
        // The root is known only once the bin is open. This also refuses the mount point itself,
        // so below the item's path is longer than the mount's and substr stays in range.
        if (FileSystemUtilities::isContained(bin->bin.root, original)) throw TrashError(item, "it holds the Trash itself.");
    }

    // The record names where the item came from; other mounts' records are relative to the mount.
    std::string recordedPath = original.string();
    if (!bin->bin.isHomeTrash) {
        const std::string top = bin->topDirectory.string();
        // "/media/usb/docs/a.txt" on "/media/usb" (10 characters) is recorded from index 11 on, as
        // "docs/a.txt". With the mount at "/" only the leading slash goes.
        recordedPath = top == "/" ? recordedPath.substr(1) : recordedPath.substr(top.size() + 1);
    }
    const std::string record = "[Trash Info]\nPath=" + percentEncodedPath(recordedPath) +
                               "\nDeletionDate=" + deletionDateText(environment_.now()) + "\n";

    // A name is free only if both its record and its file can be made without replacing anything;
    // a clash on either moves on to the next attempt.
    for (int attempt = 1; attempt <= kMostNameAttempts; ++attempt) {
        const std::string trashName = candidateName(name, attempt);
        const std::string infoName = trashName + std::string(kInfoSuffix);
        // The record is made first and exclusively: it reserves the name.
        Fd info(::openat(bin->info.get(), infoName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!info.valid()) {
            if (errno == EEXIST) continue;
            throw TrashError(item, "its Trash record can't be written: " + reasonFor(errno));
        }
        if (!writeAll(info.get(), record)) {
            // Saved first because unlinkat may overwrite errno. The incomplete record is removed
            // so that it doesn't name an item that isn't there.
            const int code = errno;
            ::unlinkat(bin->info.get(), infoName.c_str(), 0);
            throw TrashError(item, "its Trash record can't be written: " + reasonFor(code));
        }
        info = Fd();

        // The record has to exist before this step, so that an item in files already has its
        // origin written down. If the rename fails, the record is removed again, whether another
        // name is tried or not.
        const int moved = NoFollowFileOperations::renameWithoutReplacing(parentFolder, name, bin->files.get(), trashName);
        if (moved == 0) {
            return TrashedItem{original, bin->bin.files() / trashName, bin->bin.info() / infoName, bin->bin};
        }
        ::unlinkat(bin->info.get(), infoName.c_str(), 0);
        if (moved == EEXIST || moved == ENOTEMPTY) continue; // an unrecorded leftover holds the name
        if (moved == EINVAL) throw TrashError(item, "it holds the Trash itself.");
        throw TrashError(item, reasonFor(moved));
    }
    throw TrashError(item, "no free name was found in the Trash.");
}

// Lists the home bin first, then the user's own bins at the mount points. Nothing is created, so a
// bin that doesn't exist yet is missing from the list.
std::vector<DesktopTrashBin> Trash::trashBins() const {
    std::vector<DesktopTrashBin> bins;
    const fs::path homeBin = FileSystemUtilities::standardizedPath(homeTrashRoot());
    int error = 0;
    const Fd dataHome = openDataHomeWithoutLinks(dataHome_, homeDirectory_, false, error);
    if (dataHome.valid() && NoFollowFileOperations::openChildFolder(dataHome.get(), "Trash", error).valid()) {
        bins.push_back({homeBin, true});
    }

    const uid_t user = environment_.userID;
    const std::string uid = std::to_string(user);
    auto isOwnedFolder = [user](const fs::path& path) {
        struct stat entry {};
        return ::lstat(path.c_str(), &entry) == 0 && S_ISDIR(entry.st_mode) && entry.st_uid == user;
    };
    // The mount table can repeat a mount point, and the home bin may be listed already; comparing
    // standardized roots keeps one entry for each.
    auto add = [&bins](fs::path root) {
        root = FileSystemUtilities::standardizedPath(root);
        if (std::none_of(bins.begin(), bins.end(), [&](const DesktopTrashBin& bin) { return bin.root == root; })) {
            bins.push_back({root, false});
        }
    };
    for (const auto& mount : environment_.mounts()) {
        if (std::find(kVirtualFileSystems.begin(), kVirtualFileSystems.end(), mount.fileSystemType) != kVirtualFileSystems.end()) {
            continue;
        }
        const fs::path top = mount.mountPoint;
        struct stat shared {};
        if (::lstat((top / ".Trash").c_str(), &shared) == 0 && S_ISDIR(shared.st_mode) && (shared.st_mode & S_ISVTX) != 0 &&
            isOwnedFolder(top / ".Trash" / uid)) {
            add(top / ".Trash" / uid);
        }
        // Not an else: a mount may hold both kinds of bin, and both may hold items.
        if (isOwnedFolder(top / (".Trash-" + uid))) add(top / (".Trash-" + uid));
    }
    return bins;
}

// Encodes byte by byte: a space becomes "%20", "é" in UTF-8 "%C3%A9" and a line feed "%0A", so a
// name can't break the record into further lines. "%" is encoded too, which keeps the result
// unambiguous.
std::string Trash::percentEncodedPath(std::string_view path) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(path.size());
    for (const char c : path) {
        // char may be signed; without the cast a byte such as 0xC3 could give a negative index
        // into hex.
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
                           byte == '-' || byte == '.' || byte == '_' || byte == '~' || byte == '/';
        if (plain) {
            encoded.push_back(c);
        } else {
            encoded.push_back('%');
            encoded.push_back(hex[byte >> 4]);
            encoded.push_back(hex[byte & 0x0F]);
        }
    }
    return encoded;
}

// Local time without a zone, which recordDeletionDate reads back the same way. A four-digit year
// makes 19 characters, well within the buffer.
std::string Trash::deletionDateText(Date date) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(date);
    std::tm local{};
    ::localtime_r(&seconds, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return text;
}

// The first line with the key decides: if its date is malformed the answer is none, and later
// lines are not tried.
std::optional<Date> Trash::recordDeletionDate(std::string_view recordText) {
    constexpr std::string_view key = "DeletionDate=";
    std::size_t start = 0;
    while (start < recordText.size()) {
        std::size_t end = recordText.find('\n', start);
        if (end == std::string_view::npos) end = recordText.size();
        std::string_view line = recordText.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        start = end + 1;
        if (!line.starts_with(key)) continue;
        const std::string value(line.substr(key.size()));
        std::tm local{};
        const char* parsed = ::strptime(value.c_str(), "%Y-%m-%dT%H:%M:%S", &local);
        // strptime stops after the seconds, so text behind them, such as a zone, also makes the
        // date invalid.
        if (parsed == nullptr || *parsed != '\0') return std::nullopt;
        // -1 lets mktime work out whether daylight saving time held at that date; the 0 left by
        // the initialiser would shift summer dates where it applies.
        local.tm_isdst = -1;
        const std::time_t seconds = std::mktime(&local);
        if (seconds == static_cast<std::time_t>(-1)) return std::nullopt;
        return std::chrono::system_clock::from_time_t(seconds);
    }
    return std::nullopt;
}

} // namespace corvane
