// The settings screen's chip, list, threshold and account controls through the view model and the
// screen's publisher beside it: list entries trimmed and added once, removed one at a time, in the
// copy only until a save; presets and chips flipping one flag or member per click; thresholds
// stepped within their rows (the byte ones in whole gigabytes) and raised to 1 GB on save, so the
// agent runs what the row shows; the stored sign-in record read once when the screen first shows;
// and the deletion request's confirmation sending nothing when cancelled.

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtTest/QSignalSpy>

#include <nlohmann/json.hpp>

#include <fstream>

#include "CorvaneApp/SettingsScreen/SettingsPublisher.hpp"
#include "CorvaneApp/Shell/ShellModel.hpp"
#include "CorvaneCore/Backend/AccountSessionService.hpp"
#include "CorvaneCore/Foundation/SettingsStore.hpp"
#include "Support/LoopbackHttpsServer.hpp"
#include "ViewModelOperationsFixture.hpp"

namespace corvane::app {
namespace {

using SettingsBlocksRoadTest = vmtest::OperationsFixture;


TEST_F(SettingsBlocksRoadTest, ListEditorsTrimAddOnceAndReachTheFileOnlyOnSave) {
    auto model = makeModel();
    SettingsPublisher settingsScreen(*model);
    const auto settingsFile = CorvanePaths(home.path()).defaultSettingsURL();
    const auto paths = [&] { return settingsScreen.presentation().exclusions.editors[0]; };

    model->setNewExcludedPath("   ");
    EXPECT_FALSE(paths().addEnabled);
    model->addExclusionEntry("excludedPaths");
    EXPECT_EQ(model->newExcludedPathText(), "   ") << "blanks stay in the field";
    EXPECT_TRUE(model->settings().excludedPaths.empty());

    model->setNewExcludedPath("  ~/x  ");
    EXPECT_TRUE(paths().addEnabled);
    model->addExclusionEntry("excludedPaths");
    EXPECT_EQ(model->settings().excludedPaths, (std::set<std::string>{"~/x"}));
    EXPECT_EQ(model->newExcludedPathText(), "");
    model->setNewExcludedPath("~/x");
    model->addExclusionEntry("excludedPaths");
    EXPECT_EQ(paths().entries, (std::vector<std::string>{"~/x"})) << "a duplicate adds no row";
    EXPECT_EQ(model->newExcludedPathText(), "") << "and still empties the field";

    const struct {
        const char* key;
        void (CorvaneViewModel::*set)(const QString&);
        const std::set<std::string>& (*values)(const CorvaneSettings&);
    } lists[] = {
        {"excludedAppBundleIdentifiers", &CorvaneViewModel::setNewExcludedAppBundleIdentifier,
         [](const CorvaneSettings& s) -> const std::set<std::string>& { return s.excludedAppBundleIdentifiers; }},
        {"ignoredCandidateKeys", &CorvaneViewModel::setNewIgnoredCandidateKey,
         [](const CorvaneSettings& s) -> const std::set<std::string>& { return s.ignoredCandidateKeys; }},
        {"ignoredGroupKeys", &CorvaneViewModel::setNewIgnoredGroupKey,
         [](const CorvaneSettings& s) -> const std::set<std::string>& { return s.ignoredGroupKeys; }},
    };
    for (const auto& list : lists) {
        for (const char* entry : {"b", "B", "b/"}) {
            (model.get()->*list.set)(QString::fromLatin1(entry));
            model->addExclusionEntry(QString::fromLatin1(list.key));
        }
        EXPECT_EQ(list.values(model->settings()), (std::set<std::string>{"B", "b", "b/"})) << list.key;
    }
    EXPECT_EQ(settingsScreen.presentation().exclusions.editors[1].entries, (std::vector<std::string>{"B", "b", "b/"}));
    model->addExclusionEntry("noSuchList");
    EXPECT_FALSE(std::filesystem::exists(settingsFile)) << "adds edit the copy only";

    model->saveSettings();
    EXPECT_EQ(SettingsStore(settingsFile).load().excludedPaths, (std::set<std::string>{"~/x"}));

    // Removing the last entry leaves the list empty again ("None configured").
    EXPECT_TRUE(model->setSettingMember("excludedPaths", "~/x", false));
    EXPECT_TRUE(paths().entries.empty());
    EXPECT_TRUE(model->setSettingMember("excludedPaths", "~/gone", false)) << "a missing entry changes nothing";
}

// The screen republishes on every keystroke in a list's field and on every settings edit: only a
// list whose own set changed may be built anew; every other editor keeps the entries it had.
// A settings file cut mid-write is read as the defaults: the save row says so (where the file is
// kept), the app's run leaves it as it was, and the save that replaces it says where it went.
TEST_F(SettingsBlocksRoadTest, AnUnreadableSettingsFileIsReportedOnceInTheSaveRowAndKept) {
    const auto settingsFile = CorvanePaths(home.path()).defaultSettingsURL();
    std::filesystem::create_directories(settingsFile.parent_path());
    const std::string cut = R"({"excludedPaths": ["~/Movies"], "largeFileThresh)";
    std::ofstream(settingsFile) << cut;
    const auto contents = [](const std::filesystem::path& file) {
        std::ifstream in(file);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };

    auto model = makeModel();
    SettingsPublisher settingsScreen(*model);
    EXPECT_EQ(model->settings(), CorvaneSettings{});
    const auto row = [&] { return settingsScreen.presentation().save; };
    EXPECT_EQ(row().message, "Settings could not be read, so the defaults apply. The unreadable file is kept at " +
                                 settingsFile.string() + "; saving settings moves it aside.");
    EXPECT_EQ(row().messageColor.name, "energy");
    model->runStartupTask();
    EXPECT_EQ(contents(settingsFile), cut) << "a run without a save keeps the file as it was";

    // An edit does not hide it; the save moves the file aside, keeps its bytes and says where.
    model->setNewExcludedPath("~/Music");
    model->addExclusionEntry("excludedPaths");
    EXPECT_NE(row().message.find("could not be read"), std::string::npos);
    model->saveSettings();
    std::vector<std::filesystem::path> aside;
    for (const auto& entry : std::filesystem::directory_iterator(settingsFile.parent_path())) {
        if (entry.path().filename().string().starts_with("settings.json.unreadable-")) aside.push_back(entry.path());
    }
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(contents(aside.front()), cut);
    EXPECT_EQ(row().message, "Settings saved. The settings that could not be read are kept in " + aside.front().string() + ".");
    EXPECT_EQ(SettingsStore(settingsFile).load().excludedPaths, std::set<std::string>{"~/Music"});

    // Said once: the next save, and the next start, are ordinary.
    model->saveSettings();
    EXPECT_EQ(row().message, "Settings saved.");
    EXPECT_EQ(makeModel()->settingsSaveMessage(), "");
}

TEST_F(SettingsBlocksRoadTest, OnlyAChangedListIsRebuiltWhenTheScreenRepublishes) {
    auto model = makeModel();
    SettingsPublisher settingsScreen(*model);
    EXPECT_TRUE(model->setSettingMember("excludedPaths", "~/a", true));
    EXPECT_TRUE(model->setSettingMember("ignoredGroupKeys", "duplicate:1", true));
    const auto editors = [&] { return settingsScreen.presentation().exclusions.editors; };
    const auto shared = [](const std::vector<SettingsListEditor>& now, const std::vector<SettingsListEditor>& before) {
        std::vector<bool> kept;
        for (std::size_t k = 0; k < now.size(); ++k) kept.push_back(now[k].entries.sharesEntriesWith(before[k].entries));
        return kept;
    };
    const auto start = editors();
    QCoreApplication::processEvents();
    QSignalSpy settingsEdits(model.get(), &CorvaneViewModel::settingsChanged);
    QSignalSpy republished(&settingsScreen, &SettingsPublisher::changed);

    model->setNewExcludedPath("~/Lib");
    auto now = editors();
    EXPECT_EQ(now[0].fieldText, "~/Lib");
    EXPECT_TRUE(now[0].addEnabled);
    EXPECT_EQ(shared(now, start), std::vector<bool>(4, true));
    EXPECT_EQ(settingsEdits.count(), 0) << "a half-typed entry is no settings edit";
    QCoreApplication::processEvents();
    EXPECT_GE(republished.count(), 1) << "but the screen shows it";

    EXPECT_TRUE(model->editSetting("telemetryOptIn", true));
    EXPECT_EQ(shared(editors(), start), std::vector<bool>(4, true)) << "an edit of another field";

    model->addExclusionEntry("excludedPaths");
    now = editors();
    EXPECT_EQ(now[0].entries, (std::vector<std::string>{"~/Lib", "~/a"}));
    EXPECT_EQ(now[0].fieldText, "");
    EXPECT_EQ(shared(now, start), (std::vector<bool>{false, true, true, true}));

    EXPECT_TRUE(model->setSettingMember("ignoredGroupKeys", "duplicate:1", false));
    const auto last = editors();
    EXPECT_TRUE(last[3].entries.empty());
    EXPECT_EQ(shared(last, now), (std::vector<bool>{true, true, true, false}));
}

TEST_F(SettingsBlocksRoadTest, PresetsAndChipsFlipOneValuePerClick) {
    auto model = makeModel();
    SettingsPublisher settingsScreen(*model);
    const auto exclusions = [&] { return settingsScreen.presentation().exclusions; };
    // The screen offers the categories and providers of the layout this process runs under.
    const bool desktop = HomeLayout::processKind() == HomeLayoutKind::freedesktop;
    settingsScreen.setScanCategoryPreset("essentials");
    EXPECT_EQ(exclusions().scopeCount, desktop ? "22 of 32 enabled" : "23 of 36 enabled");
    settingsScreen.setScanCategoryPreset("all");
    EXPECT_EQ(exclusions().scopeCount, desktop ? "32 of 32 enabled" : "36 of 36 enabled");
    settingsScreen.setScanCategoryPreset("nonsense");
    EXPECT_EQ(model->settings().enabledScanCategories.size(), 36u);

    // A chip click hands its wanted value to the view model; two clicks restore every flag.
    const auto click = [&](const SettingsToggleChip& chip) {
        if (chip.rawValue.empty()) EXPECT_TRUE(model->editSetting(QString::fromStdString(chip.key), chip.next));
        else EXPECT_TRUE(model->setSettingMember(QString::fromStdString(chip.key), QString::fromStdString(chip.rawValue), chip.next));
    };
    const CorvaneSettings before = model->settings();
    const std::function<SettingsToggleChip()> chips[] = {
        [&] { return settingsScreen.presentation().menuAlerts.monitors[1]; },
        [&] { return settingsScreen.presentation().menuAlerts.alerts[2]; },
        [&] { return exclusions().categoryGroups[6].chips[0]; },
        [&] { return exclusions().cloudProviders.back(); },
    };
    for (const auto& chip : chips) {
        const bool on = chip().on;
        click(chip());
        EXPECT_EQ(chip().on, !on) << chip().title;
        click(chip());
        EXPECT_EQ(chip().on, on) << chip().title;
    }
    EXPECT_EQ(model->settings(), before);

    click(exclusions().cloudProviders.back());
    EXPECT_EQ(model->settings().excludedCloudProviders, (std::set<CloudProvider>{CloudProvider::dropbox}));
    EXPECT_EQ(exclusions().cloudCount, desktop ? "2/3 included" : "3/4 included");
}

TEST_F(SettingsBlocksRoadTest, ThresholdsStepWithinTheirRowsAndSaveRaisesByteThresholdsToOneGibibyte) {
    auto model = makeModel();
    SettingsPublisher settingsScreen(*model);
    const struct {
        const char* key;
        qint64 value;
        bool accepted;
    } steps[] = {
        {"menuHeavyRAMPercentThreshold", 49, false}, {"menuHeavyRAMPercentThreshold", 50, true},
        {"menuHeavyRAMPercentThreshold", 99, true},  {"menuHeavyRAMPercentThreshold", 100, false},
        {"menuLowBatteryPercentThreshold", 0, false}, {"menuLowBatteryPercentThreshold", 51, false},
        {"menuLowStorageBytesThreshold", 1001, false}, {"telemetryOptIn", 1, false},
    };
    for (const auto& s : steps) EXPECT_EQ(settingsScreen.setMenuThreshold(s.key, s.value), s.accepted) << s.key << " " << s.value;
    EXPECT_EQ(model->settings().menuHeavyRAMPercentThreshold, 99);
    EXPECT_EQ(model->settings().menuLowBatteryPercentThreshold, 20);

    // 1.5 GB reads as 1 GB; one step up stores exactly 2 GB, the figure the row shows.
    CorvaneSettings edited = model->settings();
    edited.menuLowStorageBytesThreshold = kGigabyte * 3 / 2;
    model->setSettings(edited);
    const auto& row = settingsScreen.presentation().menuAlerts.thresholds[1];
    EXPECT_EQ(row.valueText, "1 GB");
    EXPECT_TRUE(settingsScreen.setMenuThreshold("menuLowStorageBytesThreshold", row.value + 1));
    EXPECT_EQ(model->settings().menuLowStorageBytesThreshold, 2'000'000'000);

    edited = model->settings();
    edited.menuLowStorageBytesThreshold = 0;
    edited.menuLowExternalDriveBytesThreshold = 512;
    model->setSettings(edited);
    model->saveSettings();
    EXPECT_EQ(model->settings().menuLowStorageBytesThreshold, kGigabyte);
    EXPECT_EQ(model->settings().menuLowExternalDriveBytesThreshold, kGigabyte);
    const auto saved = SettingsStore(CorvanePaths(home.path()).defaultSettingsURL()).load();
    EXPECT_EQ(saved.menuLowStorageBytesThreshold, kGigabyte);
    EXPECT_EQ(saved.menuLowExternalDriveBytesThreshold, kGigabyte);
    EXPECT_EQ(saved.menuHeavyRAMPercentThreshold, 99);
}

struct AccountBlockRoadTest : vmtest::OperationsFixture {
    corvane::testing::LoopbackHttpsServer server;
    std::shared_ptr<InMemoryTokenStore> tokens = std::make_shared<InMemoryTokenStore>();

    std::unique_ptr<CorvaneViewModel> makeAccountBlockModel() {
        environment["CORVANE_BACKEND_ALLOWED_HOSTS"] = "127.0.0.1";
        environment["CORVANE_BACKEND_BASE_URL"] = server.url("");
        ViewModelContext context;
        context.tokenStore = tokens;
        context.httpsSession.certificateAuthorityFile = server.certificateFile();
        context.httpsSession.proxy = "";
        return makeModel(std::move(context));
    }
    void writeRecord(const std::string& json) {
        const auto file = AccountSessionService::defaultRecordURL(CorvanePaths(home.path()));
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << json;
    }
    static bool signOutEnabled(const SettingsPublisher& screen) { return screen.presentation().account.signOutEnabled; }
};

TEST_F(AccountBlockRoadTest, TheStoredRecordIsReadOnceWhenTheScreenFirstShows) {
    writeRecord(R"({"accountID":"ACC-9"})");
    auto model = makeAccountBlockModel();
    const SettingsPublisher settingsScreen(*model);
    EXPECT_FALSE(signOutEnabled(settingsScreen)) << "no snapshot before the screen shows";
    model->loadAccountSnapshotIfNeeded();
    EXPECT_TRUE(signOutEnabled(settingsScreen)) << "an identifier without an e-mail is signed in";
    writeRecord("{}");
    model->loadAccountSnapshotIfNeeded();
    EXPECT_TRUE(signOutEnabled(settingsScreen)) << "read once";
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(AccountBlockRoadTest, SignInAndOutRepublishTheRecordAndCancelledDeletionSendsNothing) {
    server.script("/v1/account/sign-in", {200, R"({"accountID":"ACC-1","accessToken":"secret-token"})"});
    auto model = makeAccountBlockModel();
    const SettingsPublisher settingsScreen(*model);
    model->setAccountEmailInput("ada@example.com");
    model->setAccountAuthorizationCodeInput("  ");
    model->signInWithBackend();
    EXPECT_TRUE(server.requests().empty()) << "a blank code sends nothing";
    EXPECT_EQ(model->accountAuthorizationCodeInputText(), "  ");

    model->setAccountAuthorizationCodeInput("123456");
    model->setAccountIDInput("ACC-1");
    model->signInWithBackend();
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_TRUE(signOutEnabled(settingsScreen));
    EXPECT_EQ(model->accountAuthorizationCodeInputText(), "");
    EXPECT_EQ(settingsScreen.presentation().account.message, "Backend sign-in completed.");

    // "Delete account data" asks the window first; its Cancel sends nothing and keeps the line.
    ShellModel shell(*model, environment);
    model->requestAccountDataDeletionConfirmation();
    EXPECT_TRUE(shell.hasAccountAlert());
    shell.dismissAccountAlert();
    EXPECT_FALSE(model->pendingAccountConfirmationAction().has_value());
    EXPECT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(model->accountMessage(), "Backend sign-in completed.");

    const QString backend = model->accountBackendURLInputText();
    model->signOutAccount();
    EXPECT_FALSE(signOutEnabled(settingsScreen));
    EXPECT_EQ(model->accountEmailInputText(), "");
    EXPECT_EQ(model->accountIDInputText(), "");
    EXPECT_EQ(model->accountBackendURLInputText(), backend);
    EXPECT_EQ(settingsScreen.presentation().account.message, "Signed out locally.");
}

} // namespace
} // namespace corvane::app
