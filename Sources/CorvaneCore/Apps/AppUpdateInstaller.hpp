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

class AppUpdateInstaller {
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
    };

    AppUpdateInstaller(AppUpdateManifestValidator manifestValidator, Services services, std::string distributionChannel,
                       std::int64_t maximumPackageBytes = standardMaximumPackageBytes);

    AppUpdateInstallResult install(const AppUpdateInstallRequest& request, bool dryRun, bool confirmed,
                                   const AppUpdateProgressHandler& progress = {}) const;

    const std::string& distributionChannel() const { return distributionChannel_; }
    std::int64_t maximumPackageBytes() const { return maximumPackageBytes_; }

private:
    AppUpdateManifestValidator manifestValidator_;
    std::shared_ptr<const AppUpdateTransport> transport_;
    std::shared_ptr<const AppUpdateCodeSignatureVerifying> codeSignatureVerifier_;
    AppUpdateInstallerOperations operations_;
    std::filesystem::path temporaryDirectory_;
    std::string distributionChannel_;
    std::int64_t maximumPackageBytes_;
};

} // namespace corvane
