/*
 * Runs AppScanner over temporary folder trees and checks which application bundles it finds and
 * what it records about each one. Tests write small bundles with chosen Info.plist entries and
 * marker files, then call appInventory with the tree's context; its flag selects the quick pass or
 * the deep one, which also consults a signature checker and may ask the signing tool for a
 * publisher. Scripted process runners stand in for that tool where a test needs the deep pass.
 * Other tests call the static helpers directly, such as installSource, architecture and iconPath,
 * with paths or property lists of their own.
 */
#include <algorithm>
#include <filesystem>
#include <memory>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "AppsTestFixtures.hpp"
#include "CorvaneCore/Apps/AppScanner.hpp"
#include "CorvaneCore/Foundation/ScriptedProcessRunner.hpp"
#include "CorvaneCore/Platform/CodeSignatureChecking.hpp"
#include "CorvaneCore/Platform/PropertyListReader.hpp"

namespace corvane {
namespace {

using testing::plistString;
using testing::writeAppBundle;
using testing::writeFixtureFile;

// Returns the first record of that name, as a pointer into the given vector, or null when there is
// none. The vector has to stay alive and unchanged while the pointer is used.
const AppRecord* inventoryRecordNamed(const std::vector<AppRecord>& records, const std::string& name) {
    const auto found = std::find_if(records.begin(), records.end(), [&](const AppRecord& r) { return r.name == name; });
    return found == records.end() ? nullptr : &*found;
}

std::vector<std::string> inventoryNames(const std::vector<AppRecord>& records) {
    std::vector<std::string> names;
    for (const auto& record : records) names.push_back(record.name);
    return names;
}

// GoogleTest builds a new fixture for each test, so bundles written by one are not seen by
// another. Paths under tree.root and tree.home play the part of the system root and the user's
// home folder.
class AppInventoryTest : public ::testing::Test {
protected:
    testing::AppsFixtureTree tree;
};

TEST_F(AppInventoryTest, FindsBundlesWhereTheRootsPutThemAndNowhereElse) {
    // Utilities is one folder below Applications, and a bundle there is still found.
    const auto apps = tree.root / "Applications";
    writeAppBundle(apps / "Utilities/X.app", {{"CFBundleName", plistString("X")}});
    // A cask keeps its bundle under a name folder and a version folder, so this search has to
    // reach deeper than the one in Applications.
    writeAppBundle(tree.root / "opt/homebrew/Caskroom/example-app/2.0/Example.app", {{"CFBundleName", plistString("Example")}});
    // Three levels below a Caskroom folder the search still lists one more folder level.
    writeAppBundle(tree.root / "opt/homebrew/Caskroom/other/1.0/extra/Extra.app", {});
    // Extra.app lies directly in the folder named extra and is the last depth listed; one folder
    // further down is out of reach.
    writeAppBundle(tree.root / "opt/homebrew/Caskroom/other/1.0/extra/deeper/TooDeep.app", {});
    writeAppBundle(apps / "Outer.app", {{"CFBundleName", plistString("Outer")}});
    // A helper inside a bundle is part of that bundle. The search does not descend into Outer.app,
    // so Inner gets no record of its own.
    writeAppBundle(apps / "Outer.app/Contents/Helpers/Inner.app", {{"CFBundleName", plistString("Inner")}});
    // Two folders below Applications is too deep, in contrast to X.app in Utilities.
    writeAppBundle(apps / "a/b/Buried.app", {});
    writeAppBundle(tree.home / "Applications/Mine.app", {});
    writeAppBundle(tree.root / "Volumes/Disk/Tool.app", {});
    // The .app ending is not enough: a regular file with it is skipped, and so is the link below,
    // which would otherwise list Outer a second time.
    writeFixtureFile(apps / "NotAFolder.app", "text");
    std::filesystem::create_directory_symlink(apps / "Outer.app", apps / "Linked.app");

    const auto records = AppScanner().appInventory(tree.context(), false);

    EXPECT_EQ(inventoryNames(records), (std::vector<std::string>{"Example", "Extra", "Mine", "Outer", "Tool", "X"}));
    const auto* cask = inventoryRecordNamed(records, "Example");
    ASSERT_NE(cask, nullptr);
    EXPECT_EQ(cask->installSource, "Homebrew Cask");
    EXPECT_EQ(cask->path, (tree.root / "opt/homebrew/Caskroom/example-app/2.0/Example.app").string());
    const auto* mounted = inventoryRecordNamed(records, "Tool");
    ASSERT_NE(mounted, nullptr);
    EXPECT_EQ(mounted->installSource, "Mounted Volume");
    EXPECT_EQ(mounted->metadata.at("mountedVolumeApp"), "true");
    EXPECT_EQ(inventoryRecordNamed(records, "X")->installSource, "Direct");
    // For an application that is not on a mounted volume the key is absent, not present with the
    // value "false".
    EXPECT_FALSE(inventoryRecordNamed(records, "X")->metadata.contains("mountedVolumeApp"));
}

TEST_F(AppInventoryTest, ABundleReachedTwiceUnderOnePathIsListedOnce) {
    writeAppBundle(tree.root / "Applications/Once.app", {});
    AppScanner scanner;
    // The same folder is given three times, once spelled with a trailing "./". The paths must be
    // brought to one form before they are compared, or Once would appear more than once.
    scanner.applicationRoots = {{tree.root / "Applications", tree.root / "Applications/./", tree.root / "Applications"}};
    EXPECT_EQ(inventoryNames(scanner.appInventory(tree.context(), false)), std::vector<std::string>{"Once"});
}

TEST_F(AppInventoryTest, ABundleSeenAgainThroughAMountedVolumeIsThatVolumesCopy) {
    writeAppBundle(tree.root / "Applications/Twice.app", {{"CFBundleName", plistString("Twice")}});
    std::filesystem::create_directories(tree.root / "Volumes");
    // The link leads back to the tree's own root, so Twice.app is reachable by a second path.
    // Unlike a linked bundle in Applications, a linked volume is followed.
    std::filesystem::create_directory_symlink(tree.root, tree.root / "Volumes/Macintosh HD");
    const auto records = AppScanner().appInventory(tree.context(), false);
    // The two paths differ as text, so both records stay, and each takes its install source from
    // the path it was found under. The names are equal, so the order found decides: Applications
    // before Volumes.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].installSource, "Direct");
    EXPECT_EQ(records[1].path, (tree.root / "Volumes/Macintosh HD/Applications/Twice.app").string());
    EXPECT_EQ(records[1].installSource, "Mounted Volume");
    EXPECT_EQ(records[1].metadata.at("mountedVolumeApp"), "true");
}

TEST_F(AppInventoryTest, RecordsSortByNameIgnoringCaseAndKeepTheFoundOrderOnTies) {
    // A plain byte comparison would put Banana and Zebra before apple, because capitals have lower
    // codes.
    for (const auto* name : {"zoom", "Zebra", "apple", "Banana"}) {
        writeAppBundle(tree.root / "Applications" / (std::string(name) + ".app"), {});
    }
    EXPECT_EQ(inventoryNames(AppScanner().appInventory(tree.context(), false)),
              (std::vector<std::string>{"apple", "Banana", "Zebra", "zoom"}));
}

TEST_F(AppInventoryTest, ABundleWithoutInfoPlistIsNamedAfterItsFile) {
    writeAppBundle(tree.root / "Applications/Bare.app", {});
    // The bundle folder stays, and that is enough for a record. The name then comes from the file
    // name without its .app ending.
    std::filesystem::remove(tree.root / "Applications/Bare.app/Contents/Info.plist");
    const auto records = AppScanner().appInventory(tree.context(), false);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].name, "Bare");
    EXPECT_EQ(records[0].version, std::nullopt);
    EXPECT_EQ(records[0].bundleIdentifier, std::nullopt);
    // Missing facts show in two ways: version and identifier are empty optionals, while the
    // permission summary and count are still filled in with "none declared" and "0".
    EXPECT_EQ(records[0].permissionsSummary, "none declared");
    EXPECT_EQ(records[0].metadata, (std::map<std::string, std::string>{{"permissionCount", "0"}}));
    // With neither a code resources file nor a store receipt in the bundle, the quick pass reports
    // "invalid".
    EXPECT_EQ(records[0].signatureStatus, "invalid");
    EXPECT_EQ(records[0].architecture, "unknown");
    EXPECT_EQ(records[0].sizeBytes, 0);
}

TEST_F(AppInventoryTest, InfoPlistFactsBecomeTheRecordInBothPlistForms) {
    // Several entries compete on purpose. The display name wins over CFBundleName, and the integer
    // short version is passed over for CFBundleVersion. The store identifier is also an integer,
    // yet it is accepted and turned into text.
    const testing::PlistEntries entries{
        {"CFBundleDisplayName", plistString("Notes Pro")},
        {"CFBundleName", plistString("Notes")},
        {"CFBundleIdentifier", plistString("com.example.notes")},
        {"CFBundleShortVersionString", "<integer>3</integer>"},
        {"CFBundleVersion", plistString("301")},
        {"NSLocationWhenInUseUsageDescription", plistString("Maps")},
        {"NSLocationAlwaysAndWhenInUseUsageDescription", plistString("Maps")},
        {"NSCameraUsageDescription", "<true/>"},
        {"SUFeedURLForSparkle", plistString("https://example.com/appcast.xml")},
        {"VendorUpdateURL", plistString("https://example.com/update")},
        {"CorvaneUpdateCatalogID", plistString("notes")},
        {"SoftwareVersionExternalIdentifier", "<integer>842113</integer>"},
    };
    // Both rounds write to the same bundle path, so the second replaces the first and the
    // inventory still holds one record. The expectations are shared, which means the XML and
    // binary forms have to read alike.
    for (const bool binary : {false, true}) {
        SCOPED_TRACE(binary ? "binary" : "XML");
        const auto bundle = writeAppBundle(tree.root / "Applications/Notes.app", entries, binary);
        const auto records = AppScanner().appInventory(tree.context(), false);
        ASSERT_EQ(records.size(), 1u);
        const auto& record = records[0];
        EXPECT_EQ(record.name, "Notes Pro");
        EXPECT_EQ(record.bundleIdentifier, "com.example.notes");
        // A version that is not text does not count.
        EXPECT_EQ(record.version, "301");
        // Three usage keys give two permissions, since both location keys stand for Location. The
        // camera key counts although its value is a boolean and not a text.
        EXPECT_EQ(record.permissionsSummary, "Camera, Location");
        EXPECT_EQ(record.metadata, (std::map<std::string, std::string>{
                                       {"permissionCount", "2"},
                                       {"sparkleFeedURL", "https://example.com/appcast.xml"},
                                       {"vendorUpdateURL", "https://example.com/update"},
                                       {"corvaneUpdateCatalogID", "notes"},
                                       {"appStoreIdentifier", "842113"},
                                   }));
    }
}

TEST_F(AppInventoryTest, BothLocationKeysGiveOnePermission) {
    // The property list is built in memory, and the bundle path passed to appMetadata below is not
    // created, so this checks the mapping without a scan.
    const PropertyListValue info{PropertyListDictionary{
        {"NSLocationWhenInUseUsageDescription", PropertyListValue{std::string("a")}},
        {"NSLocationAlwaysAndWhenInUseUsageDescription", PropertyListValue{std::string("b")}},
    }};
    // The number counts distinct permissions, not keys: two keys give one Location and the count
    // 1, which the metadata repeats as text.
    EXPECT_EQ(AppScanner::permissionSummary(info), (std::pair<std::string, int>{"Location", 1}));
    EXPECT_EQ(AppScanner::appMetadata(tree.root / "Applications/A.app", info, tree.context()).at("permissionCount"), "1");
}

TEST_F(AppInventoryTest, MarkerFilesDecideTheQuickSignatureAndTheAppStoreSource) {
    const auto apps = tree.root / "Applications";
    // Either marker raises the quick status from "invalid" to "unknown": something is there, but
    // this pass has not verified it. The receipt also decides the install source.
    writeFixtureFile(writeAppBundle(apps / "Signed.app", {}) / "Contents/_CodeSignature/CodeResources", "x");
    writeFixtureFile(writeAppBundle(apps / "Store.app", {}) / "Contents/_MASReceipt/receipt", "x");
    writeAppBundle(apps / "Plain.app", {});
    // A marker reached through a link is not the bundle's own.
    const auto linked = writeAppBundle(apps / "Linked.app", {});
    writeFixtureFile(tree.temp / "elsewhere/receipt", "x");
    // The link is the folder _MASReceipt, while the receipt behind it is a regular file. Looking
    // at the last path component alone would accept it, so the folders on the way have to be
    // checked too.
    std::filesystem::create_directory_symlink(tree.temp / "elsewhere", linked / "Contents/_MASReceipt");

    const auto records = AppScanner().appInventory(tree.context(), false);
    const auto status = [&](const char* name) { return inventoryRecordNamed(records, name)->signatureStatus; };
    const auto source = [&](const char* name) { return inventoryRecordNamed(records, name)->installSource; };
    EXPECT_EQ(status("Signed"), "unknown");
    EXPECT_EQ(status("Store"), "unknown");
    EXPECT_EQ(status("Plain"), "invalid");
    EXPECT_EQ(status("Linked"), "invalid");
    EXPECT_EQ(source("Store"), "Mac App Store");
    EXPECT_EQ(source("Signed"), "Direct");
    EXPECT_EQ(source("Linked"), "Direct");
}

TEST(AppInstallSourceTest, ThePathDecidesFirst) {
    // The source is read from the path text, and the test creates none of these folders.
    // "/x/System/Applications" shows that the System match need not start at the root, and a
    // Homebrew folder without Caskroom is plain "Direct". The last case needs "." and ".."
    // resolved before the match.
    const struct {
        const char* path;
        const char* source;
    } cases[] = {
        {"/System/Applications/Maps.app", "System"},
        {"/x/System/Applications", "System"},
        {"/opt/homebrew/Caskroom/tool/1.0/Tool.app", "Homebrew Cask"},
        {"/opt/local/Applications/Port.app", "MacPorts"},
        {"/Applications/MacPorts/Port.app", "MacPorts"},
        {"/Applications/Setapp/Set.app", "Setapp"},
        {"/Volumes/Disk/Tool.app", "Mounted Volume"},
        {"/opt/homebrew/Applications/Brew.app", "Direct"},
        {"/Applications/../Applications/Setapp/./Set.app", "Setapp"},
    };
    for (const auto& c : cases) EXPECT_EQ(AppScanner::installSource(c.path), c.source) << c.path;
}

TEST_F(AppInventoryTest, DeepMetadataReadsTheExecutableHeaderIconAndPublisher) {
    const auto bundle = writeAppBundle(tree.root / "Applications/Universal.app",
                                       {{"CFBundleExecutable", plistString("Universal")},
                                        {"CFBundleIconFile", plistString("AppIcon")}});
    // The file holds the header of a universal executable, from which the deep pass derives both
    // architecture names in one text, "x86_64 arm64".
    writeFixtureFile(bundle / "Contents/MacOS/Universal", testing::universalExecutableBytes());
    writeFixtureFile(bundle / "Contents/Resources/AppIcon.icns", "icon");

    auto runner = std::make_shared<ScriptedProcessRunner>();
    // The reply is scripted for the tool path with exactly these arguments, so the bundle path
    // must be passed in the same spelling. The output names both an authority and a team, and the
    // team is expected as publisher.
    runner->script(AppScanner::codesignToolPath, {"-dv", "--verbose=4", bundle.string()},
                   {0, "", "Executable=x\nAuthority=Developer ID Application: Example (TEAM123)\nTeamIdentifier=TEAM123\n"});
    AppScanner scanner;
    scanner.processRunner = runner;
    // The fixed answer is tied to this bundle's path, which makes "valid" independent of the
    // signing tools on the test machine.
    scanner.codeSignatureChecker = std::make_shared<FixedCodeSignatureChecker>(
        std::map<std::filesystem::path, CodeSignatureStatus>{{bundle, CodeSignatureStatus::valid}});

    const auto records = scanner.appInventory(tree.context(), true);
    ASSERT_EQ(records.size(), 1u);
    const auto& record = records[0];
    EXPECT_EQ(record.architecture, "x86_64 arm64");
    EXPECT_EQ(record.iconPath, (bundle / "Contents/Resources/AppIcon.icns").string());
    EXPECT_EQ(record.signatureStatus, "valid");
    EXPECT_EQ(record.publisher, "TEAM123");
    EXPECT_GT(record.sizeBytes, 0);
    EXPECT_TRUE(record.lastOpenedAt.has_value());

    // Enriching the quick record gives the same deep record.
    const auto quick = scanner.appInventory(tree.context(), false);
    ASSERT_EQ(quick.size(), 1u);
    EXPECT_EQ(quick[0].signatureStatus, "invalid");
    EXPECT_EQ(quick[0].publisher, std::nullopt);
    // Enriching returns a new record and leaves the quick one as it was. The metadata gathered by
    // the quick pass is carried over unchanged.
    auto enriched = scanner.enrichedAppRecord(quick[0], tree.context());
    EXPECT_EQ(enriched.signatureStatus, "valid");
    EXPECT_EQ(enriched.architecture, record.architecture);
    EXPECT_EQ(enriched.metadata, quick[0].metadata);
}

// With no signing tool the checker examines nothing: what the quick pass found stands, so an
// unsigned app stays "invalid" and never looks trusted.
TEST_F(AppInventoryTest, ThePlatformCheckerNeverClaimsAPublisherNorHidesAMissingSignature) {
    // Tool has no marker file and Signed has one, so the quick pass gives them "invalid" and
    // "unknown". The deep pass below has to leave both as they are.
    const auto bundle = writeAppBundle(tree.root / "Applications/Tool.app", {});
    writeFixtureFile(writeAppBundle(tree.root / "Applications/Signed.app", {}) / "Contents/_CodeSignature/CodeResources",
                     "x");
    // No replies are scripted, and the scanner keeps its default checker. The runner is there to
    // record whether a process was asked for.
    auto runner = std::make_shared<ScriptedProcessRunner>();
    AppScanner scanner;
    scanner.processRunner = runner;
    const auto records = scanner.appInventory(tree.context(), true);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(inventoryRecordNamed(records, "Tool")->signatureStatus, "invalid");
    EXPECT_EQ(inventoryRecordNamed(records, "Signed")->signatureStatus, "unknown");
    for (const auto& record : records) EXPECT_EQ(record.publisher, std::nullopt);
    // An empty list shows that the publishers are missing because no tool was run, not because its
    // output could not be read.
    EXPECT_TRUE(runner->invocations().empty());
    EXPECT_EQ(bundle, std::filesystem::path(inventoryRecordNamed(records, "Tool")->path));
}

TEST(AppPublisherTest, TheTeamNamesThePublisherElseTheFirstAuthority) {
    // A real team identifier wins even though the authority line comes first. Without one, the
    // first of several authorities is taken, and "not set" counts as no team. Output with neither,
    // including empty output, gives no publisher.
    const struct {
        const char* output;
        std::optional<std::string> publisher;
    } cases[] = {
        {"Authority=Developer ID Application: A\nTeamIdentifier=TEAM1\n", "TEAM1"},
        {"Authority=First\nAuthority=Second\n", "First"},
        // A signature without a team says "not set": that names no one.
        {"Authority=Apple Development: B\nTeamIdentifier=not set\n", "Apple Development: B"},
        {"TeamIdentifier=not set\n", std::nullopt},
        {"\n\nExecutable=/x\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(AppScanner::publisherFromSigningDetails(c.output), c.publisher) << c.output;
}

TEST_F(AppInventoryTest, InfoPlistNamesThatAreNotOnePlainFileNameCountAsMissing) {
    const auto apps = tree.root / "Applications";
    // Joined to Contents/MacOS, the first name below climbs four folders to the tree's root and
    // arrives at this file. It is a readable executable, so a scanner that followed the name would
    // report an architecture instead of "unknown".
    writeFixtureFile(tree.root / "bin/sh", testing::universalExecutableBytes());
    // Two results must be told apart: a name that is not one plain file name gives "unknown",
    // while a proper name with no file behind it, such as Gone, gives "missing executable".
    const struct {
        const char* executable;
        const char* architecture;
    } cases[] = {
        {"../../../../bin/sh", "unknown"},
        {"/", "unknown"},
        {".", "unknown"},
        {"..", "unknown"},
        {"", "unknown"},
        {"Gone", "missing executable"},
    };
    for (const auto& c : cases) {
        // Each round writes Odd.app again at the same path with another executable name, so the
        // property list has to be read anew every time.
        const auto bundle = writeAppBundle(apps / "Odd.app", {{"CFBundleExecutable", plistString(c.executable)}});
        const auto info = PropertyListReader::read(bundle / "Contents/Info.plist");
        ASSERT_TRUE(info.has_value());
        EXPECT_EQ(AppScanner::architecture(bundle, *info), c.architecture) << c.executable;
    }
    // A bad icon file name falls back to the icon name.
    const auto bundle = writeAppBundle(apps / "Icon.app", {{"CFBundleIconFile", plistString("../../Icon")},
                                                          {"CFBundleIconName", plistString("Named.icns")}});
    // The fallback name already carries its .icns ending and has to be used as it stands.
    writeFixtureFile(bundle / "Contents/Resources/Named.icns", "i");
    writeFixtureFile(bundle / "Contents/Icon.icns", "i");
    const auto info = PropertyListReader::read(bundle / "Contents/Info.plist");
    EXPECT_EQ(AppScanner::iconPath(bundle, *info), (bundle / "Contents/Resources/Named.icns").string());
}

TEST_F(AppInventoryTest, IconsAndExecutablesAreReadOnlyFromRegularFilesInsideTheBundle) {
    const auto bundle = writeAppBundle(tree.root / "Applications/Trap.app",
                                       {{"CFBundleExecutable", plistString("Trap")}, {"CFBundleIconFile", plistString("Icon")}});
    // The pipe and the link are made directly, without the fixture writer, so their parent folders
    // must exist first.
    std::filesystem::create_directories(bundle / "Contents/MacOS");
    std::filesystem::create_directories(bundle / "Contents/Resources");
    // A named pipe would block a plain open for ever; a link leads outside the bundle.
    ASSERT_EQ(::mkfifo((bundle / "Contents/MacOS/Trap").c_str(), 0600), 0);
    writeFixtureFile(tree.temp / "outside/Icon.icns", "i");
    std::filesystem::create_symlink(tree.temp / "outside/Icon.icns", bundle / "Contents/Resources/Icon.icns");
    const auto info = PropertyListReader::read(bundle / "Contents/Info.plist");
    ASSERT_TRUE(info.has_value());
    // The pipe occupies the executable's name, so the answer is "unknown" and not "missing
    // executable".
    EXPECT_EQ(AppScanner::architecture(bundle, *info), "unknown");
    EXPECT_EQ(AppScanner::iconPath(bundle, *info), std::nullopt);

    // The pipe has to go first, because a link cannot be created over an existing name. The new
    // target is a well-formed executable, so "unknown" can come only from refusing the link, not
    // from an unreadable header.
    std::filesystem::remove(bundle / "Contents/MacOS/Trap");
    writeFixtureFile(tree.temp / "outside/Trap", testing::universalExecutableBytes());
    std::filesystem::create_symlink(tree.temp / "outside/Trap", bundle / "Contents/MacOS/Trap");
    EXPECT_EQ(AppScanner::architecture(bundle, *info), "unknown");

    // An Info.plist that is a pipe leaves the record to its fallbacks instead of hanging.
    const auto piped = tree.root / "Applications/Piped.app";
    // This bundle is made by hand so that the name Info.plist is still free when the pipe is
    // created.
    std::filesystem::create_directories(piped / "Contents");
    ASSERT_EQ(::mkfifo((piped / "Contents/Info.plist").c_str(), 0600), 0);
    const auto records = AppScanner().appInventory(tree.context(), false);
    // The bundle must still be listed: an unreadable property list costs its facts, such as the
    // version, but not the record.
    ASSERT_NE(inventoryRecordNamed(records, "Piped"), nullptr);
    EXPECT_EQ(inventoryRecordNamed(records, "Piped")->version, std::nullopt);
}

TEST_F(AppInventoryTest, IconPathAddsTheExtensionAndNeedsTheFile) {
    const auto bundle = writeAppBundle(tree.root / "Applications/I.app", {});
    writeFixtureFile(bundle / "Contents/Resources/AppIcon.icns", "i");
    // The ending is added when it is missing and not doubled when it is present, so the first two
    // names reach the same file. "Other" has no file in Resources and gives no path at all.
    const struct {
        const char* file;
        bool found;
    } cases[] = {{"AppIcon", true}, {"AppIcon.icns", true}, {"Other", false}};
    for (const auto& c : cases) {
        const PropertyListValue info{PropertyListDictionary{{"CFBundleIconFile", PropertyListValue{std::string(c.file)}}}};
        EXPECT_EQ(AppScanner::iconPath(bundle, info).has_value(), c.found) << c.file;
    }
}

TEST_F(AppInventoryTest, ACancelledSearchReturnsWithoutFailing) {
    for (int n = 0; n < 5; ++n) writeAppBundle(tree.root / "Applications" / ("A" + std::to_string(n) + ".app"), {});
    auto context = tree.context();
    context.cancellationToken = std::make_shared<ScanCancellationToken>();
    // The token is cancelled before the search starts, so none of the five bundles is reported.
    // Cancelling shows as an empty list and not as an exception, which means a caller that must
    // tell it from an empty system has to look at the token.
    context.cancellationToken->cancel();
    EXPECT_TRUE(AppScanner().appInventory(context, false).empty());
}

TEST(AppNormalizedNameTest, KeepsLettersAndNumbersLowerCased) {
    // Spaces and hyphens drop out, so two spellings of one product name become equal. Letters
    // outside ASCII are kept and lowered too, as Ö becomes ö. A name made of punctuation alone
    // ends up empty, so all such names normalize to the same text.
    const struct {
        const char* name;
        const char* normalized;
    } cases[] = {
        {"Visual Studio Code", "visualstudiocode"},
        {"visual-studio-code", "visualstudiocode"},
        {"Café Ölig 2", "caféölig2"},
        {"!!!", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(AppScanner::normalizedName(c.name), c.normalized) << c.name;
}

} // namespace
} // namespace corvane
