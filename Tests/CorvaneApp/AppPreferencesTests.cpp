#include "CorvaneApp/Model/AppPreferences.hpp"

#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

#include "CorvaneCore/Foundation/CorvanePaths.hpp"
#include "CorvaneCore/Foundation/StoreFile.hpp"
#include "Support/TempDir.hpp"

namespace corvane::app {
namespace {

struct AppPreferencesTest : ::testing::Test {
    corvane::testing::TempDir home;
    UserDefaultsStore store{UserDefaultsStore::defaultURL(CorvanePaths(home.path()))};
};

TEST_F(AppPreferencesTest, ForcedAppearanceWinsOverTheStoredChoiceAndAWrongCaseIsIgnored) {
    store.setString(UserDefaultsStore::appearanceKey, "light");
    AppPreferences forced(store, std::string("dark"));
    EXPECT_EQ(forced.effectiveAppearance(), "dark");
    EXPECT_EQ(forced.appearance(), "light");
    AppPreferences wrongCase(store, std::string("Dark"));
    EXPECT_EQ(wrongCase.effectiveAppearance(), "light");
}

TEST_F(AppPreferencesTest, DamagedStoredTextReadsSystemAndChecksNoEntry) {
    store.setString(UserDefaultsStore::appearanceKey, "weird");
    AppPreferences preferences(store, std::nullopt);
    EXPECT_EQ(preferences.effectiveAppearance(), "system");
    EXPECT_EQ(preferences.appearance(), "weird");
    for (const auto& choice : preferences.appearanceChoices()) {
        EXPECT_NE(choice.toMap().value("value").toString(), preferences.appearance());
    }
}

TEST_F(AppPreferencesTest, PickerStoresOnlyTheThreeValuesAndSignalsEachChange) {
    AppPreferences preferences(store, std::nullopt);
    QSignalSpy changes(&preferences, &AppPreferences::appearanceChanged);
    preferences.setAppearance("Dark");
    preferences.setAppearance("<b>dark</b>");
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(store.appearance(), "system");

    preferences.setAppearance("dark");
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(store.appearance(), "dark");
    EXPECT_EQ(preferences.effectiveAppearance(), "dark");

    QSignalSpy onboarding(&preferences, &AppPreferences::onboardingChanged);
    preferences.setHasCompletedOnboarding(true);
    EXPECT_EQ(onboarding.count(), 1);
    EXPECT_TRUE(AppPreferences(store, std::nullopt).hasCompletedOnboarding());
}

TEST_F(AppPreferencesTest, TheOnboardingFlagHoldsForTheSessionWhenItCannotBeWritten) {
    AppPreferences preferences(store, std::nullopt);
    QSignalSpy changes(&preferences, &AppPreferences::onboardingChanged);
    QSignalSpy failures(&preferences, &AppPreferences::onboardingWriteFailed);
    {
        StoreFile::testing::ScopedBeforeRenameHook refuse([](const std::filesystem::path&, const std::filesystem::path&) {
            throw CorvaneError("The disk is full.");
        });
        // The tour ends, and reopens, as asked; each failed write is reported once.
        preferences.setHasCompletedOnboarding(true);
        EXPECT_TRUE(preferences.hasCompletedOnboarding());
        EXPECT_EQ(changes.count(), 1);
        ASSERT_EQ(failures.count(), 1);
        EXPECT_EQ(failures.at(0).at(0).toString(), "The welcome tour's state could not be saved: The disk is full.");
        EXPECT_EQ(preferences.lastError(), "") << "not shown a second time on the tour's own footer";
        preferences.setHasCompletedOnboarding(true);
        EXPECT_EQ(failures.count(), 1) << "nothing to write, nothing reported";
        preferences.setHasCompletedOnboarding(false);
        EXPECT_FALSE(preferences.hasCompletedOnboarding());
        EXPECT_EQ(changes.count(), 2);
        EXPECT_EQ(failures.count(), 2);
    }
    EXPECT_FALSE(AppPreferences(store, std::nullopt).hasCompletedOnboarding()) << "the disk kept what it had";
    preferences.setHasCompletedOnboarding(true);
    EXPECT_EQ(failures.count(), 2);
    EXPECT_TRUE(AppPreferences(store, std::nullopt).hasCompletedOnboarding());
}

} // namespace
} // namespace corvane::app
