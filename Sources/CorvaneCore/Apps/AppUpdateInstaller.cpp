/*
 * Takes one application update from its signed manifest to a replaced bundle, as a single pass
 * through gates in a fixed order: refusals, manifest, download, checksum, opening the package,
 * code signature and notarization, then backup and copy. Nothing is written at the destination
 * before the copy, so a failure up to there needs no restore. UpdatePass carries the progress
 * handler and the verification rows, and each ending takes its result from it. Once the working
 * folder is made, an ending also has to remove it and detach a mounted image. The backup is the
 * exception: it stays after a replacement, or when restoring it failed.
 */
#include "CorvaneCore/Apps/AppUpdateInstaller.hpp"

#include <cerrno>
#include <cstdint>
#include <cstring>

#include <sys/stat.h>

#include "CorvaneCore/Apps/AppUpdateDownloadTransport.hpp"
#include "CorvaneCore/Apps/AppUpdateSignatureVerifiers.hpp"
#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"
#include "CorvaneCore/Foundation/JsonSupport.hpp"
#include "CorvaneCore/Platform/NoFollowFileOperations.hpp"

namespace corvane {

namespace fs = std::filesystem;
using Phase = AppUpdateInstallPhase;
using Step = AppUpdateVerificationStep;
using Status = AppUpdateVerificationStatus;
using Outcome = AppUpdateInstallOutcome;

namespace {

constexpr const char* kUpdateNotStarted = "Not started.";

// One pass: its reports, its verification list and its clean-up, so every ending reads the same.
class UpdatePass {
public:
    // The handler is held by reference, so it must outlive the pass; install() keeps both within
    // one call.
    UpdatePass(const AppUpdateProgressHandler& progress, AppUpdatePackageKind kind, bool stop)
        : progress_(progress), kind_(kind), stop_(stop) {}

    // An empty handler is allowed and means no reports. The fraction is clamped by
    // AppUpdateInstallProgress, so callers may pass a raw quotient.
    void report(Phase phase, double fraction, const std::string& message) const {
        if (progress_) progress_(AppUpdateInstallProgress(phase, fraction, message));
    }

    // Rewrites the row of a step that is already listed; a step without a row is ignored, so the
    // list must be filled first. The message is moved into the match, which relies on each step
    // having a single row.
    void set(Step step, Status status, std::string message) {
        for (auto& entry : verification) {
            if (entry.step == step) entry = {step, status, std::move(message)};
        }
    }

    // Copies the rows as they stand, so set() has to come before end(). Without an explicit
    // `dryRun` the result says whether this pass was one that stops before installing, which is
    // also true for an unconfirmed call.
    AppUpdateInstallResult end(Outcome outcome, std::string message, std::optional<bool> dryRun = std::nullopt) const {
        AppUpdateInstallResult result;
        result.outcome = outcome;
        result.message = std::move(message);
        result.packageKind = kind_;
        result.verification = verification;
        result.dryRun = dryRun.value_or(stop_);
        return result;
    }

    // Empty until the manifest has been judged, so the refusals before that return no rows.
    std::vector<AppUpdateVerificationResult> verification;

private:
    const AppUpdateProgressHandler& progress_;
    AppUpdatePackageKind kind_;
    bool stop_;
};

// Makes the working folder (0700, new) and its "download" folder.
std::optional<std::string> updateMakeWorkingFolder(const fs::path& working) {
    // The error is not looked at because the mkdir below fails too when the parent is missing, and
    // its errno gives the reason. The return value is that reason, or nothing on success.
    std::error_code error;
    fs::create_directories(working.parent_path(), error);
    // A plain mkdir fails with EEXIST when the name is taken, where create_directories would
    // quietly accept a folder somebody else had made.
    if (::mkdir(working.c_str(), 0700) != 0) return std::string(std::strerror(errno)) + ".";
    if (::mkdir((working / "download").c_str(), 0700) != 0) return std::string(std::strerror(errno)) + ".";
    return std::nullopt;
}

// Makes "<backups>/<name>" for one pass's backup: the backups folder 0700 (set again when it
// exists, since it holds whole copies of applications), reached without a symbolic link.
std::optional<std::string> updateMakeBackupFolder(const fs::path& backups, const std::string& name) {
    std::error_code ignored;
    fs::create_directories(backups.parent_path(), ignored);
    // An existing backups folder is expected from the second pass on, so EEXIST is no failure
    // here, unlike for the working folder.
    if (::mkdir(backups.c_str(), 0700) != 0 && errno != EEXIST) return std::string(std::strerror(errno)) + ".";
    int error = 0;
    const auto folder = NoFollowFileOperations::openFolderWithoutLinks(backups, error);
    if (error != 0) return std::string(std::strerror(error)) + ".";
    // Both calls go through the open descriptor, so they act on the very folder that was just
    // opened even if its path is swapped meanwhile. The new subfolder must not exist yet, which
    // keeps one pass from writing into another's backup.
    if (::fchmod(folder.get(), 0700) != 0 || ::mkdirat(folder.get(), name.c_str(), 0700) != 0) {
        return std::string(std::strerror(errno)) + ".";
    }
    return std::nullopt;
}

} // namespace

// Services left empty get the real ones; the default signature verifier shares the process runner
// with the operations. The system's temporary folder is asked for just when none is given. An
// empty backup directory is kept as such and makes install() put the backup inside the working
// folder.
AppUpdateInstaller::AppUpdateInstaller(AppUpdateManifestValidator manifestValidator, Services services,
                                       std::string distributionChannel, std::int64_t maximumPackageBytes)
    : manifestValidator_(std::move(manifestValidator)),
      transport_(services.transport ? std::move(services.transport) : std::make_shared<HttpsAppUpdateTransport>()),
      codeSignatureVerifier_(services.codeSignatureVerifier
                                 ? std::move(services.codeSignatureVerifier)
                                 : std::make_shared<CodesignNotarizationVerifier>(services.processRunner)),
      operations_(services.processRunner, services.processes, services.currentUid),
      temporaryDirectory_(services.temporaryDirectory ? *services.temporaryDirectory : fs::temp_directory_path()),
      backupDirectory_(std::move(services.backupDirectory)),
      distributionChannel_(std::move(distributionChannel)),
      maximumPackageBytes_(maximumPackageBytes) {}

// Failures come back as results with outcome refused or failed, usually after a report of phase
// failed. The refusals ahead of the first report reach the caller through the result alone.
AppUpdateInstallResult AppUpdateInstaller::install(const AppUpdateInstallRequest& request, bool dryRun, bool confirmed,
                                                   const AppUpdateProgressHandler& progress,
                                                   const AppUpdateStopRequest& stopRequested) const {
    // These are read before the manifest is validated. Until it is accepted they serve to choose a
    // refusal and to word messages, and nothing is fetched from the address.
    const auto& payload = request.manifest.payload;
    const std::string& packageURL = payload.packageURL.text();
    const std::string& appName = request.appName;
    const std::string& version = payload.version;
    const auto destination = FileSystemUtilities::standardizedPath(request.destinationAppURL);
    const auto kind = appUpdatePackageKind(packageURL);
    // An unconfirmed call is handled like a dry run: it downloads and verifies everything, then
    // ends before the backup. Just dryRun = false with confirmed = true goes on to install.
    const bool stop = dryRun || !confirmed;
    UpdatePass pass(progress, kind, stop);
    const auto stopAsked = [&stopRequested] { return stopRequested && stopRequested(); };
    // Reports and words the ending but removes nothing, so a caller past the working folder has to
    // clean up, and detach, before returning this.
    const auto stopped = [&pass] {
        pass.report(Phase::failed, 1, stoppedMessage);
        return pass.end(Outcome::failed, stoppedMessage);
    };

    // ---- Refusals before anything is touched.
    if (distributionChannel_ != "direct") {
        return pass.end(Outcome::refused,
                        "One-click app update install is only available in the direct edition of Corvane. The Mac App "
                        "Store edition cannot install other apps' updates.");
    }
    // Decided from the address's extension alone, so an installer package ends the pass before any
    // download.
    if (kind == AppUpdatePackageKind::pkg) {
        return pass.end(Outcome::requiresUserInstaller,
                        "This update is a macOS installer package (.pkg). Corvane does not install packages silently. "
                        "Open the downloaded package and run Apple's Installer to complete the update.");
    }
    // The message quotes the extension as it was written: an address ending in "App.tar.GZ" is
    // reported as ".GZ".
    if (kind == AppUpdatePackageKind::unsupported) {
        return pass.end(Outcome::refused, "Unsupported update package type: ." + appUpdatePackageExtension(packageURL) +
                                              ". Only .dmg and .zip updates can be installed.");
    }
    const std::string runningMessage =
        appName + " appears to be running. Quit " + appName + " before installing the update, then relaunch it afterwards.";
    // The first of two such checks. This one spares the user a download that could not be
    // installed; the one after the verifications covers an application started meanwhile.
    if (operations_.isDestinationAppRunning(destination)) return pass.end(Outcome::refused, runningMessage);

    pass.report(Phase::preparing, 0, "Preparing update for " + appName + ".");
    pass.report(Phase::verifyingManifestSignature, 1, "Verifying manifest signature.");

    // ---- Manifest.
    const auto decision = manifestValidator_.validate(request.manifest, request.currentVersion, request.allowedChannel);
    // The rows are set after validation with the manifest already marked as passed, and a
    // rejection rewrites that row just below. From here on set() finds a row for each of the four
    // steps.
    pass.verification = {{Step::hash, Status::pending, kUpdateNotStarted},
                         {Step::manifestSignature, Status::passed,
                          "Manifest signature is valid and the channel/version are allowed."},
                         {Step::codeSignature, Status::pending, kUpdateNotStarted},
                         {Step::notarization, Status::pending, kUpdateNotStarted}};
    if (!decision.accepted) {
        pass.set(Step::manifestSignature, Status::failed, decision.message);
        pass.report(Phase::failed, 1, decision.message);
        return pass.end(Outcome::failed, "Manifest verification failed: " + decision.message);
    }

    // No folder exists yet, so this stop has nothing to clean up.
    if (stopAsked()) return stopped();

    // ---- Working folder.
    const fs::path working = temporaryDirectory_ / (std::string(workingFolderPrefix) + makeUUID());
    // The name must match the folder updateMakeWorkingFolder() creates. The staging folder is made
    // later, and just for archives.
    const fs::path downloadFolder = working / "download";
    const fs::path stagingFolder = working / "staging";
    if (const auto failure = updateMakeWorkingFolder(working)) {
        const std::string message = "Could not create a temporary working directory: " + *failure;
        pass.report(Phase::failed, 1, message);
        return pass.end(Outcome::failed, message);
    }
    const auto cleanUp = [&working] { AppUpdateInstallerOperations::cleanup(working); };

    // ---- Download.
    pass.report(Phase::downloading, 0, "Downloading update package.");
    fs::path package;
    try {
        package = transport_->download(packageURL, downloadFolder, maximumPackageBytes_,
                                       [&pass](std::int64_t written, std::optional<std::int64_t> expected) {
                                           // An unknown or non-positive total becomes 0 and skips
                                           // the division. With 50 of 200 bytes the fraction is
                                           // 0.25; with no announced total it stays 0 and the text
                                           // reads "50 of 0 bytes".
                                           const std::int64_t total = expected && *expected >= 1 ? *expected : 0;
                                           const double fraction =
                                               total > 0 ? static_cast<double>(written) / static_cast<double>(total) : 0.0;
                                           pass.report(Phase::downloading, fraction,
                                                       "Downloading\u2026 " + std::to_string(written) + " of " +
                                                           std::to_string(total) + " bytes.");
                                       },
                                       stopRequested);
    } catch (const AppUpdateTransportError& error) {
        cleanUp();
        // A stop request makes the transport throw downloadFailed, so it has to be asked about
        // before the error is read; otherwise a wanted stop would be shown as a failed download.
        if (stopAsked()) return stopped();
        if (error.kind() == AppUpdateTransportError::Kind::exceedsMaximumBytes) {
            pass.report(Phase::failed, 1, "Download exceeds the maximum allowed size.");
            return pass.end(Outcome::failed, "The update package exceeds the maximum allowed download size (" +
                                                 std::to_string(maximumPackageBytes_) +
                                                 " bytes). Aborted; the existing app was left untouched.");
        }
        const std::string message = "Download failed: " + std::string(error.what());
        pass.report(Phase::failed, 1, message);
        return pass.end(Outcome::failed, message);
    } catch (const std::exception& error) {
        // Anything else the transport throws, such as a file system error, also becomes a result,
        // after the working folder is removed.
        cleanUp();
        const std::string message = "Download failed: " + std::string(error.what());
        pass.report(Phase::failed, 1, message);
        return pass.end(Outcome::failed, message);
    }
    pass.report(Phase::downloading, 1, "Download complete.");
    if (stopAsked()) {
        cleanUp();
        return stopped();
    }

    // ---- Checksum.
    pass.report(Phase::verifyingHash, 1, "Verifying package checksum.");
    // Checked before the package is mounted or unpacked, so neither step is given bytes that
    // differ from what the accepted manifest names.
    if (!AppUpdateManifestValidator::verifyPackage(package, payload.packageSHA256)) {
        cleanUp();
        pass.set(Step::hash, Status::failed, "Downloaded package SHA-256 does not match the signed manifest.");
        pass.report(Phase::failed, 1, "Checksum mismatch.");
        return pass.end(Outcome::failed,
                        "The downloaded package failed its SHA-256 integrity check. Aborted; the existing app was left untouched.");
    }
    pass.set(Step::hash, Status::passed, "Package SHA-256 matches the signed manifest.");

    // ---- Open the package.
    std::optional<std::string> mountPoint;
    // Does nothing unless an image was mounted, so the endings below can call it for archives too.
    // The mount point is not cleared, so each path calls it once.
    const auto detach = [&] {
        if (mountPoint) operations_.detach(*mountPoint);
    };
    fs::path searchFolder;
    if (kind == AppUpdatePackageKind::dmg) {
        pass.report(Phase::mounting, 1, "Mounting disk image.");
        mountPoint = operations_.attachDiskImage(package);
        if (!mountPoint) {
            cleanUp();
            pass.report(Phase::failed, 1, "Could not mount the update disk image.");
            return pass.end(Outcome::failed, "Could not mount the update disk image.");
        }
        // The bundle is later copied straight from the mounted image, so the image must stay
        // attached until copyBundle() has returned.
        searchFolder = *mountPoint;
    } else {
        pass.report(Phase::unpacking, 1, "Unpacking archive.");
        std::error_code ignored;
        fs::create_directories(stagingFolder, ignored);
        // Sets the mode to exactly 0700, whatever the umask left when the folder was created.
        fs::permissions(stagingFolder, fs::perms::owner_all, ignored);
        AppUpdateUnpackLimits limits;
        // Allows the unpacked files four times the download limit: 500000000 bytes give
        // 2000000000. Above a quarter of INT64_MAX the product would overflow, so the limit is
        // then INT64_MAX itself.
        limits.maximumWrittenBytes = maximumPackageBytes_ > INT64_MAX / 4 ? INT64_MAX : 4 * maximumPackageBytes_;
        if (const auto unpacked = AppUpdateInstallerOperations::unpackZip(package, stagingFolder, limits); !unpacked) {
            cleanUp();
            // The reason goes with the refusal, so the sheet's banner says what was wrong with the package.
            const std::string message = "Could not unpack the update archive. " + unpacked.refusal;
            pass.report(Phase::failed, 1, message);
            return pass.end(Outcome::failed, message);
        }
        searchFolder = stagingFolder;
    }
    // Taken once and used to the end of the pass: it decides whether there is an identifier to
    // look for, a signer to compare, a copy to back up and a version to restore.
    const bool installed = NoFollowFileOperations::entryExists(destination);
    const auto installedIdentifier = installed ? AppUpdateInstallerOperations::bundleIdentifier(destination) : std::nullopt;
    const auto bundle = AppUpdateInstallerOperations::findAppBundle(searchFolder, installedIdentifier);
    if (!bundle) {
        cleanUp();
        pass.report(Phase::failed, 1, "No .app bundle was found inside the update package.");
        detach();
        return pass.end(Outcome::failed, "No .app bundle was found inside the update package.");
    }

    if (stopAsked()) {
        cleanUp();
        detach();
        return stopped();
    }

    // ---- Code signature and Gatekeeper.
    pass.report(Phase::verifyingCodeSignature, 1, "Verifying code signature.");
    auto assessment = codeSignatureVerifier_->assess(*bundle);
    // The comparison needs a valid signature and a named authority on both sides. If the installed
    // copy has neither, or there is none, the update's own assessment stands.
    if (assessment.codeSignatureValid && assessment.authority && installed) {
        // An update must come from whoever signed the installed copy, when both are known.
        const auto current = codeSignatureVerifier_->assess(destination);
        if (current.codeSignatureValid && current.authority && *current.authority != *assessment.authority) {
            // Turning the flag off sends a change of signer down the same path as a broken
            // signature, with this message in the row and in the result.
            assessment.codeSignatureValid = false;
            assessment.message = "The update is signed by " + *assessment.authority + ", not by " + *current.authority +
                                 " who signed the installed app.";
        }
    }
    if (assessment.codeSignatureValid) {
        pass.set(Step::codeSignature, Status::passed,
                 assessment.authority ? "Signed by " + *assessment.authority + "." : "Code signature is valid.");
    } else {
        pass.set(Step::codeSignature, Status::failed, assessment.message);
    }
    pass.report(Phase::verifyingNotarization, 1, "Verifying notarization.");
    // Notarization gets its row even when the signature has failed, so the caller sees both
    // verdicts before the joint test below ends the pass.
    if (assessment.notarized) {
        pass.set(Step::notarization, Status::passed, "Gatekeeper accepted the bundle (notarized).");
    } else {
        pass.set(Step::notarization, Status::failed, "Gatekeeper did not accept the bundle.");
    }
    if (!assessment.codeSignatureValid || !assessment.notarized) {
        cleanUp();
        pass.report(Phase::failed, 1, "Code signature or notarization verification failed.");
        detach();
        return pass.end(Outcome::failed, "The downloaded app failed code signature/notarization verification: " +
                                             assessment.message + " Aborted; the existing app was left untouched.");
    }

    // ---- Stop here for a dry run or without confirmation.
    if (stop) {
        cleanUp();
        pass.report(Phase::completed, 1, "Dry run complete. All verifications passed; nothing was installed.");
        detach();
        auto result = pass.end(Outcome::dryRunComplete,
                               confirmed ? "Dry run: all verifications passed. Re-run with dryRun disabled to install " +
                                               appName + " " + version + "."
                                         : "Dry run: all verifications passed. Confirm to install " + appName + " " +
                                               version + ".",
                               true);
        // Names the version that would be installed. The outcome is dryRunComplete, so
        // didMutateDestination() still answers false.
        result.installedVersion = version;
        return result;
    }

    // ---- The application may have been started while the checks ran.
    if (operations_.isDestinationAppRunning(destination)) {
        // Ends as refused with the same wording as the early check, although the package has been
        // fetched and verified by now; the downloaded files are not kept.
        cleanUp();
        pass.report(Phase::failed, 1, runningMessage);
        detach();
        return pass.end(Outcome::refused, runningMessage, false);
    }

    // From the backup on, the pass runs to its end.
    if (stopAsked()) {
        // The last point where a stop is honoured. Leaving during the steps below could strand the
        // destination between two versions.
        cleanUp();
        detach();
        return stopped();
    }

    // ---- Backup.
    pass.report(Phase::backingUp, 1, "Backing up the current version.");
    // The working folder's unique name is reused for the backup: "<backups>/<working
    // name>/Example.app", or "<working>/backup/Example.app" when no backup directory was given.
    // The second form ties the backup to the working folder, which the clean-up below has to
    // respect.
    const fs::path backupFolder = backupDirectory_ ? *backupDirectory_ / working.filename() : working / "backup";
    const fs::path backupBundle = backupFolder / destination.filename();
    // Removes the pass's backup when it lies outside the working folder (cleanUp() takes the rest).
    const auto dropBackup = [&] {
        if (backupDirectory_) AppUpdateInstallerOperations::cleanup(backupFolder);
    };
    {
        std::optional<std::string> failure;
        if (backupDirectory_) {
            failure = updateMakeBackupFolder(*backupDirectory_, working.filename().string());
        } else {
            std::error_code error;
            fs::create_directories(backupFolder, error);
            if (error) failure = error.message() + ".";
        }
        // Without an installed copy the backup folder is still made but stays empty, and is
        // removed again at the end.
        if (!failure && installed) {
            if (const int copyError = AppUpdateInstallerOperations::copyItem(destination, backupBundle); copyError != 0) {
                failure = std::string(std::strerror(copyError)) + ".";
            }
        }
        if (failure) {
            // updateMakeBackupFolder() can fail before the pass's own folder exists, so its
            // presence is tested before removing it.
            if (backupDirectory_ && NoFollowFileOperations::entryExists(backupFolder)) dropBackup();
            cleanUp();
            const std::string message = "Could not back up the current version: " + *failure;
            pass.report(Phase::failed, 1, message);
            detach();
            return pass.end(Outcome::failed, message, false);
        }
    }

    // ---- Install.
    pass.report(Phase::installing, 1, "Installing " + version + ".");
    // The first step that writes at the destination. A failure may come partway through, which is
    // why the previous version is put back from the backup and not assumed to be intact.
    if (!AppUpdateInstallerOperations::copyBundle(*bundle, destination)) {
        if (!installed) {
            dropBackup();
            cleanUp();
            const std::string message = "Installing the update failed; nothing was installed at " + destination.string() + ".";
            pass.report(Phase::failed, 1, message);
            detach();
            return pass.end(Outcome::failed, message, false);
        }
        pass.report(Phase::restoringBackup, 1, "Install failed; restoring the previous version.");
        // The backup is dropped just after the restore has succeeded; the other order could lose
        // both copies.
        if (AppUpdateInstallerOperations::restoreBackup(backupBundle, destination)) {
            dropBackup();
            cleanUp();
            const std::string message =
                "Installing the update failed. The previous version of " + appName + " was restored and left untouched.";
            pass.report(Phase::failed, 1, message);
            detach();
            return pass.end(Outcome::failed, message, false);
        }
        // The backup is the only good copy left: keep it and say where it is.
        if (backupDirectory_) {
            cleanUp();
        } else {
            // Here the backup lies inside the working folder, so cleanUp() would delete it too.
            // The download and staging folders are removed one by one instead.
            AppUpdateInstallerOperations::cleanup(downloadFolder);
            AppUpdateInstallerOperations::cleanup(stagingFolder);
        }
        const std::string message = "Installing the update failed, and the previous version of " + appName +
                                    " could not be put back. Its backup is kept at " + backupBundle.string() + ".";
        pass.report(Phase::failed, 1, message);
        detach();
        auto result = pass.end(Outcome::failed, message, false);
        result.backupPath = backupBundle.string();
        return result;
    }

    // ---- Done: only the backup stays.
    if (backupDirectory_) {
        cleanUp();
        // With no previous version the backup folder is empty, so it is not left behind.
        if (!installed) dropBackup();
    } else {
        AppUpdateInstallerOperations::cleanup(downloadFolder);
        AppUpdateInstallerOperations::cleanup(stagingFolder);
        // The rest of the working folder can go too, because its backup folder holds nothing when
        // no version was replaced.
        if (!installed) AppUpdateInstallerOperations::cleanup(working);
    }
    pass.report(Phase::completed, 1, "Installed " + appName + " " + version + ".");
    // The image is released now that the copy is complete and the bundle inside it is no longer
    // read.
    detach();
    std::string message = "Installed " + appName + " " + version + ".";
    if (installed) message += " A backup of the previous version is available at " + backupBundle.string() + ".";
    message += " Relaunch " + appName + " to finish.";
    auto result = pass.end(Outcome::installed, message, false);
    result.installedVersion = version;
    // Set just when a version was replaced, so a caller can take a present path as a backup that
    // was really made.
    if (installed) result.backupPath = backupBundle.string();
    return result;
}

} // namespace corvane
