#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

#include "CorvaneApp/SettingsScreen/SettingsPublisher.hpp"
#include "CorvaneCore/Foundation/StoreFile.hpp"
#include "ViewModelOperationsFixture.hpp"

namespace corvane::app {
namespace {

using EditingRoadTest = vmtest::OperationsFixture;

std::string editingRead(const std::filesystem::path& file) {
    std::ifstream stream(file);
    std::stringstream text;
    text << stream.rdbuf();
    return text.str();
}

TEST_F(EditingRoadTest, ExclusionFieldsAddTheTrimmedValueOnceAndKeepBlankText) {
    auto model = makeModel();
    const struct {
        void (CorvaneViewModel::*setField)(const QString&);
        void (CorvaneViewModel::*add)();
        QString (CorvaneViewModel::*field)() const;
        std::set<std::string> CorvaneSettings::*target;
    } fields[] = {
        {&CorvaneViewModel::setNewExcludedPath, &CorvaneViewModel::addExcludedPath, &CorvaneViewModel::newExcludedPathText,
         &CorvaneSettings::excludedPaths},
        {&CorvaneViewModel::setNewExcludedAppBundleIdentifier, &CorvaneViewModel::addExcludedAppBundleIdentifier,
         &CorvaneViewModel::newExcludedAppBundleIdentifierText, &CorvaneSettings::excludedAppBundleIdentifiers},
        {&CorvaneViewModel::setNewIgnoredCandidateKey, &CorvaneViewModel::addIgnoredCandidateKey,
         &CorvaneViewModel::newIgnoredCandidateKeyText, &CorvaneSettings::ignoredCandidateKeys},
        {&CorvaneViewModel::setNewIgnoredGroupKey, &CorvaneViewModel::addIgnoredGroupKey,
         &CorvaneViewModel::newIgnoredGroupKeyText, &CorvaneSettings::ignoredGroupKeys},
    };
    for (const auto& f : fields) {
        (model.get()->*f.setField)("  ~/x \n");
        (model.get()->*f.add)();
        EXPECT_EQ(model->settings().*f.target, std::set<std::string>{"~/x"});
        EXPECT_EQ((model.get()->*f.field)(), "");

        (model.get()->*f.setField)(" \n\t ");
        (model.get()->*f.add)();
        EXPECT_EQ(model->settings().*f.target, std::set<std::string>{"~/x"});
        EXPECT_EQ((model.get()->*f.field)(), " \n\t ");

        (model.get()->*f.setField)("~/x");
        (model.get()->*f.add)();
        EXPECT_EQ(model->settings().*f.target, std::set<std::string>{"~/x"});
        EXPECT_EQ((model.get()->*f.field)(), "");
        (model.get()->*f.setField)("~/X y");
        (model.get()->*f.add)();
        EXPECT_EQ(model->settings().*f.target, (std::set<std::string>{"~/x", "~/X y"}));
    }
    // In memory only until the settings are saved.
    EXPECT_FALSE(std::filesystem::exists(CorvanePaths(home.path()).defaultSettingsURL()));
}

// However a folder is typed, the list holds it once, in the form the scans compare; text that
// names no folder stays in the field with a sentence.
TEST_F(EditingRoadTest, ExcludedPathsAreStoredInOneNormalForm) {
    const std::string homeText = home.path().string();
    const struct {
        std::string typed;
        std::optional<std::string> stored;
    } cases[] = {
        {homeText + "/.cache/mozilla", "~/.cache/mozilla"},
        {homeText + "/.cache/mozilla/", "~/.cache/mozilla"},
        {" ~/.cache/mozilla/ ", "~/.cache/mozilla"},
        {homeText + "//.cache/./x/../mozilla", "~/.cache/mozilla"},
        {"/var/cache/tool/", "/var/cache/tool"},
        {".cache/mozilla", std::nullopt},
        {"~other/.cache", std::nullopt},
    };
    for (const auto& c : cases) {
        auto model = makeModel();
        model->setNewExcludedPath(QString::fromStdString(c.typed));
        model->addExcludedPath();
        if (c.stored) {
            EXPECT_EQ(model->settings().excludedPaths, std::set<std::string>{*c.stored}) << c.typed;
            EXPECT_EQ(model->newExcludedPathText(), "") << c.typed;
            EXPECT_EQ(model->settingsSaveMessage(), "") << c.typed;
            EXPECT_EQ(model->excludedPathProblem(), "") << c.typed;
        } else {
            EXPECT_TRUE(model->settings().excludedPaths.empty()) << c.typed;
            EXPECT_EQ(model->newExcludedPathText().toStdString(), c.typed) << "the text is kept";
            // Said beside the field, not at the page's foot; gone once the text changes.
            EXPECT_EQ(model->excludedPathProblem(),
                      "An excluded path must be a full path or start with ~/, such as ~/Projects/keep.");
            EXPECT_EQ(model->settingsSaveMessage(), "") << c.typed;
            model->setNewExcludedPath(QString::fromStdString(c.typed + "x"));
            EXPECT_EQ(model->excludedPathProblem(), "");
        }
    }
    auto model = makeModel();
    for (const auto& typed : {homeText + "/Projects/", std::string("~/Projects"), homeText + "/Projects"}) {
        model->setNewExcludedPath(QString::fromStdString(typed));
        model->addExcludedPath();
    }
    EXPECT_EQ(model->settings().excludedPaths, std::set<std::string>{"~/Projects"}) << "one folder, one entry";
}

TEST_F(EditingRoadTest, SavingSaysSavedOnlyWhenTheStoreWrote) {
    auto model = makeModel();
    model->setNewExcludedPath("~/Projects");
    model->addExcludedPath();
    model->saveSettings();
    EXPECT_EQ(model->settingsSaveMessage(), "Settings saved.");
    ASSERT_FALSE(model->activityEvents().empty());
    EXPECT_EQ(model->activityEvents().front().message, "Settings saved.");
    EXPECT_EQ(model->activityEvents().front().type, ActivityEventType::settingsChanged);
    EXPECT_EQ(makeModel()->settings().excludedPaths, std::set<std::string>{"~/Projects"});

    // The settings file cannot be replaced (the activity log still can).
    StoreFile::testing::ScopedBeforeRenameHook refuse([](const std::filesystem::path&, const std::filesystem::path& target) {
        if (target.filename() == "settings.json") throw CorvaneError("The disk is full.");
    });
    auto failing = makeModel();
    failing->saveSettings();
    EXPECT_EQ(failing->settingsSaveMessage(), "Settings could not be saved: The disk is full.");
    EXPECT_TRUE(failing->settingsSaveMessage().starts_with("Settings could not be saved: ")) << failing->settingsSaveMessage();
    EXPECT_TRUE(failing->settingsSaveMessage().ends_with(".")) << failing->settingsSaveMessage();
    EXPECT_FALSE(failing->settingsSaveMessage().ends_with("..")) << failing->settingsSaveMessage();
    ASSERT_FALSE(failing->activityEvents().empty());
    EXPECT_EQ(failing->activityEvents().front().message, failing->settingsSaveMessage());
}

// A first start on this desktop offers this desktop's mail clients and saves them so; a Mac home
// keeps the Mac's.
TEST_F(EditingRoadTest, AFirstStartTakesTheMailClientsOfTheHomesLayout) {
    EXPECT_EQ(makeModel()->settings().enabledMailClients, CorvaneSettings::defaultMailClients());
    environment = {};
    auto model = makeModel();
    const std::set<std::string> desktopClients{"Evolution", "Geary", "Thunderbird"};
    EXPECT_EQ(model->settings().enabledMailClients, desktopClients);
    EXPECT_EQ(model->settingsStore().load(), model->settings()) << "nothing unsaved before any edit";
    model->saveSettings();
    EXPECT_EQ(SettingsStore(model->paths().defaultSettingsURL()).load().enabledMailClients, desktopClients);
}

TEST_F(EditingRoadTest, SettingsSavedClearsAtTheNextUnsavedEditAndAFailureStays) {
    auto model = makeModel();
    const SettingsPublisher settingsScreen(*model);
    model->saveSettings();
    ASSERT_EQ(model->settingsSaveMessage(), "Settings saved.");
    model->editSetting(QStringLiteral("telemetryOptIn"), !model->settings().telemetryOptIn);
    EXPECT_EQ(model->settingsSaveMessage(), "") << "the edit is not saved";
    EXPECT_EQ(settingsScreen.value().value("save").toMap().value("message").toString(), "");

    model->saveSettings();
    model->setNewExcludedPath("~/Later");
    model->addExcludedPath();
    EXPECT_EQ(model->settingsSaveMessage(), "");

    {
        StoreFile::testing::ScopedBeforeRenameHook refuse(
            [](const std::filesystem::path&, const std::filesystem::path& target) {
                if (target.filename() == "settings.json") throw CorvaneError("The disk is full.");
            });
        model->saveSettings();
    }
    model->editSetting(QStringLiteral("telemetryOptIn"), !model->settings().telemetryOptIn);
    EXPECT_EQ(model->settingsSaveMessage(), "Settings could not be saved: The disk is full.") << "still unsaved";
}

TEST_F(EditingRoadTest, ExportWritesTheWholeLogAndRecordsWhereAndEveryFailure) {
    auto model = makeModel();
    const auto exported = model->exportActivity();
    const auto file = CorvanePaths(home.path()).activityExportURL();
    ASSERT_EQ(exported, file);
    EXPECT_EQ(nlohmann::json::parse(editingRead(file)), nlohmann::json::array());
    ASSERT_EQ(model->activityEvents().size(), 1u);
    EXPECT_EQ(model->activityEvents()[0].message, "Activity exported to " + file.string() + ".");
    EXPECT_EQ(model->activityEvents()[0].module, CorvaneModule::activity);

    ASSERT_TRUE(model->exportActivity());
    ASSERT_EQ(model->activityEvents().size(), 2u);
    EXPECT_EQ(nlohmann::json::parse(editingRead(file)).size(), 1u);

    // The export file's place taken by a folder that holds something: the write fails.
    std::filesystem::remove(file);
    std::filesystem::create_directories(file / "occupied");
    EXPECT_FALSE(model->exportActivity());
    ASSERT_EQ(model->activityEvents().size(), 3u);
    EXPECT_TRUE(model->activityEvents()[0].message.starts_with("Activity export failed: ")) << model->activityEvents()[0].message;
}

TEST_F(EditingRoadTest, ModuleListsComeFromTheReportNarrowedOnlyForTheToolsOwnModule) {
    auto cache = cacheFinding("one.cache");
    auto attachment = cacheFinding("mail.pdf");
    attachment.kind = CandidateKind::mailAttachment;
    scanner->set({cache, attachment});
    auto model = makeModel();
    EXPECT_TRUE(model->candidates(CorvaneModule::clean).empty());
    ASSERT_TRUE(scan(*model));
    EXPECT_EQ(model->candidates(CorvaneModule::clean).size(), 2u);
    EXPECT_TRUE(model->candidates(CorvaneModule::files).empty());

    const auto tool = ToolCatalog::shared().tool(CorvaneToolID::mailAttachments);
    ASSERT_TRUE(tool);
    model->launchTool(*tool);
    ASSERT_TRUE(model->activeToolLaunch());
    EXPECT_EQ(model->activeToolLaunch()->matchingCandidateCount, 1);
    const auto narrowed = model->candidates(tool->scope.destinationModule);
    ASSERT_EQ(narrowed.size(), 1u);
    EXPECT_EQ(narrowed[0].kind, CandidateKind::mailAttachment);
}

} // namespace
} // namespace corvane::app
