/*
 * Checks the steps of installing an app update: reading tool output, judging signatures, unpacking
 * a zip, finding the bundle, swapping it in, and handing updates to Homebrew or a link opener. No
 * real tool is started. The code under test gets a ScriptedProcessRunner that answers from
 * scripted outputs and records its calls, so a test scripts a command, runs the code and then
 * reads the recorded calls. The unpacking, finding and copying tests work on real files in a
 * temporary folder, with archives built in memory. Most cases sit in tables whose label or message
 * is printed when an expectation fails.
 */
#include <algorithm>
#include <clocale>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>

#include "AppUpdateTestFixtures.hpp"
#include "AppsTestFixtures.hpp"
#include "CorvaneCore/Apps/AppUpdateExecutor.hpp"
#include "CorvaneCore/Apps/AppUpdateInstallerOperations.hpp"
#include "CorvaneCore/Apps/AppUpdateSignatureVerifiers.hpp"
#include "CorvaneCore/Foundation/ScriptedProcessRunner.hpp"
#include "Support/StoredZip.hpp"
#include "Support/TempDir.hpp"

namespace corvane {
namespace {

namespace fs = std::filesystem;
using testing::UpdateZipMember;

TEST(AppUpdateToolOutput, MountPointsAreReadFromTheLastLineThatNamesOne) {
    // A tab ends a field, so a path after one may hold spaces: "/Volumes/Example App" comes back
    // whole. With spaces alone the path must directly follow the device, so "/dev/disk4s1
    // Apple_HFS /Volumes/Example" gives nothing. Surrounding blanks and a trailing "\r\n" are
    // dropped, and the bytes E2 80 A9 (U+2029) end a line just as a newline does.
    const struct {
        const char* label;
        std::string output;
        std::optional<std::string> mountPoint;
    } cases[] = {
        {"tabbed last line with spaces", "/dev/disk4\tGUID_partition_scheme\t\n/dev/disk4s1\tApple_HFS\t/Volumes/Example App\n",
         "/Volumes/Example App"},
        {"earlier line", "/dev/disk4s1\tApple_HFS\t/Volumes/Example\n/dev/disk4\tGUID_partition_scheme\n", "/Volumes/Example"},
        {"device, space, path", "/dev/disk4s1 /Volumes/Example", "/Volumes/Example"},
        {"device, space, type, space, path", "/dev/disk4s1 Apple_HFS /Volumes/Example", std::nullopt},
        {"a path alone", "  /Volumes/Example  \r\n", "/Volumes/Example"},
        {"a device alone", "/dev/disk4", std::nullopt},
        {"empty", "", std::nullopt},
        {"paragraph separator", "/dev/disk4s1\tApple_HFS\t/Volumes/A\xE2\x80\xA9noise", "/Volumes/A"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AppUpdateInstallerOperations::parseMountPoint(c.output), c.mountPoint) << c.label;
    }
}

TEST(AppUpdateToolOutput, TheFirstAuthorityLineNamesTheSigner) {
    // Leading blanks before "Authority=" are allowed. The first such line is the signing
    // certificate, and the later ones name the authorities above it, so taking the last would
    // report "Developer ID CA".
    EXPECT_EQ(CodesignNotarizationVerifier::parseAuthority(
                  "Executable=/x\n\t Authority=Developer ID Application: A (T1)\nAuthority=Developer ID CA\n"),
              "Developer ID Application: A (T1)");
    // A team identifier is no substitute for an authority line: the result is empty.
    EXPECT_EQ(CodesignNotarizationVerifier::parseAuthority("Identifier=x\r\nTeamIdentifier=T1"), std::nullopt);
}

TEST(AppUpdateSignatureChecks, ToolsDecideAndAMissingToolFailsClosed) {
    auto runner = std::make_shared<ScriptedProcessRunner>();
    const CodesignNotarizationVerifier verifier(runner);
    const fs::path bundle = "/tmp/Example.app";

    // Neither tool exists here: nothing is valid.
    const auto absent = verifier.assess(bundle);
    EXPECT_FALSE(absent.codeSignatureValid);
    EXPECT_FALSE(absent.notarized);
    EXPECT_EQ(absent.message, "Code signature check failed.");

    // The two answers are independent: a failed codesign with an accepting spctl gives valid false
    // and notarized true, but the message reports the signature first. Notarization needs both
    // exit code 0 and the word "accepted" in any letter case, so exit 0 with "rejected" fails, and
    // so does exit 3 with "accepted".
    const struct {
        int codesign;
        int spctl;
        std::string spctlText;
        bool valid;
        bool notarized;
        const char* message;
    } cases[] = {
        {1, 0, "accepted", false, true, "Code signature check failed."},
        {0, 0, "/tmp/Example.app: ACCEPTED\nsource=Notarized Developer ID", true, true,
         "Code signature valid and notarization accepted."},
        {0, 0, "/tmp/Example.app: rejected", true, false,
         "Code signature valid but Gatekeeper did not accept the bundle (notarization missing or rejected)."},
        {0, 3, "accepted", true, false,
         "Code signature valid but Gatekeeper did not accept the bundle (notarization missing or rejected)."},
    };
    for (const auto& c : cases) {
        // Each round scripts the same two commands again, and the new answer has to replace the
        // one from the round before. The authority is placed in the third field, standard error,
        // where codesign writes its details.
        runner->script("/usr/bin/codesign", {"-dv", "--verbose=4", bundle.string()},
                       {c.codesign, "", "Authority=Developer ID Application: A (T1)\n"});
        runner->script("/usr/sbin/spctl", {"-a", "-vvv", "-t", "exec", bundle.string()}, {c.spctl, "", c.spctlText});
        const auto assessment = verifier.assess(bundle);
        EXPECT_EQ(assessment.codeSignatureValid, c.valid) << c.message;
        EXPECT_EQ(assessment.notarized, c.notarized) << c.message;
        EXPECT_EQ(assessment.message, c.message);
        // Expected in every round, including the one where codesign exits with 1: the signer is
        // still reported for a bundle whose signature failed.
        EXPECT_EQ(assessment.authority, "Developer ID Application: A (T1)");
    }
    EXPECT_EQ(runner->invocations().back().timeoutSeconds, 120);
}

TEST(AppUpdateSignatureChecks, DownloadedPackagesAreCheckedByTheirExtension) {
    auto runner = std::make_shared<ScriptedProcessRunner>();
    // This is the one package with a scripted answer. The .mpkg and .dmg cases below have none, so
    // their tool call fails and they must come out as "invalid" instead of "unknown".
    runner->script("/usr/sbin/pkgutil", {"--check-signature", "/d/Example.PKG"}, {0, "", ""});
    // /d/Other.app is left out of the map on purpose, which makes the checker's answer for it
    // "unknown".
    auto checker = std::make_shared<FixedCodeSignatureChecker>(
        std::map<fs::path, CodeSignatureStatus>{{"/d/Good.app", CodeSignatureStatus::valid},
                                                {"/d/Bad.app", CodeSignatureStatus::invalid}});
    const DownloadedUpdateSignatureVerifier verifier(runner, checker);
    // The extension picks the check without regard to case, so "Example.PKG" goes to pkgutil,
    // while the path itself is passed on with its spelling unchanged. An .app goes to the checker
    // and a .zip gets "unsupported".
    const struct {
        const char* path;
        const char* status;
        const char* message;
    } cases[] = {
        {"/d/Good.app", "valid", "App bundle signature is valid."},
        {"/d/Bad.app", "invalid", "App bundle signature is invalid."},
        {"/d/Other.app", "unknown", "App bundle signature is unknown."},
        {"/d/Example.PKG", "valid", "Package signature is valid."},
        {"/d/Example.mpkg", "invalid", "Package signature check failed."},
        {"/d/Example.dmg", "invalid", "Disk image signature check failed."},
        {"/d/Example.zip", "unsupported", "Corvane cannot verify this update package type locally."},
    };
    for (const auto& c : cases) {
        const auto result = verifier.verify(c.path);
        EXPECT_EQ(result, (DownloadedUpdateSignatureResult{c.path, c.status, c.message})) << c.path;
    }
    EXPECT_EQ(UpdateSignatureVerifier().signatureStatus("/d/Good.app"), "unknown"); // no signatures on this platform
    // Writing a result to JSON and reading it back must give an equal value, here for the
    // "unsupported" status.
    const Json json = verifier.verify("/d/Example.zip");
    EXPECT_EQ(json.get<DownloadedUpdateSignatureResult>(), verifier.verify("/d/Example.zip"));
}

TEST(AppUpdateRecords, ProgressClampsAndTheRequestIsNamedByPathAndVersion) {
    EXPECT_EQ(AppUpdateInstallProgress(AppUpdateInstallPhase::downloading, -0.5, "").fractionComplete, 0);
    // NaN compares false with both bounds, so a plain clamp would let it through. It has to become
    // 0, as -0.5 does, while 7 becomes 1 and 0.25 stays as it is.
    EXPECT_EQ(AppUpdateInstallProgress(AppUpdateInstallPhase::downloading, std::nan(""), "").fractionComplete, 0);
    EXPECT_EQ(AppUpdateInstallProgress(AppUpdateInstallPhase::downloading, 7, "").fractionComplete, 1);
    EXPECT_EQ(AppUpdateInstallProgress(AppUpdateInstallPhase::downloading, 0.25, "").fractionComplete, 0.25);

    AppUpdateInstallRequest request;
    request.destinationAppURL = "/Applications/Example.app";
    request.manifest.payload.version = "2.1";
    EXPECT_EQ(request.id(), "/Applications/Example.app#2.1");
    EXPECT_EQ(request.newVersion(), "2.1");

    // The loop walks the table of outcome names, so an outcome added to that table later is
    // checked here too: it must not claim to have changed the destination.
    for (const auto outcome : kAppUpdateInstallOutcomeNames.allCases()) {
        AppUpdateInstallResult result;
        result.outcome = outcome;
        EXPECT_EQ(result.didMutateDestination(), outcome == AppUpdateInstallOutcome::installed);
    }
    // The order is part of the expectation, because vectors compare element by element: a
    // reordered list fails as surely as a missing step.
    EXPECT_EQ(allAppUpdateVerificationSteps(),
              (std::vector<AppUpdateVerificationStep>{AppUpdateVerificationStep::hash, AppUpdateVerificationStep::manifestSignature,
                                                      AppUpdateVerificationStep::codeSignature,
                                                      AppUpdateVerificationStep::notarization}));
    const Json json = AppUpdateVerificationResult{AppUpdateVerificationStep::notarization, AppUpdateVerificationStatus::skipped, "m"};
    EXPECT_EQ(json, Json::parse(R"({"step":"notarization","status":"skipped","message":"m"})"));
    // An unknown step name must throw instead of turning into some default step, which would
    // attach the status to the wrong check.
    EXPECT_THROW((void)Json::parse(R"({"step":"other","status":"passed","message":"m"})").get<AppUpdateVerificationResult>(),
                 CorvaneError);
}

// ---------------------------------------------------------------- file operations

class AppUpdateFileOperationsTest : public ::testing::Test {
protected:
    testing::TempDir temp;
    // Must stay declared after temp, since members are initialized in declaration order and this
    // one calls it. Lying directly inside temp, it also makes "../escaped" resolve to a path in
    // temp that the tests can look for.
    fs::path staging = temp.mkdir("staging");

    AppUpdateUnpackResult unpack(const std::vector<UpdateZipMember>& members, AppUpdateUnpackLimits limits = {}) const {
        return unpackBytes(testing::updateZipBytes(members), limits);
    }
    AppUpdateUnpackResult unpackBytes(const std::string& bytes, AppUpdateUnpackLimits limits = {}) const {
        // The archive is written beside the staging folder, not into it, so it never shows up
        // among the unpacked names. Each call reuses the same file name, so one test can unpack
        // many archives in turn.
        const auto archive = temp.write("package.zip", bytes);
        return AppUpdateInstallerOperations::unpackZip(archive, staging, limits);
    }
    // Every name below `folder`, relative to it, sorted.
    static std::vector<std::string> namesBelow(const fs::path& folder) {
        std::vector<std::string> names;
        // With the error code, a folder that does not exist yields an end iterator and so an empty
        // list, not an exception.
        std::error_code ignored;
        for (auto it = fs::recursive_directory_iterator(folder, ignored); it != fs::recursive_directory_iterator(); ++it) {
            // fs::relative resolves symbolic links, so a link would be listed under the path of
            // its target. The expected lists in these tests contain plain files and folders.
            names.push_back(fs::relative(it->path(), folder).string());
        }
        // Directory order is unspecified, so the names must be sorted before they can be compared
        // with a fixed list.
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(AppUpdateFileOperationsTest, UnpackingRefusesEscapesSpecialBitsAndExcess) {
    using Type = UpdateZipMember::Type;
    // A link pointing outside, here to /etc, may be unpacked as a link. What the table below
    // refuses is an entry that would be written through one.
    ASSERT_TRUE(unpack({{"A.app", "", Type::folder, 0755},
                        {"A.app/tool", "#!", Type::file, 04755},
                        {"A.app/link", "/etc", Type::link}}));
    struct stat info {};
    ASSERT_EQ(::stat((staging / "A.app/tool").c_str(), &info), 0);
    // The mask 07777 keeps the set-id and sticky bits in the comparison. The archive asks for
    // 04755, and 0755 must remain.
    EXPECT_EQ(info.st_mode & 07777, 0755u); // no set-id bit
    EXPECT_TRUE(fs::is_symlink(staging / "A.app/link"));

    // The byte case has two entries of 600 bytes against a limit of 1000. Each fits alone, so it
    // is refused only if the sizes are added up: 1200.
    const struct {
        const char* label;
        std::vector<UpdateZipMember> members;
        AppUpdateUnpackLimits limits;
    } refused[] = {
        {"dot-dot", {{"../escaped", "x"}}, {}},
        {"inner dot-dot", {{"A.app/../../escaped", "x"}}, {}},
        {"absolute", {{(temp.path() / "escaped").string(), "x"}}, {}},
        {"through a link", {{"L", "/tmp", Type::link}, {"L/escaped", "x"}}, {}},
        {"too many entries", {{"a", "1"}, {"b", "2"}, {"c", "3"}}, {2, 0}},
        {"too many bytes", {{"a", std::string(600, 'x')}, {"b", std::string(600, 'y')}}, {100, 1000}},
    };
    for (const auto& c : refused) {
        // Every case starts from an empty staging folder, so a refusal cannot come from a clash
        // with something an earlier case left there.
        AppUpdateInstallerOperations::cleanup(staging);
        fs::create_directory(staging);
        EXPECT_FALSE(unpack(c.members, c.limits)) << c.label;
        // Both dot-dot names and the absolute one would end up here: staging/A.app/../../escaped,
        // for example, is temp/escaped.
        EXPECT_FALSE(fs::exists(temp.path() / "escaped")) << c.label;
        // The entry "L/escaped" would arrive here if the link L to /tmp were followed.
        EXPECT_FALSE(fs::exists("/tmp/escaped")) << c.label;
    }
}

// A refusal leaves the destination as it was, whatever was unpacked before it, and says why; the
// archive is read through its central directory, so one whose local headers tell another story,
// or that is cut short, is refused before anything is written.
TEST_F(AppUpdateFileOperationsTest, UnsoundOrRefusedArchivesLeaveTheDestinationAsItWasAndSayWhy) {
    using Type = UpdateZipMember::Type;
    const auto stored = testing::utf8FlaggedStoredZip({{"ok.txt", "kept?"}, {"b.txt", "second"}});
    // Overwrites as many bytes as it is given without changing the length, so every other offset
    // in the archive stays valid and just the patched field disagrees.
    const auto patched = [&](std::size_t at, const std::string& bytes) {
        auto copy = stored;
        copy.replace(at, bytes.size(), bytes);
        return copy;
    };
    // That is offset 41. Adding another 30 reaches the second entry's name at 71, where one case
    // turns "b.txt" into "c.txt" while the central directory keeps the old name.
    const std::size_t secondLocal = 30 + 6 + 5; // after the first local header, its name and data
    // The length 4 is given explicitly, and the signature marks the first record of the central
    // directory.
    const auto firstDirectory = stored.find(std::string("PK\x01\x02", 4));
    // The first entry's sizes grown in both listings so that its data covers the second header.
    std::string overlapping = stored;
    // Compressed and uncompressed size sit at 18 and 22 in a local header and at 20 and 24 in a
    // directory record. All four must agree, since stored data has equal sizes, or a mismatch
    // would be reported before the overlap.
    for (const std::size_t at : {std::size_t{18}, std::size_t{22}, firstDirectory + 20, firstDirectory + 24}) {
        // The new size is 46: the 5 bytes of "kept?", the second header of 30, its name of 5 and
        // its data of 6. The data starts at 36 and so now ends at 82, exactly where the second
        // entry ends. As 46 is below 256, changing the lowest byte of each little-endian field is
        // enough.
        overlapping.replace(at, 1, 1, static_cast<char>(5 + 30 + 5 + 6));
    }
    const auto full = testing::updateZipBytes(testing::updateBundleMembers("Example.app", "com.example.app", "v2"));

    // An empty reason marks the case that must succeed. The patch at 14 changes the checksum in
    // the local header, so the two listings disagree, while the one at 36 changes the first data
    // byte, so both listings agree but the data does not.
    const struct {
        const char* label;
        std::string bytes;
        AppUpdateUnpackLimits limits;
        std::string reason;
    } cases[] = {
        {"a sound archive", stored, {}, ""},
        {"names disagree", patched(secondLocal + 30, "c.txt"), {},
         "The entry \"b.txt\" of the central directory is named \"c.txt\" in its local header."},
        {"cut short", full.substr(0, 200), {},
         "The archive's central directory is missing or cut short: the file is truncated or not a zip archive."},
        {"last byte missing", full.substr(0, full.size() - 1), {},
         "The archive's central directory is missing or cut short: the file is truncated or not a zip archive."},
        {"checksums disagree", patched(14, "\x01"), {}, "The archive cannot be read whole: Inconsistent CRC32 values."},
        {"data does not match its checksum", patched(30 + 6, "X"), {}, "The entry \"ok.txt\" cannot be read whole: ZIP bad CRC: "},
        {"entries overlap", overlapping, {}, "The entry \"ok.txt\" overlaps the next entry of the archive."},
        {"escape after a written entry", testing::updateZipBytes({{"ok.txt", "x"}, {"../escaped", "y"}}), {},
         "The entry \"../escaped\" would be written outside the destination folder."},
        {"byte budget reached part-way", testing::updateZipBytes({{"ok.txt", std::string(900, 'a')}, {"big", std::string(900, 'b')}}),
         {100, 1000}, "The archive would write more than 1000 bytes."},
        {"too many entries", testing::updateZipBytes({{"a", "1"}, {"b", "2"}, {"c", "3"}}), {2, 0},
         "The archive holds more than 2 entries."},
        {"a link in the way", testing::updateZipBytes({{"L", "/tmp", Type::link}, {"L/escaped", "x"}}), {},
         "The entry \"L/escaped\" lies below a symbolic link or a file of the archive."},
        {"clash with what is there", testing::updateZipBytes({{"new.txt", "n"}, {"kept.txt", "other"}}), {},
         "\"kept.txt\" already exists in " + staging.string() + "."},
        {"not a zip", std::string(400, 'z'), {},
         "The archive's central directory is missing or cut short: the file is truncated or not a zip archive."},
    };
    for (const auto& c : cases) {
        AppUpdateInstallerOperations::cleanup(staging);
        // Cleanup has removed the folder, so this call must also create it again. The file
        // kept.txt stands for the user's own content, and is what one of the archives clashes
        // with.
        testing::writeFixtureFile(staging / "kept.txt", "mine");
        const auto result = unpackBytes(c.bytes, c.limits);
        if (c.reason.empty()) {
            EXPECT_TRUE(result) << c.label << ": " << result.refusal;
            // Unpacking adds to what is already in the folder: kept.txt has to be there beside the
            // two new files.
            EXPECT_EQ(namesBelow(staging), (std::vector<std::string>{"b.txt", "kept.txt", "ok.txt"})) << c.label;
            EXPECT_EQ(testing::updateReadFile(staging / "ok.txt"), "kept?") << c.label;
            continue;
        }
        EXPECT_FALSE(result) << c.label;
        // Just the beginning is compared, because details may follow the expected reason, such as
        // the two values after "ZIP bad CRC: ".
        EXPECT_EQ(result.refusal.substr(0, c.reason.size()), c.reason) << c.label;
        // Entries handled before the refusal must be gone too. In the escape case ok.txt is sound
        // and comes first, yet it may not be left behind.
        EXPECT_EQ(namesBelow(staging), std::vector<std::string>{"kept.txt"}) << c.label;
        EXPECT_EQ(testing::updateReadFile(staging / "kept.txt"), "mine") << c.label;
        // Looks at the whole temporary folder, so a working folder left beside staging is noticed
        // as well.
        EXPECT_EQ(namesBelow(temp.path()), (std::vector<std::string>{"package.zip", "staging", "staging/kept.txt"})) << c.label;
        EXPECT_FALSE(fs::exists("/tmp/escaped")) << c.label;
    }

    // A missing destination is made only for an archive that unpacked.
    AppUpdateInstallerOperations::cleanup(staging);
    EXPECT_FALSE(unpackBytes(full.substr(0, 200)));
    EXPECT_FALSE(fs::exists(staging));
    EXPECT_TRUE(unpackBytes(full));
    EXPECT_TRUE(fs::is_regular_file(staging / "Example.app/Contents/MacOS/Example"));
}

// Tests run in the "C" locale, where libarchive cannot convert a name outside ASCII to the
// process's character set: the installer reads names as UTF-8 all the same.
TEST_F(AppUpdateFileOperationsTest, MemberNamesOutsideAsciiUnpackInTheCLocale) {
    // Guards the premise: in a UTF-8 locale the conversion would succeed anyway and the test would
    // prove nothing.
    ASSERT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C");
    const auto archive = temp.write("names.zip", testing::utf8FlaggedStoredZip({{"Caf\xC3\xA9.app/R\xC3\xA9sum\xC3\xA9.txt", "x"},
                                                                                {"Caf\xC3\xA9.app/\xE6\x97\xA5.txt", "y"}}));
    ASSERT_TRUE(AppUpdateInstallerOperations::unpackZip(archive, staging, {}));
    // The file is looked up by the exact UTF-8 bytes, so a name that was replaced, escaped or
    // normalized on the way would not be found.
    EXPECT_TRUE(fs::is_regular_file(staging / "Caf\xC3\xA9.app/R\xC3\xA9sum\xC3\xA9.txt"));
    EXPECT_TRUE(fs::is_regular_file(staging / "Caf\xC3\xA9.app/\xE6\x97\xA5.txt"));
}

TEST_F(AppUpdateFileOperationsTest, FindsTheOneBundleAtTheTopOrOneLevelBelowWithoutFollowingLinks) {
    const auto plist = [](const char* id) {
        return std::string("<plist version=\"1.0\"><dict><key>CFBundleIdentifier</key><string>") + id + "</string></dict></plist>";
    };
    // The expected bundle lies one level down and has an upper-case extension, so both the depth
    // and the case-blind match are needed to find it.
    testing::writeFixtureFile(staging / "Folder/Example.APP/Contents/Info.plist", plist("com.example.app"));
    // Two levels down is too deep. It carries the same identifier, so a deeper search would find
    // two matches and the result would no longer be unique.
    testing::writeFixtureFile(staging / "Deeper/More/Other.app/Contents/Info.plist", plist("com.example.app"));
    // A regular file with the right extension is not a bundle.
    testing::writeFixtureFile(staging / "File.app", "not a folder");
    const auto outside = temp.mkdir("outside/Outside.app");
    // One link leads to a bundle itself and the next to a folder holding one. Following either
    // could bring in a second bundle from outside staging.
    fs::create_directory_symlink(outside, staging / "Linked.app");
    fs::create_directory_symlink(temp.path() / "outside", staging / "LinkedFolder");

    EXPECT_EQ(AppUpdateInstallerOperations::findAppBundle(staging, std::nullopt), staging / "Folder/Example.APP");
    EXPECT_EQ(AppUpdateInstallerOperations::findAppBundle(staging, "com.example.app"), staging / "Folder/Example.APP");
    // Being the sole bundle is not enough once an identifier is asked for: it has to match.
    EXPECT_EQ(AppUpdateInstallerOperations::findAppBundle(staging, "com.other.app"), std::nullopt);
    // With two bundles present, a search without an identifier must give nothing instead of
    // picking one, while an identifier still settles it.
    testing::writeFixtureFile(staging / "Second.app/Contents/Info.plist", plist("com.second.app"));
    EXPECT_EQ(AppUpdateInstallerOperations::findAppBundle(staging, std::nullopt), std::nullopt);
    EXPECT_EQ(AppUpdateInstallerOperations::findAppBundle(staging, "com.second.app"), staging / "Second.app");
}

TEST_F(AppUpdateFileOperationsTest, InstallingSwapsInAWholeCopyAndAFailedCopyChangesNothing) {
    const auto source = temp.mkdir("new/Example.app");
    testing::writeFixtureFile(source / "Contents/MacOS/Example", "new");
    fs::create_symlink("MacOS/Example", source / "Contents/Current");
    const auto destination = temp.path() / "Applications/Example.app";
    testing::writeFixtureFile(destination / "Contents/MacOS/Example", "old");
    // Exists in the old bundle alone. If the new one were copied over the old instead of replacing
    // it, this file would survive.
    testing::writeFixtureFile(destination / "Contents/Resources/only-in-old", "old");

    ASSERT_TRUE(AppUpdateInstallerOperations::copyBundle(source, destination));
    EXPECT_EQ(testing::updateReadFile(destination / "Contents/MacOS/Example"), "new");
    EXPECT_FALSE(fs::exists(destination / "Contents/Resources/only-in-old"));
    EXPECT_TRUE(fs::is_symlink(destination / "Contents/Current"));
    // One entry in the parent folder means that no temporary copy or set-aside old bundle was left
    // beside the installed one. The same count is repeated after the failed copy.
    EXPECT_EQ(std::distance(fs::directory_iterator(destination.parent_path()), fs::directory_iterator()), 1);

    // A source that cannot be copied whole (a named pipe inside) leaves the destination as it was.
    ASSERT_EQ(::mkfifo((source / "Contents/pipe").c_str(), 0600), 0);
    // The new text lets a partial copy be recognized: if anything had reached the destination, it
    // would read "newer" instead of "new".
    testing::writeFixtureFile(source / "Contents/MacOS/Example", "newer");
    EXPECT_FALSE(AppUpdateInstallerOperations::copyBundle(source, destination));
    EXPECT_EQ(testing::updateReadFile(destination / "Contents/MacOS/Example"), "new");
    EXPECT_EQ(std::distance(fs::directory_iterator(destination.parent_path()), fs::directory_iterator()), 1);

    // A link as the source is never copied; nothing installed yet is installed with no-replace.
    fs::create_directory_symlink(destination, temp.path() / "new/Linked.app");
    EXPECT_FALSE(AppUpdateInstallerOperations::copyBundle(temp.path() / "new/Linked.app", temp.path() / "Other/Linked.app"));
    fs::remove(source / "Contents/pipe");
    // The parent folder "Fresh" does not exist yet, so installing has to create it. The copy works
    // now because the pipe was removed first.
    EXPECT_TRUE(AppUpdateInstallerOperations::copyBundle(source, temp.path() / "Fresh/Example.app"));
    EXPECT_EQ(testing::updateReadFile(temp.path() / "Fresh/Example.app/Contents/MacOS/Example"), "newer");
    // Restoring needs a backup to restore.
    EXPECT_FALSE(AppUpdateInstallerOperations::restoreBackup(temp.path() / "missing.app", destination));
}

// ---------------------------------------------------------------- update executor

ScanCandidate updateCandidate(const std::string& name, Metadata metadata, std::optional<std::string> path = std::nullopt) {
    ScanCandidate candidate;
    candidate.module = CorvaneModule::apps;
    candidate.kind = CandidateKind::appBundle;
    candidate.displayName = name;
    candidate.path = std::move(path);
    // The executor considers candidates with this behavior alone. One marked moveToTrash counts as
    // no update at all, as the "no updates" case shows.
    candidate.behavior = RemovalBehavior::update;
    candidate.metadata = std::move(metadata);
    return candidate;
}

ScanCandidate caskCandidate(const std::string& name, const std::string& token) {
    // No path is given, so the token must come from the metadata. Without a caskToken entry it is
    // taken from the app's file name instead.
    return updateCandidate(name, {{"updateSource", "homebrew-cask"}, {"caskToken", token}});
}

ScanCandidate storeCandidate(const std::string& name, const std::string& link = "macappstore://showUpdatesPage") {
    return updateCandidate(name, {{"requiresExternalHandoff", "true"}, {"handoffURL", link}});
}

class AppUpdateExecutorTest : public ::testing::Test {
protected:
    std::shared_ptr<ScriptedProcessRunner> runner = std::make_shared<ScriptedProcessRunner>();

    AppUpdateExecutor executor() {
        // Each call builds a new executor, but all share the runner, so recorded calls add up
        // within a test. With the predicate answering false to everything, Homebrew is expected at
        // /usr/local/bin/brew.
        return AppUpdateExecutor(runner, [](const std::string&) { return false; });
    }
    // The links handed to the opener, in order.
    std::vector<std::string> opened() const {
        std::vector<std::string> links;
        for (const auto& call : runner->invocations()) {
            // Every argument is collected, so an extra option passed to the opener would show up
            // as an unexpected link.
            if (call.executablePath == "/usr/bin/xdg-open") links.insert(links.end(), call.arguments.begin(), call.arguments.end());
        }
        return links;
    }
};

TEST_F(AppUpdateExecutorTest, ADryRunPrintsTheCommandsItWouldRun) {
    // The last two arguments are dryRun and confirmed: a dry run completes without confirmation.
    // Both casks share one brew command, and the link follows after "&&" because it depends on
    // that command succeeding.
    const auto result = executor().update({caskCandidate("A", "a"), caskCandidate("B", "b"), storeCandidate("Store App")},
                                          true, false);
    EXPECT_EQ(result.status, ActionExecutionStatus::completed);
    EXPECT_EQ(result.message, "Dry run: /usr/local/bin/brew upgrade --cask a b && /usr/bin/xdg-open macappstore://showUpdatesPage");
    EXPECT_TRUE(runner->invocations().empty());
    EXPECT_EQ(result.candidates.size(), 3u);
}

TEST_F(AppUpdateExecutorTest, RefusalsStopTheWholeRun) {
    auto leftover = updateCandidate("Leftover", {});
    leftover.behavior = RemovalBehavior::moveToTrash;
    // One bad candidate is enough to skip everything, even with acceptable ones beside it: "Fine"
    // and "Good" go unnamed in the messages but are not updated either. A dry run is refused in
    // the same way. The token "-rf" would be read by brew as options, and 129 characters are too
    // long. The scheme "MacAppStore" passes, so its case is ignored.
    const struct {
        const char* label;
        std::vector<ScanCandidate> candidates;
        bool dryRun;
        bool confirmed;
        std::string message;
    } cases[] = {
        {"no updates", {leftover}, false, true, "No app update candidates were selected."},
        {"unconfirmed", {caskCandidate("A", "a")}, false, false, "App updates require user confirmation."},
        {"unsafe",
         {caskCandidate("A", "a"), updateCandidate("Risky", {{"riskCategory", "high"}}),
          updateCandidate("Unsigned", {{"signatureStatus", "unsigned"}}), updateCandidate("Fine", {{"riskCategory", "low"}})},
         true, false,
         "Skipped unsafe app update(s): Risky, Unsigned. Review trust and signature warnings before installation."},
        {"tokens",
         {updateCandidate("My App", {{"updateSource", "homebrew-cask"}}, "/Applications/My App.app"),
          caskCandidate("Long", std::string(129, 'a')), caskCandidate("Dots", "a..b"), caskCandidate("Dash", "-rf"),
          caskCandidate("Good", "good-app_1.2")},
         true, true, "Skipped app update(s) with unsupported Homebrew cask token(s): My App, Long, Dots, Dash."},
        {"links", {storeCandidate("Web", "https://example.com"), storeCandidate("Store", "MacAppStore://x"),
                   updateCandidate("No link", {{"requiresExternalHandoff", "true"}})},
         true, true, "Skipped app update handoff(s) with unsupported URL(s): Web, No link."},
        {"no updater", {updateCandidate("Sparkle", {{"updateSource", "sparkle"}})}, false, true,
         "Selected updates do not have a supported updater."},
    };
    for (const auto& c : cases) {
        const auto result = executor().update(c.candidates, c.dryRun, c.confirmed);
        EXPECT_EQ(result.status, ActionExecutionStatus::skipped) << c.label;
        EXPECT_EQ(result.message, c.message) << c.label;
    }
    // Checked after the loop, so it covers all cases at once: no refusal may come after a command
    // has already started.
    EXPECT_TRUE(runner->invocations().empty());
    // With no token in the metadata, the file name loses its extension and is put in lower case.
    // Spaces are not made acceptable, which is why "My App.app" is refused above.
    EXPECT_EQ(AppUpdateExecutor::caskToken(updateCandidate("X", {}, "/Applications/Visual-Studio.app")), "visual-studio");
}

TEST_F(AppUpdateExecutorTest, HomebrewRunsFirstAndAFailureOpensNoLink) {
    runner->script("/usr/local/bin/brew", {"upgrade", "--cask", "a"}, {0, "upgraded a\n", ""});
    runner->script("/usr/bin/xdg-open", {"macappstore://showUpdatesPage"}, {0, "", ""});
    // The store link is listed first on purpose, yet brew must run before it. The Sparkle
    // candidate has no updater and is passed over, since the others give the run something to do.
    const auto done = executor().update({storeCandidate("Store"), caskCandidate("A", "a"), updateCandidate("Sparkle", {})},
                                        false, true);
    EXPECT_EQ(done.status, ActionExecutionStatus::completed);
    EXPECT_EQ(done.message, "App update command completed.");
    EXPECT_EQ(done.standardOutput, "upgraded a\n");
    EXPECT_EQ(opened(), std::vector<std::string>{"macappstore://showUpdatesPage"});
    ASSERT_EQ(runner->invocations().size(), 2u);
    EXPECT_EQ(runner->invocations()[0].timeoutSeconds, 600);
    EXPECT_EQ(runner->invocations()[1].timeoutSeconds, 60); // the opener is waited for

    // The log already holds the two calls of the successful run, so the failed one is measured
    // against this count: exactly one more, the brew call.
    const auto before = runner->invocations().size();
    runner->script("/usr/local/bin/brew", {"upgrade", "--cask", "a"}, {1, "", "Error: no such cask\n"});
    const auto failed = executor().update({caskCandidate("A", "a"), storeCandidate("Store")}, false, true);
    EXPECT_EQ(failed.status, ActionExecutionStatus::failed);
    EXPECT_EQ(failed.message, "App update command failed with exit code 1.");
    EXPECT_EQ(failed.standardError, "Error: no such cask\n");
    EXPECT_EQ(runner->invocations().size(), before + 1); // no link opened

    // An opener that fails, times out or cannot be started is a failure, never a success.
    const struct {
        ProcessOutput output;
        const char* message;
    } openerCases[] = {
        {{4, "", "xdg-open: no method available for opening 'macappstore://showUpdatesPage'\n"},
         "App update command failed with exit code 4."},
        {{-2, "", "Process timed out after 60.0 second(s): /usr/bin/xdg-open macappstore://showUpdatesPage"},
         "App update command failed with exit code -2."},
        {{-1, "", "No such file or directory"}, "App update command failed with exit code -1."},
    };
    for (const auto& c : openerCases) {
        // Scripted again for each case. The negative codes stand for a process that never gave an
        // exit code of its own: -2 when it timed out, -1 when it could not be started.
        runner->script("/usr/bin/xdg-open", {"macappstore://showUpdatesPage"}, c.output);
        const auto result = executor().update(storeCandidate("Store"), false, true);
        EXPECT_EQ(result.status, ActionExecutionStatus::failed) << c.message;
        EXPECT_EQ(result.message, c.message);
        // The opener's own error text must be passed on, since the message carries nothing but the
        // exit code.
        EXPECT_EQ(result.standardError, c.output.standardError);
        const Json json = result;
        EXPECT_EQ(json.get<AppUpdateExecutionResult>(), result);
    }
}

TEST(SoftwareUpdateHandoff, ThePlanIsFixed) {
    const auto plan = SoftwareUpdateHandoffPlanner().plan();
    EXPECT_EQ(plan.handoffURL, "x-apple.systempreferences:com.apple.Software-Update-Settings.extension");
    // The command must open the very address the plan reports, so the expectation is built from
    // plan.handoffURL instead of repeating the text.
    EXPECT_EQ(plan.command, (std::vector<std::string>{"/usr/bin/xdg-open", plan.handoffURL}));
    EXPECT_EQ(plan.message, "macOS updates are installed through System Settings / Software Update.");
    const Json json = plan;
    EXPECT_EQ(json.get<SoftwareUpdateHandoffPlan>(), plan);
}

} // namespace
} // namespace corvane
