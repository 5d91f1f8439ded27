#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>

#include "AppUpdateTestFixtures.hpp"
#include "AppsTestFixtures.hpp"
#include "RunningProcessFixtures.hpp"
#include "CorvaneCore/Apps/AppUpdateDownloadTransport.hpp"
#include "CorvaneCore/Apps/AppUpdateInstaller.hpp"
#include "CorvaneCore/Foundation/ScriptedProcessRunner.hpp"
#include "Support/LoopbackHttpsServer.hpp"
#include "Support/TempDir.hpp"

namespace corvane {
namespace {

namespace fs = std::filesystem;
using Phase = AppUpdateInstallPhase;
using Outcome = AppUpdateInstallOutcome;
using Step = AppUpdateVerificationStep;
using Status = AppUpdateVerificationStatus;
using testing::UpdateZipMember;

// Shared by the installed copy and the packaged bundle. The pass looks for a bundle with the
// identifier of the installed copy: a package carrying "com.other.app" ends with "No .app bundle
// was found inside the update package."
constexpr const char* kUpdateIdentifier = "com.example.app";

// Running processes that change between two looks: the first `quietCalls` lists are empty, later
// ones hold one process named like the application.
class UpdateChangingProcesses final : public RunningProcessListing {
public:
    // Number of looks that find nothing. With the default of 1, a pass gets through its first
    // check and meets the process at its second.
    int quietCalls = 1;
    // Mutable because the listing method is const yet has to count its calls; the test reads the
    // total afterwards.
    mutable std::atomic<int> calls{0};
    std::vector<RunningProcess> runningProcesses() const override {
        // The comparison uses the count before the increment: with quietCalls at 1, the first call
        // compares 0 < 1 and returns an empty list, the second compares 1 < 1 and falls through to
        // the process.
        if (calls++ < quietCalls) return {};
        return {testing::listedProcess(77, "/usr/bin/Example", 0u)};
    }
    // A lookup by process number finds nothing, not even for 77, so the list above is the only
    // place where the process shows up.
    std::optional<RunningProcess> process(int) const override { return std::nullopt; }
    std::vector<std::string> openFilePaths(int) const override { return {}; }
};

class AppUpdateInstallerTest : public ::testing::Test {
protected:
    // Has to stay the first member: members are initialised in declaration order, and the next two
    // create their folders through it.
    testing::TempDir temp;
    fs::path temporary = temp.mkdir("tmp");
    // Only the Applications folder is created here; the bundle itself is written by SetUp.
    fs::path destination = temp.mkdir("Applications") / "Example.app";
    testing::UpdatePublisher publisher;
    // Kept under its concrete type so that tests can change the bytes or the error and read the
    // requested URLs. Installers share the same object, so a change made after an installer was
    // built still reaches it.
    std::shared_ptr<testing::FixedUpdateTransport> transport = std::make_shared<testing::FixedUpdateTransport>();
    std::shared_ptr<testing::FixedUpdateVerifier> verifier = std::make_shared<testing::FixedUpdateVerifier>();
    std::shared_ptr<ScriptedProcessRunner> runner = std::make_shared<ScriptedProcessRunner>();
    // Typed as the interface, unlike its neighbours, because tests put a different kind of listing
    // here.
    std::shared_ptr<RunningProcessListing> processes = std::make_shared<InMemoryRunningProcesses>();
    std::string channel = "direct";
    // Read each time an installer is built. A test that lowers it has to put it back before its
    // next pass, or that pass ends on the size limit too.
    std::int64_t cap = AppUpdateInstaller::standardMaximumPackageBytes;
    // Reports of the latest pass made through run(). A test that calls install() directly has to
    // clear and fill this itself.
    std::vector<AppUpdateInstallProgress> reports;

    void SetUp() override { installVersion("1.0"); }

    // The installed copy: a bundle whose executable says which version it is.
    void installVersion(const std::string& version) const {
        // Starts from nothing, so files of an earlier copy cannot survive beneath the new one,
        // such as the Frameworks links that an installed package brings along. On the first call
        // there is no bundle yet, and the removal has to cope with that.
        AppUpdateInstallerOperations::cleanup(destination);
        testing::writeFixtureFile(destination / "Contents/Info.plist",
                                  "<plist version=\"1.0\"><dict><key>CFBundleIdentifier</key><string>" +
                                      std::string(kUpdateIdentifier) + "</string></dict></plist>");
        // Uses the same "version N" text as zipOf(), which lets one comparison tell the old copy
        // from the new one.
        testing::writeFixtureFile(destination / "Contents/MacOS/Example", "version " + version);
    }

    // While unset, the backup stays in the pass's working folder under the temporary folder. Once
    // set, backups go below this path and the temporary folder ends up empty.
    std::optional<fs::path> backups;

    // Builds a new installer on each call, so a change to channel, cap, backups or processes takes
    // effect with the next pass.
    AppUpdateInstaller installer() const {
        AppUpdateInstaller::Services services;
        services.backupDirectory = backups;
        services.transport = transport;
        services.processRunner = runner;
        services.codeSignatureVerifier = verifier;
        services.processes = processes;
        // A fixed uid, so that passes do not depend on the account that runs the tests.
        services.currentUid = 0;
        services.temporaryDirectory = temporary;
        return AppUpdateInstaller(publisher.validator(), services, channel, cap);
    }

    // Has a side effect besides its result: the transport will serve these bytes from now on. A
    // test that wants the download to differ from the manifest has to replace transport->bytes
    // after this call.
    AppUpdateInstallRequest request(const std::string& packageName, const std::string& packageBytes) {
        transport->bytes = packageBytes;
        // The checksum is taken from whatever bytes were given, even a damaged archive or the
        // plain text "image", so such packages pass the hash check and fail, if they do, at a
        // later step. The extension in the package name decides how the pass treats the package.
        return {"Example", "1.0",
                publisher.manifest("https://127.0.0.1/" + packageName, testing::updateSha256Hex(packageBytes)),
                destination, AppUpdateChannel::stable};
    }

    // Empties the reports first, so that afterwards they describe this pass alone. The request
    // argument is complete before the body runs, so the transport already holds its bytes when the
    // installer starts.
    AppUpdateInstallResult run(const AppUpdateInstallRequest& what, bool dryRun, bool confirmed) {
        reports.clear();
        return installer().install(what, dryRun, confirmed, [this](const AppUpdateInstallProgress& report) {
            reports.push_back(report);
        });
    }

    // Lists everything below the temporary folder as relative paths. The iterator does not follow
    // directory links by default, so a link inside a kept backup is listed but not entered.
    std::vector<std::string> temporaryEntries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(temporary)) {
            names.push_back(fs::relative(entry.path(), temporary).string());
        }
        // Directory iteration has no specified order. After sorting, a folder comes before its own
        // contents, because its path is a prefix of theirs; a test relies on this when it takes
        // the first entry as the working folder.
        std::sort(names.begin(), names.end());
        return names;
    }

    // Packs a complete Example.app whose executable reads "version N". Tests call it again to get
    // the size or the checksum of a package they already used, so equal arguments have to give
    // equal bytes.
    static std::string zipOf(const std::string& version, const std::string& identifier = kUpdateIdentifier) {
        return testing::updateZipBytes(testing::updateBundleMembers("Example.app", identifier, "version " + version));
    }

    std::string installedExecutable() const { return testing::updateReadFile(destination / "Contents/MacOS/Example"); }
};

// The reference case: a confirmed install over an existing copy. It fixes the exact wording and
// order of the reports, which makes it the test to update when a phase is added or a text changes.
TEST_F(AppUpdateInstallerTest, AZipInstallsWithEveryReportAndLeavesOnlyTheBackup) {
    const auto result = run(request("Example-2.0.zip", zipOf("2.0")), false, true);

    ASSERT_EQ(result.outcome, Outcome::installed) << result.message;
    EXPECT_EQ(installedExecutable(), "version 2.0");
    EXPECT_TRUE(fs::is_symlink(destination / "Contents/Frameworks/Current")); // links stay links
    ASSERT_TRUE(result.backupPath);
    EXPECT_EQ(testing::updateReadFile(fs::path(*result.backupPath) / "Contents/MacOS/Example"), "version 1.0");
    EXPECT_EQ(result.message, "Installed Example 2.0. A backup of the previous version is available at " +
                                  *result.backupPath + ". Relaunch Example to finish.");
    EXPECT_EQ(result.installedVersion, "2.0");
    EXPECT_FALSE(result.dryRun);
    EXPECT_TRUE(result.didMutateDestination());
    EXPECT_EQ(result.packageKind, AppUpdatePackageKind::zip);
    // The rows keep a fixed order that is not the order of the work: the manifest is verified
    // before the download and the hash after it, yet the hash row comes first. The texts here are
    // those for an assessment without a signer name; with one, the third row reads "Signed by
    // ...".
    EXPECT_EQ(result.verification, (std::vector<AppUpdateVerificationResult>{
                                       {Step::hash, Status::passed, "Package SHA-256 matches the signed manifest."},
                                       {Step::manifestSignature, Status::passed,
                                        "Manifest signature is valid and the channel/version are allowed."},
                                       {Step::codeSignature, Status::passed, "Code signature is valid."},
                                       {Step::notarization, Status::passed, "Gatekeeper accepted the bundle (notarized)."},
                                   }));

    const auto size = std::to_string(zipOf("2.0").size());
    // Rounded down, as in the expected fraction below: a package of 1001 bytes would be reported
    // at 500 of 1001 bytes, so the fraction is 500/1001 and not 0.5.
    const auto half = std::to_string(zipOf("2.0").size() / 2);
    // The whole sequence is compared, so an additional, missing or reordered report fails the
    // test. The fraction starts again at 0 for the download, after the manifest check has already
    // reported 1.
    const std::vector<AppUpdateInstallProgress> expected = {
        {Phase::preparing, 0, "Preparing update for Example."},
        {Phase::verifyingManifestSignature, 1, "Verifying manifest signature."},
        {Phase::downloading, 0, "Downloading update package."},
        {Phase::downloading, static_cast<double>(zipOf("2.0").size() / 2) / static_cast<double>(zipOf("2.0").size()),
         "Downloading\u2026 " + half + " of " + size + " bytes."},
        {Phase::downloading, 1, "Downloading\u2026 " + size + " of " + size + " bytes."},
        {Phase::downloading, 1, "Download complete."},
        {Phase::verifyingHash, 1, "Verifying package checksum."},
        {Phase::unpacking, 1, "Unpacking archive."},
        {Phase::verifyingCodeSignature, 1, "Verifying code signature."},
        {Phase::verifyingNotarization, 1, "Verifying notarization."},
        {Phase::backingUp, 1, "Backing up the current version."},
        {Phase::installing, 1, "Installing 2.0."},
        {Phase::completed, 1, "Installed Example 2.0."},
    };
    EXPECT_EQ(reports, expected);

    // Only "backup" with the previous bundle stays in the pass's working folder.
    const auto left = temporaryEntries();
    // Has to stop the test here, because front() on an empty vector is undefined.
    ASSERT_FALSE(left.empty());
    const auto working = left.front();
    EXPECT_TRUE(working.starts_with(AppUpdateInstaller::workingFolderPrefix));
    for (const auto& entry : left) {
        // The prefix covers both the backup folder and everything in it; a leftover download or
        // unpacked archive in the working folder would be named in the failure.
        EXPECT_TRUE(entry == working || entry.starts_with(working + "/backup")) << entry;
    }
    // The struct keyword is required, since stat is also the name of the function called on the
    // next line.
    struct stat info {};
    ASSERT_EQ(::stat((temporary / working).c_str(), &info), 0);
    // The mask drops the file type bits and leaves the permissions; 0700 gives access to the owner
    // alone.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // The pass never ran a tool: no disk image, and the verifier is the test's.
    EXPECT_TRUE(runner->invocations().empty());
}

TEST_F(AppUpdateInstallerTest, ANamedBackupFolderKeepsThePreviousVersionOutsideTheTemporaryFolder) {
    // Neither this folder nor its parent exists yet, so the pass has to create both.
    backups = temp.path() / "support/Update Backups";
    const auto result = run(request("Example-2.0.zip", zipOf("2.0")), false, true);

    ASSERT_EQ(result.outcome, Outcome::installed) << result.message;
    ASSERT_TRUE(result.backupPath);
    const fs::path backup(*result.backupPath);
    // The expected layout is <backups>/<working folder prefix...>/Example.app. The folder in
    // between separates the passes, so the bundle can keep its own name.
    EXPECT_EQ(backup.parent_path().parent_path(), *backups);
    EXPECT_TRUE(backup.parent_path().filename().string().starts_with(AppUpdateInstaller::workingFolderPrefix));
    EXPECT_EQ(backup.filename(), "Example.app");
    EXPECT_EQ(testing::updateReadFile(backup / "Contents/MacOS/Example"), "version 1.0");
    EXPECT_NE(result.message.find("available at " + *result.backupPath + "."), std::string::npos) << result.message;
    EXPECT_TRUE(temporaryEntries().empty()) << "the temporary folder keeps nothing of the pass";
    // Both levels have to be closed to other users: the backups folder and the folder of this pass
    // inside it.
    for (const auto& folder : {*backups, backup.parent_path()}) {
        struct stat info {};
        ASSERT_EQ(::stat(folder.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u) << folder;
    }

    // A backups folder that is a symbolic link is not written through: nothing is installed.
    installVersion("1.0");
    // The first pass left a real folder here, and a link cannot be created over an existing path.
    fs::remove_all(*backups);
    fs::create_directory_symlink(temp.mkdir("elsewhere"), *backups);
    const auto refused = run(request("Example-2.0.zip", zipOf("2.0")), false, true);
    EXPECT_EQ(refused.outcome, Outcome::failed);
    // Only the start is compared, because the rest of the message is the detail of the failure.
    EXPECT_TRUE(refused.message.starts_with("Could not back up the current version: ")) << refused.message;
    EXPECT_EQ(installedExecutable(), "version 1.0");
    // An empty link target shows that the refusal came before anything was written through the
    // link.
    EXPECT_TRUE(fs::is_empty(temp.path() / "elsewhere"));
    EXPECT_TRUE(temporaryEntries().empty());
}

TEST_F(AppUpdateInstallerTest, RefusalsComeBeforeAnyReportOrDownload) {
    // The path lies outside the destination bundle, yet the process counts as the application
    // running: its file name is enough.
    auto running = std::make_shared<InMemoryRunningProcesses>(
        std::vector<RunningProcess>{testing::listedProcess(5, "/opt/Example", std::nullopt)});
    // The order of the checks shows in the table. The store edition gets the same refusal for a
    // .pkg as for a .zip, so the channel is looked at before the package type. "Example.PKG" shows
    // that the case of the extension does not matter, and a package of that kind gets an outcome
    // of its own.
    const struct {
        const char* label;
        std::string channel;
        std::string package;
        bool running;
        Outcome outcome;
        std::string message;
    } cases[] = {
        {"store edition, zip", "mac-app-store-free", "Example.zip", false, Outcome::refused,
         "One-click app update install is only available in the direct edition of Corvane. The Mac App Store edition "
         "cannot install other apps' updates."},
        {"store edition, pkg", "mac-app-store-free", "Example.pkg", false, Outcome::refused,
         "One-click app update install is only available in the direct edition of Corvane. The Mac App Store edition "
         "cannot install other apps' updates."},
        {"installer package", "direct", "Example.PKG", false, Outcome::requiresUserInstaller,
         "This update is a macOS installer package (.pkg). Corvane does not install packages silently. Open the "
         "downloaded package and run Apple's Installer to complete the update."},
        {"no extension", "direct", "download", false, Outcome::refused,
         "Unsupported update package type: .. Only .dmg and .zip updates can be installed."},
        {"running", "direct", "Example.zip", true, Outcome::refused,
         "Example appears to be running. Quit Example before installing the update, then relaunch it afterwards."},
    };
    for (const auto& c : cases) {
        channel = c.channel;
        // One arm has to be converted to the interface pointer explicitly, as the conditional
        // needs a common type for both. The fresh empty list undoes a running process set by an
        // earlier case.
        processes = c.running ? std::shared_ptr<RunningProcessListing>(running) : std::make_shared<InMemoryRunningProcesses>();
        // A dry run is refused just like a real one, and the result repeats the flag it was given.
        for (const bool dryRun : {true, false}) {
            const auto result = run(request(c.package, zipOf("2.0")), dryRun, true);
            EXPECT_EQ(result.outcome, c.outcome) << c.label;
            EXPECT_EQ(result.message, c.message) << c.label;
            EXPECT_TRUE(result.verification.empty()) << c.label;
            EXPECT_EQ(result.dryRun, dryRun) << c.label;
            EXPECT_TRUE(reports.empty()) << c.label;
        }
    }
    // Checked once after all passes: the transport is shared by them, so a request made in any
    // case would still be listed here.
    EXPECT_TRUE(transport->requestedURLs.empty());
    EXPECT_TRUE(temporaryEntries().empty());
    EXPECT_EQ(installedExecutable(), "version 1.0");
}

TEST_F(AppUpdateInstallerTest, DryRunsVerifyEverythingAndInstallNothing) {
    // Two inputs decide whether the pass installs, and only dryRun false with confirmed true does.
    // The third case asks for a real install without confirmation and is treated as a dry run, so
    // its result says dryRun true. The closing sentence depends on confirmed: without it the user
    // is asked to confirm, with it to turn dryRun off.
    const struct {
        bool dryRun;
        bool confirmed;
        const char* message;
    } cases[] = {
        {true, false, "Dry run: all verifications passed. Confirm to install Example 2.0."},
        {true, true, "Dry run: all verifications passed. Re-run with dryRun disabled to install Example 2.0."},
        {false, false, "Dry run: all verifications passed. Confirm to install Example 2.0."},
    };
    for (const auto& c : cases) {
        const auto result = run(request("Example.zip", zipOf("2.0")), c.dryRun, c.confirmed);
        EXPECT_EQ(result.outcome, Outcome::dryRunComplete);
        EXPECT_EQ(result.message, c.message);
        EXPECT_TRUE(result.dryRun);
        EXPECT_EQ(result.installedVersion, "2.0");
        EXPECT_FALSE(result.backupPath);
        EXPECT_FALSE(result.didMutateDestination());
        ASSERT_FALSE(reports.empty());
        EXPECT_EQ(reports.back(), AppUpdateInstallProgress(Phase::completed, 1,
                                                           "Dry run complete. All verifications passed; nothing was installed."));
        // Also the starting condition of the next case, as the installed copy is not written again
        // between passes.
        EXPECT_EQ(installedExecutable(), "version 1.0");
        EXPECT_TRUE(temporaryEntries().empty());
    }
}

TEST_F(AppUpdateInstallerTest, VerificationFailuresEndThePassAndLeaveTheAppAlone) {
    // Each of these functions makes one failing pass. They share one fixture, so those that change
    // the cap, the transport error or the verifier's answer set it back before they return;
    // otherwise the following cases would fail for the wrong reason.
    const auto mismatch = [&] {
        auto what = request("Example.zip", zipOf("2.0"));
        // Comes after request(), which has already put the 2.0 archive into the transport and its
        // checksum into the manifest.
        transport->bytes = zipOf("2.1"); // not the package the manifest signed
        return run(what, false, true);
    };
    const auto badManifest = [&] {
        auto what = request("Example.zip", zipOf("2.0"));
        // The manifest offers 2.0, so a current version of 3.0 makes the update a step back.
        what.currentVersion = "3.0"; // not newer
        return run(what, false, true);
    };
    const auto tooLarge = [&] {
        // Ten bytes is less than even a small archive needs, so the download runs into the limit.
        cap = 10;
        auto result = run(request("Example.zip", zipOf("2.0")), false, true);
        cap = AppUpdateInstaller::standardMaximumPackageBytes;
        return result;
    };
    const auto downloadFails = [&] {
        transport->error = AppUpdateTransportError::nonSuccessHTTPStatus(404);
        auto result = run(request("Example.zip", zipOf("2.0")), false, true);
        transport->error.reset();
        return result;
    };
    // Adds a file with the given entry name to an otherwise valid bundle. The checksum is computed
    // over the altered archive, so the pass gets as far as unpacking, which is where the name has
    // to be rejected.
    const auto escaping = [&](const std::string& name) {
        auto members = testing::updateBundleMembers("Example.app", kUpdateIdentifier, "version 2.0");
        members.push_back({name, "escaped"});
        return run(request("Example.zip", testing::updateZipBytes(members)), false, true);
    };
    const auto wrongIdentifier = [&] { return run(request("Example.zip", zipOf("2.0", "com.other.app")), false, true); };
    // Both bundles have the expected name and identifier, one at the top and one under Extras. The
    // pass does not choose between them and reports that it found none.
    const auto twoBundles = [&] {
        auto members = testing::updateBundleMembers("Example.app", kUpdateIdentifier, "version 2.0");
        const auto second = testing::updateBundleMembers("Extras/Example.app", kUpdateIdentifier, "x");
        members.insert(members.end(), second.begin(), second.end());
        return run(request("Example.zip", testing::updateZipBytes(members)), false, true);
    };
    // The trailing underscore is needed because unsigned is a keyword.
    const auto unsigned_ = [&] {
        verifier->answer = {false, true, std::nullopt, "Code signature check failed."};
        auto result = run(request("Example.zip", zipOf("2.0")), false, true);
        verifier->answer = {true, true, std::nullopt, "ok"};
        return result;
    };

    // The message of the result and the text of the last report are separate fields, since they
    // differ for some failures: a bad checksum gives a full sentence in one and "Checksum
    // mismatch." in the other.
    const struct {
        const char* label;
        std::function<AppUpdateInstallResult()> pass;
        std::string message;
        std::string lastReport;
    } cases[] = {
        {"checksum", mismatch,
         "The downloaded package failed its SHA-256 integrity check. Aborted; the existing app was left untouched.",
         "Checksum mismatch."},
        {"manifest", badManifest, "Manifest verification failed: App update is not newer than the current version.",
         "App update is not newer than the current version."},
        {"cap", tooLarge,
         "The update package exceeds the maximum allowed download size (10 bytes). Aborted; the existing app was left "
         "untouched.",
         "Download exceeds the maximum allowed size."},
        {"404", downloadFails, "Download failed: the server answered HTTP 404.", "Download failed: the server answered HTTP 404."},
        {"../x", [&] { return escaping("../x"); },
         "Could not unpack the update archive. The entry \"../x\" would be written outside the destination folder.",
         "Could not unpack the update archive. The entry \"../x\" would be written outside the destination folder."},
        {"/x", [&] { return escaping((temp.path() / "x").string()); },
         "Could not unpack the update archive. The entry \"" + (temp.path() / "x").string() +
             "\" would be written outside the destination folder.",
         "Could not unpack the update archive. The entry \"" + (temp.path() / "x").string() +
             "\" would be written outside the destination folder."},
        {"cut short", [&] { return run(request("Example.zip", zipOf("2.0").substr(0, 200)), false, true); },
         "Could not unpack the update archive. The archive's central directory is missing or cut short: the file is "
         "truncated or not a zip archive.",
         "Could not unpack the update archive. The archive's central directory is missing or cut short: the file is "
         "truncated or not a zip archive."},
        {"identifier", wrongIdentifier, "No .app bundle was found inside the update package.",
         "No .app bundle was found inside the update package."},
        {"two bundles", twoBundles, "No .app bundle was found inside the update package.",
         "No .app bundle was found inside the update package."},
        {"signature", unsigned_,
         "The downloaded app failed code signature/notarization verification: Code signature check failed. Aborted; the "
         "existing app was left untouched.",
         "Code signature or notarization verification failed."},
    };
    // The cases run one after another on the same installed copy, so each also relies on the
    // earlier ones having left version 1.0 in place.
    for (const auto& c : cases) {
        const auto result = c.pass();
        EXPECT_EQ(result.outcome, Outcome::failed) << c.label;
        EXPECT_EQ(result.message, c.message) << c.label;
        ASSERT_FALSE(reports.empty()) << c.label;
        EXPECT_EQ(reports.back(), AppUpdateInstallProgress(Phase::failed, 1, c.lastReport)) << c.label;
        EXPECT_FALSE(result.dryRun) << c.label;
        EXPECT_FALSE(result.backupPath) << c.label;
        EXPECT_EQ(installedExecutable(), "version 1.0") << c.label;
        EXPECT_TRUE(temporaryEntries().empty()) << c.label;
    }
    // This is the target of the absolute entry name above.
    EXPECT_FALSE(fs::exists(temp.path() / "x"));
    EXPECT_FALSE(fs::exists(temp.path() / "tmp/x"));
}

TEST_F(AppUpdateInstallerTest, FailedChecksSetTheirRowsAndALaterCheckKeepsThePendingOnes) {
    auto what = request("Example.zip", zipOf("2.0"));
    // Makes the manifest check fail, which comes before the download. The hash row is therefore
    // still pending although it stands first in the list.
    what.currentVersion = "3.0";
    EXPECT_EQ(run(what, true, false).verification,
              (std::vector<AppUpdateVerificationResult>{
                  {Step::hash, Status::pending, "Not started."},
                  {Step::manifestSignature, Status::failed, "App update is not newer than the current version."},
                  {Step::codeSignature, Status::pending, "Not started."},
                  {Step::notarization, Status::pending, "Not started."},
              }));

    // Signed, but not accepted by Gatekeeper: both rows are set before the verdict.
    verifier->answer = {true, false, "Developer ID Application: Example (TEAM1234)",
                        "Code signature valid but Gatekeeper did not accept the bundle (notarization missing or rejected)."};
    const auto result = run(request("Example.zip", zipOf("2.0")), false, true);
    // Stops the test before the rows are read by index.
    ASSERT_EQ(result.verification.size(), 4u);
    EXPECT_EQ(result.verification[2], (AppUpdateVerificationResult{Step::codeSignature, Status::passed,
                                                                   "Signed by Developer ID Application: Example (TEAM1234)."}));
    EXPECT_EQ(result.verification[3],
              (AppUpdateVerificationResult{Step::notarization, Status::failed, "Gatekeeper did not accept the bundle."}));

    // A different signer than the installed copy's is refused.
    verifier->answer = {true, true, "Developer ID Application: Someone Else (OTHER999)", "ok"};
    // Gives the installed bundle its own answer, apart from the one for the downloaded bundle.
    // Without it there would be no second signer to compare with.
    verifier->installedBundle = destination;
    verifier->installedAnswer = AppUpdateCodeSignatureAssessment{true, true, "Developer ID Application: Example (TEAM1234)", "ok"};
    const auto other = run(request("Example.zip", zipOf("2.0")), false, true);
    EXPECT_EQ(other.outcome, Outcome::failed);
    EXPECT_EQ(other.verification[2].status, Status::failed);
    EXPECT_EQ(installedExecutable(), "version 1.0");

    // A result has to survive the way to JSON and back unchanged; this one carries a failure
    // message and both passed and failed rows.
    const Json json = other;
    EXPECT_EQ(json.get<AppUpdateInstallResult>(), other);
}

TEST_F(AppUpdateInstallerTest, WithNothingInstalledThereIsNoBackup) {
    // Removes the copy that SetUp installed, making this a first install.
    AppUpdateInstallerOperations::cleanup(destination);
    const auto result = run(request("Example.zip", zipOf("2.0")), false, true);
    ASSERT_EQ(result.outcome, Outcome::installed) << result.message;
    // The sentence about the backup is left out. With no backup to keep, the working folder goes
    // away as well, unlike after an install over an existing copy.
    EXPECT_EQ(result.message, "Installed Example 2.0. Relaunch Example to finish.");
    EXPECT_FALSE(result.backupPath);
    EXPECT_EQ(installedExecutable(), "version 2.0");
    EXPECT_TRUE(temporaryEntries().empty());
}

TEST_F(AppUpdateInstallerTest, AnAppStartedDuringTheChecksIsNotReplaced) {
    // Kept under its own type as well, because the call counter cannot be reached through the
    // interface pointer.
    auto changing = std::make_shared<UpdateChangingProcesses>();
    processes = changing;
    const auto result = run(request("Example.zip", zipOf("2.0")), false, true);
    // Two looks are expected: the first finds nothing and lets the pass begin, the second finds
    // the process and ends it. A pass that looked only once would replace a running application.
    EXPECT_EQ(changing->calls.load(), 2);
    // Found this late, a running application still gives refused and not failed, with the same
    // message as at the start.
    EXPECT_EQ(result.outcome, Outcome::refused);
    EXPECT_EQ(result.message,
              "Example appears to be running. Quit Example before installing the update, then relaunch it afterwards.");
    EXPECT_EQ(installedExecutable(), "version 1.0");
    EXPECT_TRUE(temporaryEntries().empty());
}

TEST_F(AppUpdateInstallerTest, AStoppedPassEndsBeforeChangingAnythingButNeverMidInstall) {
    const std::string stopped = AppUpdateInstaller::stoppedMessage;
    // Asked to stop at the n-th question: before the download, after it, after unpacking, and
    // right before the backup; the pass ends there with the installed copy untouched.
    for (int answerTrueAt = 1; answerTrueAt <= 4; ++answerTrueAt) {
        SCOPED_TRACE(answerTrueAt);
        int asked = 0;
        reports.clear();
        // Calls install() directly because run() has no way to pass the stop question, which is
        // also why the reports are cleared by hand.
        const auto result = installer().install(
            request("Example-2.0.zip", zipOf("2.0")), false, true,
            [this](const AppUpdateInstallProgress& report) { reports.push_back(report); },
            [&] { return ++asked >= answerTrueAt; });
        EXPECT_EQ(result.outcome, Outcome::failed);
        EXPECT_EQ(result.message, stopped);
        ASSERT_FALSE(reports.empty());
        EXPECT_EQ(reports.back().phase, Phase::failed);
        EXPECT_EQ(installedExecutable(), "version 1.0");
        EXPECT_TRUE(temporaryEntries().empty());
    }
    // Asked only once the backup has begun, the pass finishes the install.
    int asked = 0;
    // Questions one to four are answered no, and a fifth would be answered yes. The pass still
    // installs, so nothing after the fourth question may stop it; an interruption there could
    // leave the application half replaced. The empty progress callback shows that a pass can run
    // without a listener.
    const auto result = installer().install(request("Example-2.0.zip", zipOf("2.0")), false, true, {},
                                            [&] { return ++asked > 4; });
    EXPECT_EQ(result.outcome, Outcome::installed) << result.message;
    EXPECT_EQ(installedExecutable(), "version 2.0");
}

TEST_F(AppUpdateInstallerTest, ADiskImageIsMountedSearchedAndAlwaysDetached) {
    // No disk-image tool on this machine: the pass says so and ends.
    const auto absent = run(request("Example.dmg", "image"), false, true);
    EXPECT_EQ(absent.outcome, Outcome::failed);
    EXPECT_EQ(absent.message, "Could not mount the update disk image.");
    EXPECT_TRUE(temporaryEntries().empty());

    // A scripted tool "mounts" a folder holding the new bundle next to a link and a file.
    const auto volume = temp.mkdir("Volumes/Example 2.0");
    testing::writeFixtureFile(volume / "Example.app/Contents/Info.plist",
                              "<plist version=\"1.0\"><dict><key>CFBundleIdentifier</key><string>com.example.app</string></dict></plist>");
    testing::writeFixtureFile(volume / "Example.app/Contents/MacOS/Example", "version 2.0");
    // This and the link below both end in .app but are not real bundle folders. The link leads to
    // the installed 1.0 copy with the same identifier, so following it would turn up the old
    // version as a candidate for the update.
    testing::writeFixtureFile(volume / "Readme.app", "a file, not a bundle");
    fs::create_directory_symlink(destination, volume / "Linked.app");
    // Only attach gets a meaningful answer; other calls, detach among them, succeed with no
    // output. The handler refers to the local volume path, which has to outlive the pass.
    runner->setHandler([&](const ProcessInvocation& call) -> std::optional<ProcessOutput> {
        if (call.arguments.empty() || call.arguments[0] != "attach") return ProcessOutput{0, "", ""};
        // Imitates the tab-separated table that hdiutil prints. The first row has no mount point,
        // the second has it in the last column. The path contains a space ("Example 2.0"), so it
        // has to be cut at tabs and not at blanks.
        return ProcessOutput{0, "/dev/disk4\tGUID_partition_scheme\t\n/dev/disk4s1\tApple_HFS\t" + volume.string() + "\n", ""};
    });
    const auto result = run(request("Example.dmg", "image"), false, true);
    ASSERT_EQ(result.outcome, Outcome::installed) << result.message;
    EXPECT_EQ(installedExecutable(), "version 2.0");
    // Index 7 follows from the sequence of the zip test: preparing, manifest, four download
    // reports and the checksum take 0 to 6, and mounting then stands where unpacking would be.
    EXPECT_EQ(reports[7], AppUpdateInstallProgress(Phase::mounting, 1, "Mounting disk image."));
    const auto calls = runner->invocations();
    ASSERT_EQ(calls.size(), 3u); // the failed attach above, this attach, one detach
    EXPECT_EQ(calls[2].executablePath, "/usr/bin/hdiutil");
    // The detach names the mount point found in the attach output, not the /dev/disk4 device.
    EXPECT_EQ(calls[2].arguments, (std::vector<std::string>{"detach", volume.string()}));
    EXPECT_EQ(calls[2].timeoutSeconds, 60);
}

TEST_F(AppUpdateInstallerTest, AFailedInstallCopyRestoresThePreviousVersion) {
    // A bundle holding a named pipe cannot be copied: the install copy fails part-way.
    const auto volume = temp.mkdir("Volumes/Broken");
    testing::writeFixtureFile(volume / "Example.app/Contents/MacOS/Example", "version 2.0");
    // Using the disk image route lets the pipe sit in the bundle as a real file system entry that
    // the copy runs into.
    ASSERT_EQ(::mkfifo((volume / "Example.app/Contents/pipe").c_str(), 0600), 0);
    runner->setHandler([&](const ProcessInvocation& call) -> std::optional<ProcessOutput> {
        // The output is a bare path this time, without the device columns, and the mount point is
        // still found.
        return ProcessOutput{0, call.arguments[0] == "attach" ? volume.string() + "\n" : "", ""};
    });
    processes = std::make_shared<InMemoryRunningProcesses>();
    // The bundle on the volume has no Info.plist either, so neither copy names an identifier. The
    // pass needs this to accept the bundle and get as far as the copy.
    AppUpdateInstallerOperations::cleanup(destination / "Contents/Info.plist"); // no identifier to match
    const auto result = run(request("Example.dmg", "image"), false, true);
    EXPECT_EQ(result.outcome, Outcome::failed);
    EXPECT_EQ(result.message, "Installing the update failed. The previous version of Example was restored and left untouched.");
    EXPECT_FALSE(result.dryRun);
    // Guards the index below: size() is unsigned, so subtracting 2 from a smaller value would wrap
    // around to a huge number.
    ASSERT_GE(reports.size(), 2u);
    EXPECT_EQ(reports[reports.size() - 2],
              AppUpdateInstallProgress(Phase::restoringBackup, 1, "Install failed; restoring the previous version."));
    EXPECT_EQ(installedExecutable(), "version 1.0");
    // After a restore no backup is kept, so the working folder is gone too, in contrast to a
    // successful install.
    EXPECT_TRUE(temporaryEntries().empty());
    // No half-made copy is left beside the destination.
    std::vector<std::string> beside;
    for (const auto& entry : fs::directory_iterator(destination.parent_path())) beside.push_back(entry.path().filename());
    // Comparing the full list catches a leftover under any name in the folder that holds the
    // application.
    EXPECT_EQ(beside, std::vector<std::string>{"Example.app"});
}

TEST_F(AppUpdateInstallerTest, ARealDownloadFromTheLoopbackServerInstalls) {
    testing::LoopbackHttpsServer server;
    const auto zip = zipOf("2.0");
    server.writeFixture("Example-2.0.zip", zip);
    // Filled in by hand because installer() takes the fixture's prepared transport. Only the
    // download is real here; the runner, the verifier and the process list are still those of the
    // fixture.
    AppUpdateInstaller::Services services;
    services.transport = std::make_shared<HttpsAppUpdateTransport>(HttpsSessionConfiguration{server.certificateFile(), ""});
    services.processRunner = runner;
    services.codeSignatureVerifier = verifier;
    services.processes = processes;
    services.temporaryDirectory = temporary;
    // Leaves out the size limit and relies on the default argument of the constructor.
    const AppUpdateInstaller real(publisher.validator(), services, "direct");
    const AppUpdateInstallRequest what{"Example", "1.0",
                                       publisher.manifest(server.url("/fixture/Example-2.0.zip"), testing::updateSha256Hex(zip)),
                                       destination, AppUpdateChannel::stable};
    // No callbacks are passed, so the fixture's reports stay empty and only the result and the
    // installed file can be checked.
    const auto result = real.install(what, false, true);
    ASSERT_EQ(result.outcome, Outcome::installed) << result.message;
    EXPECT_EQ(installedExecutable(), "version 2.0");
}

} // namespace
} // namespace corvane
