/*
 * Checks loading and saving of the settings file inside a temporary home folder. A test puts a
 * file in place or saves through the store, then looks at the loaded settings, the raw text or the
 * folder's entries. Two rules run through the tests: loading does not fail or change the file but
 * falls back to defaults, and saving either replaces the file completely or throws and leaves the
 * earlier one as it was. The format marker tells a file from before the newer members apart from
 * one in which the user switched them off.
 */
#include "CorvaneCore/Foundation/SettingsStore.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <set>
#include <sstream>

#include "CorvaneCore/Foundation/CorvanePaths.hpp"
#include "CorvaneCore/Foundation/HomeLayout.hpp"
#include "CorvaneCore/Foundation/StoreFile.hpp"
#include "Support/TempDir.hpp"
#include "StoreTestSupport.hpp"

namespace corvane {
namespace {

using testing::TempDir;
using testing::fileContents;
using testing::folderEntries;
using testing::movedAsideFiles;
namespace fs = std::filesystem;

// Gives each test a new home and a store that points into it. The members are initialised in the
// order declared and each needs the one before it, so they must not be rearranged.
struct SettingsStoreTest : ::testing::Test {
    TempDir home;
    CorvanePaths paths{home.path()};
    SettingsStore store{paths.defaultSettingsURL()};

    // Settings that differ from the defaults, so a load that fell back to defaults cannot pass for
    // a successful one. The locale is already in its resolved form, en_GB; otherwise saving would
    // change it and the round trip would not compare equal.
    CorvaneSettings customized() const {
        CorvaneSettings s;
        s.vellScanDepth = VellScanDepth::balanced;
        s.excludedPaths = {"~/Movies"};
        s.preferredLocaleIdentifier = "en_GB";
        return s;
    }
};

TEST_F(SettingsStoreTest, MissingFileGivesDefaultsAndCreatesNothing) {
    EXPECT_EQ(store.load(), CorvaneSettings{});
    // Loading must not create the settings folder either.
    EXPECT_TRUE(fs::is_empty(home.path()));
}

// A home of this desktop starts with this desktop's mail clients, whether it has no file, an
// unusable one or one without the key; a list the file holds is the user's, whatever it names.
TEST_F(SettingsStoreTest, AFreedesktopHomeDefaultsToThisDesktopsMailClientsAndKeepsAStoredList) {
    const std::set<std::string> desktopClients{"Evolution", "Geary", "Thunderbird"};
    // Both stores use the same file, so the layout alone accounts for their different defaults.
    const SettingsStore desktop(paths.defaultSettingsURL(), HomeLayoutKind::freedesktop);
    EXPECT_EQ(desktop.load().enabledMailClients, desktopClients);
    EXPECT_EQ(desktop.load(), CorvaneSettings::defaults(HomeLayoutKind::freedesktop));
    EXPECT_EQ(store.load().enabledMailClients, CorvaneSettings::defaultMailClients()) << "as named: the Mac's";
    EXPECT_EQ(CorvaneSettings::defaults(HomeLayoutKind::macOS), CorvaneSettings{});

    const auto file = paths.defaultSettingsURL();
    for (const char* document : {R"({"telemetryOptIn": true})", "not json"}) {
        SCOPED_TRACE(document);
        // The helper takes a path relative to the home, while the settings path is absolute, hence
        // the conversion.
        home.write(file.lexically_relative(home.path()).string(), document);
        EXPECT_EQ(desktop.load().enabledMailClients, desktopClients);
    }
    home.write(file.lexically_relative(home.path()).string(),
               R"({"enabledMailClients": ["Apple Mail", "Microsoft Outlook", "Spark"]})");
    EXPECT_EQ(desktop.load().enabledMailClients, CorvaneSettings::defaultMailClients()) << "a stored list stays";
    auto settings = desktop.load();
    // An empty list is a choice and must stay apart from a missing key, which would bring the
    // desktop's defaults back.
    settings.enabledMailClients.clear();
    desktop.save(settings);
    EXPECT_TRUE(desktop.load().enabledMailClients.empty()) << "every client switched off stays off";
}

TEST_F(SettingsStoreTest, FirstSaveCreatesTheFolderAndWritesAllKeysSorted) {
    store.save(customized());
    const auto text = fileContents(store.url());
    const auto json = Json::parse(text);
    EXPECT_EQ(json.size(), 39u);  // the 38 fields and the format marker
    // Pretty-printed, one member per line, keys in alphabetical order.
    std::vector<std::string> keysInFileOrder;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        // Picks the members of the outermost object: they are indented by exactly two spaces
        // before the quote, deeper ones by more. The name starts at index 3 and runs to the next
        // quote.
        if (line.rfind("  \"", 0) == 0) keysInFileOrder.push_back(line.substr(3, line.find('"', 3) - 3));
    }
    EXPECT_EQ(keysInFileOrder.size(), 39u);
    EXPECT_TRUE(std::is_sorted(keysInFileOrder.begin(), keysInFileOrder.end()));
    EXPECT_EQ(store.load(), customized());
}

TEST_F(SettingsStoreTest, SaveResolvesTheLocaleOfACopy) {
    // The hyphen and the trailing space are corrected on the way to the file, so "en-GB " is
    // stored as "en_GB". The caller's object is not touched and still holds the text as it was
    // typed.
    auto settings = customized();
    settings.preferredLocaleIdentifier = "en-GB ";
    store.save(settings);
    EXPECT_EQ(settings.preferredLocaleIdentifier, "en-GB ");
    EXPECT_EQ(Json::parse(fileContents(store.url())).at("preferredLocaleIdentifier"), "en_GB");
}

// Local AI, Silicon health, Swap in the menu monitors and the six newest categories switched off
// while every older member stays on: saved, then loaded twice (the app at its next start, the
// agent at each refresh), they stay off.
TEST_F(SettingsStoreTest, NewerMembersSwitchedOffStayOffAfterAReload) {
    const std::set<CorvaneModule> olderModules{CorvaneModule::clean, CorvaneModule::guardModule, CorvaneModule::tune,
                                               CorvaneModule::apps,  CorvaneModule::files,       CorvaneModule::storageMap,
                                               CorvaneModule::cloud};
    const auto& kinds = allCandidateKinds();
    auto settings = customized();
    settings.enabledModules = olderModules;
    // The first thirty kinds stand for the older ones, which relies on newer kinds being added at
    // the end of the list.
    settings.enabledScanCategories = {kinds.begin(), kinds.begin() + 30};
    settings.enabledMenuMonitors.erase(MenuMonitorKind::swapHealth);
    store.save(settings);
    EXPECT_EQ(store.load(), settings);
    // The second round catches a save that loses the format marker: the file would then count as
    // an old one and the next load would switch the newer members on again.
    store.save(store.load());
    EXPECT_EQ(store.load(), settings);
}

// A file written before the format marker existed is read as before: sets holding every older
// member gain the newer ones, and the next save keeps them.
TEST_F(SettingsStoreTest, AFileWithoutTheFormatMarkerStillGainsTheNewerMembers) {
    const auto& kinds = allCandidateKinds();
    // Starts from today's defaults and takes the marker out, then replaces the three sets with
    // ones that hold just the older members. The other keys stay valid, so nothing else can make
    // the load fall back to defaults.
    auto older = Json(CorvaneSettings{});
    older.erase("settingsFormatVersion");
    older["enabledModules"] = {"clean", "guardModule", "tune", "apps", "files", "storageMap", "cloud"};
    older["enabledScanCategories"] = Json(std::set<CandidateKind>(kinds.begin(), kinds.begin() + 30));
    auto allButSwap = CorvaneSettings::allMenuMonitors();
    allButSwap.erase(MenuMonitorKind::swapHealth);
    older["enabledMenuMonitors"] = Json(allButSwap);
    home.write("Library/Application Support/Corvane/settings.json", older.dump(2));

    const auto loaded = store.load();
    EXPECT_EQ(loaded.enabledModules, CorvaneSettings::defaultEnabledModules());
    EXPECT_EQ(loaded.enabledScanCategories, CorvaneSettings::allScanCategories());
    EXPECT_EQ(loaded.enabledMenuMonitors, CorvaneSettings::allMenuMonitors());
    store.save(loaded);
    // Saving adds the marker, so from then on the sets are taken as stored and a member switched
    // off later is not added again.
    EXPECT_EQ(Json::parse(fileContents(store.url())).at("settingsFormatVersion"), 3);
    EXPECT_EQ(store.load(), loaded);
}

TEST_F(SettingsStoreTest, ReadsAFileOfExactlyTheCapAndRefusesOneByteMore) {
    const std::string body = R"({"telemetryOptIn": true})";
    // JSON allows spaces after the document, so the padding changes the size and nothing else. The
    // one setting in the body differs from its default, which shows whether the file was really
    // read.
    std::string atCap = body + std::string(SettingsStore::maximumBytes - body.size(), ' ');
    ASSERT_EQ(atCap.size(), 524288u);
    home.write("Library/Application Support/Corvane/settings.json", atCap);
    EXPECT_TRUE(store.load().telemetryOptIn);

    // At 524,289 bytes the file is refused as a whole, although its content is the same valid
    // document.
    home.write("Library/Application Support/Corvane/settings.json", atCap + " ");
    EXPECT_EQ(store.load(), CorvaneSettings{});
}

TEST_F(SettingsStoreTest, UnusableFilesGiveDefaultsAndStayUntilTheNextSave) {
    // The third document is valid JSON with one value of the wrong type. It is rejected entirely:
    // the usable telemetryOptIn beside it is not picked out. An empty file counts as unreadable
    // too, unlike a missing one.
    const char* documents[] = {"not json", "[]", R"({"notificationsEnabled": "no", "telemetryOptIn": true})", ""};
    for (const char* document : documents) {
        SCOPED_TRACE(document);
        const auto file = home.write("Library/Application Support/Corvane/settings.json", document);
        EXPECT_EQ(store.load(), CorvaneSettings{});
        // load returns the settings alone, so a caller that must tell a damaged file from a
        // missing one has to use read.
        const auto reading = store.read();
        EXPECT_EQ(reading.settings, CorvaneSettings{});
        EXPECT_TRUE(reading.fileUnreadable);
        EXPECT_EQ(fileContents(file), document);  // loading never repairs or removes
    }
    // Neither a missing file nor a good one is unreadable.
    fs::remove(store.url());
    EXPECT_FALSE(store.read().fileUnreadable);
    store.save(customized());
    EXPECT_FALSE(store.read().fileUnreadable);
    EXPECT_EQ(store.read().settings, customized());
}

TEST_F(SettingsStoreTest, SaveMovesAnUndecodableFileAsideInsteadOfDestroyingIt) {
    // Well-formed JSON with a scan depth that does not exist, so the file can be parsed but not
    // turned into settings.
    const std::string damaged = R"({"telemetryOptIn": true, "vellScanDepth": "extreme"})";
    home.write("Library/Application Support/Corvane/settings.json", damaged);
    const auto movedTo = store.save(customized());

    const auto folder = paths.applicationSupportDirectory();
    const auto aside = movedAsideFiles(store.url());
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(movedTo, aside.front()) << "the save says where the file went";
    EXPECT_EQ(fileContents(aside.front()), damaged);
    EXPECT_EQ(store.load(), customized());

    // A good file is simply replaced: nothing more is set aside.
    EXPECT_EQ(store.save(CorvaneSettings{}), std::nullopt);
    // The two entries are settings.json and the damaged file moved earlier. A temporary file left
    // behind, or a second one set aside, would raise the number.
    EXPECT_EQ(folderEntries(folder).size(), 2u);
}

TEST_F(SettingsStoreTest, ACrashBeforeTheRenameKeepsThePreviousSettings) {
    store.save(customized());
    {
        // The hook runs once the new content is ready but before it takes the old file's place.
        // Throwing there stops the save at the last moment at which the old file is still whole.
        StoreFile::testing::ScopedBeforeRenameHook crash(
            [](const fs::path&, const fs::path&) { throw CorvaneError("simulated crash"); });
        EXPECT_THROW(store.save(CorvaneSettings{}), CorvaneError);
    }
    EXPECT_EQ(store.load(), customized());
    // The failed save must also clean up after itself, so no temporary file may remain beside the
    // settings.
    EXPECT_EQ(folderEntries(paths.applicationSupportDirectory()), std::set<std::string>{"settings.json"});
}

TEST_F(SettingsStoreTest, AFileWhereTheFolderShouldBeMakesSaveFail) {
    // A plain file takes the name of the folder that save needs to create. Save must throw and
    // leave that file alone, and load treats the settings as absent.
    home.write("Library/Application Support/Corvane", "a file, not a folder");
    EXPECT_THROW(store.save(customized()), FileOperationError);
    EXPECT_EQ(fileContents(home / "Library/Application Support/Corvane"), "a file, not a folder");
    EXPECT_EQ(store.load(), CorvaneSettings{});
}

TEST_F(SettingsStoreTest, TextThatIsNotUtf8IsAnEncodingErrorAndWritesNothing) {
    store.save(customized());
    auto settings = customized();
    // The bytes FF and FE cannot occur in UTF-8, so these settings cannot be written as JSON text.
    // The error has to come before the existing file is replaced, which the load below confirms.
    settings.excludedPaths.insert(std::string("~/bad\xff\xfe"));
    EXPECT_THROW(store.save(settings), CorvaneError);
    EXPECT_EQ(store.load(), customized());
}

} // namespace
} // namespace corvane
