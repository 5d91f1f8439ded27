#pragma once

// What the update installer does to the system: the check that the application to replace is not
// running, attaching and detaching the update's disk image (and reading the mount point from the
// attach table), unpacking a zip archive, finding the application bundle in the opened package,
// installing the new bundle over the old one, restoring a backup, and removing the working folder.
// None of them reports progress or throws; each answers with a flag, an optional value or nothing.
//
//  * Running: a process whose executable file is named like the bundle (without ".app"), or one
//    of the user's own whose executable lies inside the bundle (the process list from /proc).
//  * Disk images: "/usr/bin/hdiutil attach -nobrowse -readonly <image>" (120 s) and "detach"
//    (60 s, then "detach -force"). This platform has no hdiutil: the attach fails and the pass
//    ends with "Could not mount the update disk image.".
//  * Zip: the central directory is read first and checked against every local header (same
//    names, no entry running into the next, nothing cut off: Apps/ZipCentralDirectory); libarchive
//    then reads the entries through that directory, and a warning of its own (sizes or checksums
//    that disagree) refuses the archive too. Entries are written into a private folder beside the
//    destination, every folder component opened relative to the one above with O_NOFOLLOW (a link
//    in the way fails the open) and every file created with O_EXCL|O_NOFOLLOW, so nothing is
//    written through a link or over an existing entry. Absolute names, ".." components, hard
//    links and special files are refused; no owner and no set-id or sticky bits are restored; at
//    most 100,000 entries and a byte budget of written data. Only when every entry passed do the
//    unpacked items move into the destination (made when missing), none replacing what is there;
//    any refusal removes the private folder and leaves the destination as it was, and says why.
//  * Finding the bundle: no link is followed; a folder named "*.app" (any letter case) directly in
//    the package or one level below; exactly one must be there, and when the installed copy names
//    its CFBundleIdentifier the new bundle must carry the same one.
//  * Installing: copy-then-swap. The new bundle is copied (links as links) beside the destination
//    under a hidden name, then exchanged with the installed copy in one renameat2(RENAME_EXCHANGE)
//    (RENAME_NOREPLACE when nothing is installed); the old copy is removed afterwards. A failed
//    copy removes the hidden copy and leaves the destination as it was.
//  * Restoring: the backup is swapped in the same way; the answer says whether it worked.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "CorvaneCore/Foundation/ProcessRunner.hpp"
#include "CorvaneCore/Platform/RunningProcesses.hpp"

namespace corvane {

// How an unpack ended: empty when everything was unpacked and is in place, else the sentence
// that says why the archive was refused.
struct AppUpdateUnpackResult {
    std::string refusal;

    bool unpacked() const { return refusal.empty(); }
    explicit operator bool() const { return unpacked(); }
};

struct AppUpdateUnpackLimits {
    std::int64_t maximumEntries = 100'000;
    std::int64_t maximumWrittenBytes = 0; // 0: no byte budget
};

class AppUpdateInstallerOperations {
public:
    static constexpr const char* hdiutilPath = "/usr/bin/hdiutil";
    static constexpr double attachTimeoutSeconds = 120;
    static constexpr double detachTimeoutSeconds = 60;

    // The real process runner, the live /proc and this process's real uid when left empty.
    explicit AppUpdateInstallerOperations(std::shared_ptr<const ProcessRunning> processRunner = nullptr,
                                          std::shared_ptr<const RunningProcessListing> processes = nullptr,
                                          std::optional<unsigned> currentUid = std::nullopt);

    bool isDestinationAppRunning(const std::filesystem::path& destinationAppURL) const;

    // The mount point, when the attach exits 0 and its output names one.
    std::optional<std::string> attachDiskImage(const std::filesystem::path& diskImage) const;
    // Lines from the last to the first; the first that yields a path wins: the last tab-separated
    // piece beginning with "/"; else the text after the first blank following "/dev/", when it
    // begins with "/"; else the whole trimmed line when it begins with "/" but not "/dev/".
    static std::optional<std::string> parseMountPoint(std::string_view attachOutput);
    void detach(const std::string& mountPoint) const;

    // The one application bundle in `folder` (see above), or nothing.
    static std::optional<std::filesystem::path> findAppBundle(const std::filesystem::path& folder,
                                                              const std::optional<std::string>& requiredIdentifier);
    // The CFBundleIdentifier of the bundle's Info.plist, read without following links.
    static std::optional<std::string> bundleIdentifier(const std::filesystem::path& bundle);

    // Extracts into the folder `into` (made when missing; its parent must exist); on a refusal
    // nothing of the archive is left anywhere.
    static AppUpdateUnpackResult unpackZip(const std::filesystem::path& archive, const std::filesystem::path& into,
                          const AppUpdateUnpackLimits& limits);

    // Installs `source` at `destination` by copy-then-swap; true when the new bundle is in place.
    static bool copyBundle(const std::filesystem::path& source, const std::filesystem::path& destination);
    // Copies an existing item to a new place that must not exist yet (the backup of the installed
    // copy); 0 or the errno.
    static int copyItem(const std::filesystem::path& source, const std::filesystem::path& destination);
    // Swaps the backup back in; true when it is in place. Nothing happens (false) without a backup.
    static bool restoreBackup(const std::filesystem::path& backup, const std::filesystem::path& destination);
    // Removes the item and everything in it, ignoring errors; links are removed, not followed.
    static void cleanup(const std::filesystem::path& item);

private:
    std::shared_ptr<const ProcessRunning> processRunner_;
    std::shared_ptr<const RunningProcessListing> processes_;
    unsigned currentUid_;
};

} // namespace corvane
