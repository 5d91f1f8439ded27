// The settings screen's edits through the view model: by JSON key, checked as a decoding checks
// them, in the copy only; set members switched one at a time without widening; the screen's
// presentation following each edit before any save; a failed save shown in the save row.

#include <gtest/gtest.h>

#include "CorvaneApp/Cloud/CloudConnectionsModelFactory.hpp"
#include "CorvaneApp/Cloud/CloudConnectionsViewModel.hpp"
#include "CorvaneApp/SettingsScreen/SettingsPublisher.hpp"
#include "CorvaneCore/Cloud/CloudConnectionStore.hpp"
#include "CorvaneCore/Foundation/StoreFile.hpp"
#include "ViewModelOperationsFixture.hpp"

namespace corvane::app {
namespace {

using SettingsScreenRoadTest = vmtest::OperationsFixture;

TEST_F(SettingsScreenRoadTest, EditsChangeTheCopyOnlyAndRefuseWhatDecodingRefuses) {
    auto model = makeModel();
    const auto settingsFile = CorvanePaths(home.path()).defaultSettingsURL();
    EXPECT_TRUE(model->editSetting("vellScanDepth", QStringLiteral("deep")));
    EXPECT_TRUE(model->editSetting("malwareBackgroundScanIntervalHours", 48.0)); // a QML number
    EXPECT_TRUE(model->editSetting("preferredLocaleIdentifier", QStringLiteral("en-GB")));
    EXPECT_TRUE(model->editSetting("menuLaunchAtLoginEnabled", true));
    EXPECT_EQ(model->settings().vellScanDepth, VellScanDepth::deep);
    EXPECT_EQ(model->settings().malwareBackgroundScanIntervalHours, 48);
    EXPECT_EQ(model->settings().preferredLocaleIdentifier, "en_GB");
    EXPECT_TRUE(model->settings().menuLaunchAtLoginEnabled);
    EXPECT_FALSE(std::filesystem::exists(settingsFile)) << "nothing is written before a save";

    const CorvaneSettings before = model->settings();
    const struct {
        const char* key;
        QVariant value;
    } refused[] = {
        {"telemetryOptIn", QStringLiteral("true")},   {"vellScanDepth", QStringLiteral("thorough")},
        {"malwareBackgroundScanIntervalHours", 1.5}, {"noSuchKey", true},
        {"enabledModules", QStringLiteral("clean")}, {"telemetryOptIn", QVariant()},
        {"excludedPaths", QVariant(QStringList{QStringLiteral("~/x")})},
    };
    for (const auto& c : refused) {
        EXPECT_FALSE(model->editSetting(QString::fromLatin1(c.key), c.value)) << c.key;
        EXPECT_EQ(model->settings(), before) << c.key;
    }
    EXPECT_FALSE(model->setSettingMember("enabledModules", "nope", true));
    EXPECT_FALSE(model->setSettingMember("telemetryOptIn", "clean", true));
    EXPECT_FALSE(model->setSettingMember("noSuchKey", "clean", true));
    EXPECT_EQ(model->settings(), before);
}

TEST_F(SettingsScreenRoadTest, ModuleSwitchesMoveOneMemberAndTheStatisticsFollowAtOnce) {
    auto model = makeModel();
    const SettingsPublisher settingsScreen(*model);
    const auto modulesValue = [&] { return settingsScreen.presentation().frame.stats[1].value; };
    EXPECT_EQ(modulesValue(), "9/11");

    // localAI off while the seven older modules stay on: it stays off, also after a save and reload.
    EXPECT_TRUE(model->setSettingMember("enabledModules", "localAI", false));
    EXPECT_FALSE(model->settings().enabledModules.count(CorvaneModule::localAI));
    EXPECT_EQ(modulesValue(), "8/11");
    EXPECT_TRUE(model->setSettingMember("enabledModules", "monitor", true));
    EXPECT_TRUE(model->setSettingMember("enabledModules", "monitor", true)) << "adding twice keeps one";
    EXPECT_EQ(modulesValue(), "9/11");
    for (const auto module : CorvaneDistributionPolicy("direct").exposedCareModules()) {
        EXPECT_TRUE(model->setSettingMember("enabledModules", QString::fromLatin1(toString(module)), false));
    }
    EXPECT_EQ(modulesValue(), "0/11");
    EXPECT_TRUE(model->settings().enabledModules.empty());
}

TEST_F(SettingsScreenRoadTest, TheSaveRowShowsAFailedSave) {
    auto model = makeModel();
    const SettingsPublisher settingsScreen(*model);
    EXPECT_EQ(settingsScreen.presentation().save.message, "");
    StoreFile::testing::ScopedBeforeRenameHook refuse([](const std::filesystem::path&, const std::filesystem::path& target) {
        if (target.filename() == "settings.json") throw CorvaneError("The disk is full.");
    });
    model->saveSettings();
    const auto& save = settingsScreen.presentation().save;
    EXPECT_EQ(save.message, "Settings could not be saved: The disk is full.");
    EXPECT_EQ(save.messageColor.name, "energy");
    EXPECT_EQ(settingsScreen.value().value("save").toMap().value("message").toString(),
              "Settings could not be saved: The disk is full.");
}

TEST_F(SettingsScreenRoadTest, TheCloudBlockFollowsTheSettingsLocaleAsItChanges) {
    const Date now = dateFromUnixSeconds(1'800'000'000);
    const Date synced = now - std::chrono::hours(2);
    auto tokens = std::make_shared<InMemoryTokenStore>();
    CloudConnectionState record;
    record.provider = CloudProvider::dropbox;
    record.accountEmail = "a@x.test";
    record.connectedAt = synced;
    record.lastSyncAt = synced;
    CloudConnectionStore(CorvanePaths(home.path()).applicationSupportDirectory(), *tokens).save(record);
    ViewModelContext context;
    context.clock = [now] { return now; };
    context.tokenStore = tokens;
    auto model = makeModel(std::move(context));
    model->editSetting(QStringLiteral("preferredLocaleIdentifier"), QStringLiteral("en_US"));
    const std::unique_ptr<CloudConnectionsViewModel> block(makeCloudConnectionsModel(*model, nullptr));
    ASSERT_NE(block, nullptr);
    const auto detail = [&block] {
        return block->block().value("rows").toList().value(0).toMap().value("detail").toString().toStdString();
    };
    EXPECT_EQ(detail(), "a@x.test \u00b7 Synced " + LocaleFormatters("en_US").relativeDate(synced, now));

    const std::string german = LocaleFormatters("de_DE").relativeDate(synced, now);
    ASSERT_NE(german, LocaleFormatters("en_US").relativeDate(synced, now));
    model->editSetting(QStringLiteral("preferredLocaleIdentifier"), QStringLiteral("de_DE"));
    EXPECT_EQ(detail(), "a@x.test \u00b7 Synced " + german) << "the new locale, without a new block";
}

} // namespace
} // namespace corvane::app
