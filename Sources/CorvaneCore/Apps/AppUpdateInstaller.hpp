#pragma once

// Installs one update of an installed application from a signed update manifest, and only after
// every check passed: the edition and package kind, the application not running, the manifest's
// signature, channel and version, the download under a byte cap, the package's SHA-256 against
// the manifest, the bundle inside the disk image or zip, its code signature and Gatekeeper
// acceptance. Then it backs up the installed copy and installs the new bundle by copy-then-swap
// (AppUpdateInstallerOperations). Every step is reported through the optional progress callback
// and every ending is one AppUpdateInstallResult; install() never throws.
//
// The install screen calls install() twice for one request: a verification pass (dryRun true,
// confirmed false) that installs nothing, then, after the user confirms, a full pass (dryRun
// false, confirmed true). Each pass starts again from the download in a fresh working folder:
// "CorvaneAppUpdate-<UUID>" (mode 0700) in the temporary folder, with "download", "staging" (zip
// only) and "backup" inside. After a successful install only "backup" remains; after a dry run
// or any failure nothing of the pass remains (except a kept backup, below).
//
// The temporary folder is emptied at restart on many systems, so the app names a lasting backup
// folder (`Services::backupDirectory`, made 0700, never through a symbolic link): the backup is
// then "<backupDirectory>/CorvaneAppUpdate-<UUID>/<bundle>" and nothing of the pass stays in the
// temporary folder.
//
// Beyond the plain sequence:
//  * the bundle found in the package must be the only one there and carry the installed copy's
//    CFBundleIdentifier when the installed copy names one; when the signing authority is known
//    for both the installed copy and the new bundle, they must be the same;
//  * the running check is made again right before the backup;
//  * with nothing installed there is no backup: no backup path and no backup sentence;
//  * a failed install copy leaves the destination untouched; when the backup then cannot be
//    swapped back in, the backup is kept and named in `backupPath` and in the message.
//
// Threads: the pass runs on the caller's thread and blocks it (download up to the transport's
// time-out, each tool up to its own); download progress arrives on that same thread.
//
// Stopping (the app quitting): a pass asked to stop ends at its next step as failed, with "The
// update was stopped before anything was changed; the existing app was left untouched." and
// nothing of it left behind; a download under way ends within about a second. Once the backup of
// the installed copy has begun the pass runs to its end, so an installed app is never left half
// replaced.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "CorvaneCore/Apps/AppUpdateInstallRecords.hpp"
#include "CorvaneCore/Apps/AppUpdateInstallerOperations.hpp"
#include "CorvaneCore/Safety/AppUpdateManifest.hpp"

namespace corvane {

using AppUpdateProgressHandler = std::function<void(const AppUpdateInstallProgress&)>;

// The one operation the install screen needs, so the screen can be driven by a scripted
// installer in tests. install() blocks its thread and never throws.
class AppUpdateInstalling {
public:
    virtual ~AppUpdateInstalling() = default;
    virtual AppUpdateInstallResult install(const AppUpdateInstallRequest& request, bool dryRun, bool confirmed,
                                           const AppUpdateProgressHandler& progress = {},
                                           const AppUpdateStopRequest& stopRequested = {}) const = 0;
};

class AppUpdateInstaller final : public AppUpdateInstalling {
public:
    static constexpr std::int64_t standardMaximumPackageBytes = 524'288'000;
    static constexpr const char* workingFolderPrefix = "CorvaneAppUpdate-";

    struct Services {
        std::shared_ptr<const AppUpdateTransport> transport;           // HTTPS, 600 s, when empty
        std::shared_ptr<const ProcessRunning> processRunner;           // the real runner when empty
        std::shared_ptr<const AppUpdateCodeSignatureVerifying> codeSignatureVerifier; // codesign/spctl when empty
        std::shared_ptr<const RunningProcessListing> processes;        // the live /proc when empty
        std::optional<unsigned> currentUid;                            // this process's when empty
        std::optional<std::filesystem::path> temporaryDirectory;       // the system's when empty
        std::optional<std::filesystem::path> backupDirectory;          // the working folder when empty
    };

    AppUpdateInstaller(AppUpdateManifestValidator manifestValidator, Services services, std::string distributionChannel,
                       std::int64_t maximumPackageBytes = standardMaximumPackageBytes);

    AppUpdateInstallResult install(const AppUpdateInstallRequest& request, bool dryRun, bool confirmed,
                                   const AppUpdateProgressHandler& progress = {},
                                   const AppUpdateStopRequest& stopRequested = {}) const override;

    static constexpr const char* stoppedMessage =
        "The update was stopped before anything was changed; the existing app was left untouched.";

    const std::string& distributionChannel() const { return distributionChannel_; }
    std::int64_t maximumPackageBytes() const { return maximumPackageBytes_; }

private:
    AppUpdateManifestValidator manifestValidator_;
    std::shared_ptr<const AppUpdateTransport> transport_;
    std::shared_ptr<const AppUpdateCodeSignatureVerifying> codeSignatureVerifier_;
    AppUpdateInstallerOperations operations_;
    std::filesystem::path temporaryDirectory_;
    std::optional<std::filesystem::path> backupDirectory_;
    std::string distributionChannel_;
    std::int64_t maximumPackageBytes_;
};

} // namespace corvane
