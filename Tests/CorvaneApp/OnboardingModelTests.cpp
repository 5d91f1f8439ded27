// The tour's model over a real view model on a temporary home: the endings apply their effects in
// order (flag, module, scan), Skip starts nothing, and the presentation follows the step and the
// view model's settings.

#include <QtCore/QCoreApplication>

#include <gtest/gtest.h>

#include "CorvaneApp/Model/AppPreferences.hpp"
#include "CorvaneApp/OnboardingScreen/OnboardingModel.hpp"
#include "CorvaneApp/SettingsScreen/SettingsPublisher.hpp"
#include "CorvaneCore/Foundation/StoreFile.hpp"
#include "ViewModelOperationsFixture.hpp"

namespace corvane::app {
namespace {

// Runs the onboarding model against a real view model, with preferences stored under the fixture's
// temporary home. The tests start the tour at a chosen step, call one of its endings and compare
// the order of the effects with a log. That log is filled by record, which turns the signals of
// the preferences and the view model into short strings: flag, module:<name> and scan. It has to
// be connected after the setup and before the ending, or it would hold setup changes or miss
// effects.
struct OnboardingModelTest : vmtest::OperationsFixture {
    UserDefaultsStore defaults{UserDefaultsStore::defaultURL(CorvanePaths(home.path()))};

    // Records the view model's and the flag's changes as they happen.
    static void record(CorvaneViewModel& vm, AppPreferences& preferences, std::vector<std::string>& log) {
        QObject::connect(&preferences, &AppPreferences::onboardingChanged, &preferences, [&log, &preferences] {
            log.push_back(preferences.hasCompletedOnboarding() ? "flag" : "unflag");
        });
        QObject::connect(&vm, &CorvaneViewModel::selectedModuleChanged, &vm,
                         [&log, &vm] { log.push_back("module:" + vm.selectedModuleName().toStdString()); });
        // This signal can arrive several times during one scan, so an entry directly after another
        // "scan" is dropped, and changes that leave the view model idle are not logged.
        QObject::connect(&vm, &CorvaneViewModel::scanStateChanged, &vm, [&log, &vm] {
            if (vm.isScanning() && (log.empty() || log.back() != "scan")) log.push_back("scan");
        });
    }
};

TEST_F(OnboardingModelTest, EndingsApplyTheirEffectsInOrder) {
    const struct {
        const char* label;
        // A pointer to the method, so that one loop can run all four endings. From the ready step,
        // advance is the ending that starts the first scan.
        void (OnboardingModel::*ending)();
        std::vector<std::string> log;
    } cases[] = {
        {"run first scan", &OnboardingModel::advance, {"flag", "module:vellScan", "scan"}},
        {"skip setup", &OnboardingModel::skipSetup, {"flag"}},
        {"open dashboard", &OnboardingModel::openDashboard, {"flag", "module:dashboard"}},
        {"edit in settings", &OnboardingModel::editInSettings, {"flag", "module:settings"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The cases share one store, and the case before has left the flag set to true there.
        defaults.setBoolean(UserDefaultsStore::hasCompletedOnboardingKey, false);
        auto vm = makeModel();
        // Start on a module that no ending selects. The dashboard, settings and scan cases then
        // all cause a real module change, and the skip case can show that the module was kept.
        vm->setSelectedModule(CorvaneModule::files);
        AppPreferences preferences(defaults, std::nullopt);
        OnboardingModel tour(*vm, &preferences, OnboardingStep::ready);
        std::vector<std::string> log;
        record(*vm, preferences, log);
        (tour.*c.ending)();
        EXPECT_EQ(log, c.log);
        // Checked twice: once as the preferences object reports it and once as the store holds it.
        EXPECT_TRUE(preferences.hasCompletedOnboarding());
        EXPECT_EQ(defaults.boolean(UserDefaultsStore::hasCompletedOnboardingKey), true);
        if (c.ending == &OnboardingModel::skipSetup) {
            EXPECT_EQ(vm->selectedModule(), CorvaneModule::files) << "Skip keeps the module";
            EXPECT_FALSE(vm->isScanning());
        }
        // Let a started scan finish before the view model is destroyed at the end of the loop
        // body.
        if (vm->isScanning()) {
            EXPECT_TRUE(waitFor(*vm, &CorvaneViewModel::scanFinished, [&] { return !vm->isScanning(); }));
        }
    }
}

TEST_F(OnboardingModelTest, TheTourEndsWhenItsFlagCannotBeWrittenAndTheSaveRowSaysWhy) {
    auto vm = makeModel();
    const SettingsPublisher settingsScreen(*vm);
    AppPreferences preferences(defaults, std::nullopt);
    // Connected before the tour ends, because the failed write happens inside advance and its
    // message must reach the settings screen.
    vm->reportPreferenceWriteFailures(preferences);
    // Throws just before the new file would replace the old one, and for defaults.json alone, so
    // writes to other files go through.
    StoreFile::testing::ScopedBeforeRenameHook refuse([](const std::filesystem::path&, const std::filesystem::path& target) {
        if (target.filename() == "defaults.json") throw CorvaneError("The disk is full.");
    });
    OnboardingModel tour(*vm, &preferences, OnboardingStep::ready);
    std::vector<std::string> log;
    record(*vm, preferences, log);
    tour.advance();
    // The same log as for a successful write: the flag changes in memory even though it could not
    // be stored, so the user is not kept in the tour.
    EXPECT_EQ(log, (std::vector<std::string>{"flag", "module:vellScan", "scan"})) << "the tour ends before the scan";
    EXPECT_TRUE(preferences.hasCompletedOnboarding());
    const std::string failure = "The welcome tour's state could not be saved: The disk is full.";
    EXPECT_EQ(vm->settingsSaveMessage(), failure);
    const auto save = settingsScreen.value().value("save").toMap();
    EXPECT_EQ(save.value("message").toString().toStdString(), failure) << "on the save row";
    EXPECT_NE(save.value("messageColor").toMap().value("name").toString(), "secondary") << "in the failure tone";
    if (vm->isScanning()) {
        EXPECT_TRUE(waitFor(*vm, &CorvaneViewModel::scanFinished, [&] { return !vm->isScanning(); }));
    }
}

TEST_F(OnboardingModelTest, ThePresentationFollowsTheStepAndTheSettings) {
    auto vm = makeModel();
    AppPreferences preferences(defaults, std::nullopt);
    OnboardingModel tour(*vm, &preferences, OnboardingStep::welcome);
    EXPECT_EQ(tour.presentation().value("step").toString(), "welcome");
    tour.goBack();
    EXPECT_EQ(tour.step(), OnboardingStep::welcome);
    // Two steps lead from welcome through permissions to ready. A third call would be the ending
    // and set the flag.
    tour.advance();
    tour.advance();
    EXPECT_EQ(tour.presentation().value("step").toString(), "ready");
    EXPECT_FALSE(preferences.hasCompletedOnboarding()) << "walking the steps ends nothing";

    vm->setVellScanDepth(QStringLiteral("deep"));
    // Let pending events run, so that an update posted by the depth change has arrived before the
    // presentation is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(tour.presentationRecord().ready.depthTitle, "Deep depth");
    // The model's own checklist, with its repair titles asked of the view model.
    const auto& rows = tour.presentationRecord().permissions.rows;
    // The rows depend on the machine's own permissions, so no fixed list is expected, just that a
    // row offering a repair has a title for its button.
    for (const auto& row : rows) {
        if (row.hasRepair) {
            EXPECT_FALSE(row.repair.title.empty()) << row.id;
        }
    }
    EXPECT_EQ(tour.input().modules, CorvaneDistributionPolicy::current().scanModules(vm->settings().enabledModules));
}

} // namespace
} // namespace corvane::app
